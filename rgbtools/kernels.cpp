// Convolution kernels: the four presets, kernels from caller data, and their
// release.

#include <cstring>
#include <memory>

#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

struct Preset {
  const char* name;
  std::uint8_t width, height;
  float factor;
  const float* weights;
};

constexpr float blur_weights[] = {0, 0.2f, 0, 0.2f, 0.4f, 0.2f, 0, 0.2f, 0};
constexpr float blurmore_weights[] = {0, 0, 1, 0, 0, 0, 1, 2, 1, 0, 1, 2, 4,
                                      2, 1, 0, 1, 2, 1, 0, 0, 0, 1, 0, 0};
constexpr float sharpen_weights[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
constexpr float sharpenmore_weights[] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};

constexpr Preset presets[] = {{"blur", 3, 3, 0.8f, blur_weights},
                              {"blurmore", 5, 5, 0.05f, blurmore_weights},
                              {"sharpen", 3, 3, 1.0f, sharpen_weights},
                              {"sharpenmore", 3, 3, 1.0f, sharpenmore_weights}};

}  // namespace

filter_kernel* create_kernel(const char* name) {
  auto kernel = std::make_unique<filter_kernel>(filter_kernel{0, 0, 0.0f, 0.0f, 0, nullptr});
  if (!name) return kernel.release();
  for (const Preset& preset : presets) {
    if (std::strcmp(name, preset.name) != 0) continue;
    init_kernel(kernel.get(), preset.width, preset.height, preset.factor, 0.0f, preset.weights);
    break;
  }
  return kernel.release();
}

void init_kernel(filter_kernel* kernel, std::uint8_t width, std::uint8_t height, float factor,
                 float bias, const float* weights) {
  if (!kernel || !weights) return;
  kernel->width = width;
  kernel->height = height;
  kernel->factor = factor;
  kernel->bias = bias;
  kernel->count = static_cast<std::uint8_t>(width * height);
  // A count of 0 (an empty size, or a product of 256) makes no array: one of
  // length 0 would never be freed, since a kernel without weights owns none.
  kernel->values = nullptr;
  if (kernel->count == 0) return;
  kernel->values = new float[kernel->count];
  std::memcpy(kernel->values, weights, kernel->count * sizeof(float));
}

void discard_kernel(filter_kernel*& kernel) {
  if (!kernel) return;
  if (kernel->count != 0 && kernel->values) delete[] kernel->values;
  delete kernel;
  kernel = nullptr;
}

}  // namespace rgbtools
