// Convolution kernels, the box average and the detail enhancement: hand-worked
// pixels, and every operation against a slow, literal reading of its rules
// (one window summed afresh per byte, no tables, no vectors) over odd sizes,
// depths 3 and 4, one and several threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/counting_image.h"
#include "tests/support/guards.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::at;
using testing_support::bytes_of;
using testing_support::CountingImage;
using testing_support::make_image;
using testing_support::make_noise;
using testing_support::make_uniform;
using testing_support::ThreadCount;
using Bytes = std::vector<std::uint8_t>;

// Hands each kernel from create_kernel back to discard_kernel when its KernelPtr leaves scope.
// Every test below therefore owns its kernels without freeing them by hand.
struct KernelDeleter {
  void operator()(rgbtools::filter_kernel* k) const { rgbtools::discard_kernel(k); }
};
using KernelPtr = std::unique_ptr<rgbtools::filter_kernel, KernelDeleter>;

// A name that matches no preset still yields a kernel, an empty one with no weights, as
// CreateKernel.OtherNamesGiveAnEmptyKernelThatIsRejected shows. So the result is never tested for
// null before use here.
KernelPtr preset(const char* name) { return KernelPtr(rgbtools::create_kernel(name)); }

// Builds a kernel from the empty one that a null name gives, then lets init_kernel fill it.
// init_kernel copies the weights, so the vector need only live for this call. It reads only width
// x height of them, and that count is kept in 8 bits.
KernelPtr custom(std::uint8_t width, std::uint8_t height, float factor, float bias,
                 const std::vector<float>& weights) {
  // create_kernel(nullptr) is used only to get an empty kernel for init_kernel to fill.
  KernelPtr k(rgbtools::create_kernel(nullptr));
  rgbtools::init_kernel(k.get(), width, height, factor, bias, weights.data());
  return k;
}

// ---- the rules, read literally ----

std::size_t wrap(long long i, long long n) { return std::size_t(((i % n) + n) % n); }

// Sums every byte's window afresh, reading values[row * width + col] with columns outer and rows
// inner. That is the order the library must keep for equal results in double precision. The window
// starts at x - width / 2: width 3 covers x - 1 .. x + 1, and width 4 covers x - 2 .. x + 1.
Bytes reference_kernel(const Bytes& src, int w, int h, int d, const rgbtools::filter_kernel& k) {
  Bytes out(src.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < d; ++c) {
        // Products and sums are in double, so no float rounding enters;
        // ApplyKernel.ProductsAreFormedInDoublePrecision depends on that.
        double S = 0;
        for (int col = 0; col < k.width; ++col)
          for (int row = 0; row < k.height; ++row) {
            // Indices wrap round the image. At x = 0 with width 3, column 0 reads x = -1, which
            // wrap turns into w - 1.
            const std::size_t xs = wrap(x - k.width / 2 + col, w);
            const std::size_t ys = wrap(y - k.height / 2 + row, h);
            S += double(k.values[row * k.width + col]) * double(src[(ys * w + xs) * d + c]);
          }
        // Factor scales the whole sum before the bias is added; both are widened to double first.
        double v = double(k.factor) * S + double(k.bias);
        // NaN fails this comparison and passes through, and +infinity is capped here.
        v = v > 255 ? 255 : v;
        // Negative values, -infinity and NaN all end at 0 here, so the cast below always gets 0 ..
        // 255.
        v = v < 0 || std::isnan(v) ? 0 : v;  // not a number gives 0
        // int() truncates toward zero, so 127.5 gives 127 and 40.8 gives 40.
        out[(std::size_t(y) * w + x) * d + c] = std::uint8_t(int(v));
      }
  return out;
}

// Pixels in the band where no whole window fits keep the source's bytes.
Bytes reference_box(const Bytes& src, unsigned w, unsigned h, unsigned d, unsigned size) {
  // Starting from a copy is what keeps the edge band at the source's bytes.
  Bytes out = src;
  // Half size rounded down sets the window to 2s + 1 on a side. Size 3 gives a 3 x 3 window, and
  // size 2 also gives 3 x 3. Size 9 gives s = 4.
  const unsigned s = size / 2;
  // A pixel is averaged only if the whole window fits. With h < 2s + 1 no row qualifies and the
  // output equals the source.
  for (unsigned y = s; y + s < h; ++y)
    for (unsigned x = s; x + s < w; ++x)
      for (unsigned c = 0; c < d; ++c) {
        std::uint64_t sum = 0;
        for (unsigned yy = y - s; yy <= y + s; ++yy)
          for (unsigned xx = x - s; xx <= x + s; ++xx)
            sum += src[(std::size_t(yy) * w + xx) * d + c];
        // The sum is divided by size x size, not by the window's pixel count. For even sizes the
        // window is larger than that, so the quotient can pass 255: 9 x 255 / 4 = 573, capped
        // below.
        const std::uint64_t q = sum / (std::uint64_t(size) * size);
        out[(std::size_t(y) * w + x) * d + c] = std::uint8_t(q > 255 ? 255 : q);
      }
  return out;
}

// Pixels outside the margin, or where the 9 x 9 average is not defined,
// keep the source's bytes.
Bytes reference_detail(const Bytes& src, unsigned w, unsigned h, unsigned d, unsigned strength,
                       unsigned margin) {
  // The 5 x 5 and 9 x 9 averages, each keeping source bytes where its window does not fit.
  const Bytes A = reference_box(src, w, h, d, 5), B = reference_box(src, w, h, d, 9);
  // Strength is in eighths: 8 gives a multiplier of 1, and 0 leaves every pixel at its source
  // value.
  const float s = float(strength) * 0.125f;
  // Held in 64 bits so 2 x margin cannot wrap for margins such as 0x80000000.
  std::uint64_t m = margin;
  // A margin wider than half of either side counts as none. For 15 x 11 with margin 6, 12 > 11
  // gives m = 0.
  if (w < 2 * m || h < 2 * m) m = 0;
  Bytes out = src;
  for (std::uint64_t y = m; y + m < h; ++y)
    for (std::uint64_t x = m; x + m < w; ++x) {
      // Within 4 pixels of any edge the 9 x 9 average is not defined, so those pixels stay as in
      // the source.
      if (x < 4 || y < 4 || x + 4 >= w || y + 4 >= h) continue;
      for (unsigned c = 0; c < d; ++c) {
        const std::size_t i = (y * w + x) * d + c;
        // The difference of the two averages, scaled, is added to the source byte in single
        // precision.
        const float v = (float(A[i]) - float(B[i])) * s + float(src[i]);
        // The absolute value reflects negative results upward, so -30 gives 30, not 0. Truncation
        // drops the fraction.
        const float t = std::trunc(std::fabs(v));
        out[i] = std::uint8_t(t > 255 ? 255 : int(t));
      }
    }
  return out;
}

// ---- kernels ----

TEST(CreateKernel, PresetsByExactName) {
  struct Expected {
    const char* name;
    int width, height;
    float factor;
    std::vector<float> weights;
  };
  // Blur's weights sum to 1.2 under factor 0.8. The other three sum to 1, blurmore through its
  // factor 0.05 on a sum of 20.
  const Expected presets[] = {{"blur", 3, 3, 0.8f, {0, 0.2f, 0, 0.2f, 0.4f, 0.2f, 0, 0.2f, 0}},
                              {"blurmore", 5, 5, 0.05f, {0, 0, 1, 0, 0, 0, 1, 2, 1, 0, 1, 2, 4,
                                                         2, 1, 0, 1, 2, 1, 0, 0, 0, 1, 0, 0}},
                              {"sharpen", 3, 3, 1.0f, {0, -1, 0, -1, 5, -1, 0, -1, 0}},
                              {"sharpenmore", 3, 3, 1.0f, {-1, -1, -1, -1, 9, -1, -1, -1, -1}}};
  for (const Expected& e : presets) {
    SCOPED_TRACE(e.name);
    const KernelPtr k = preset(e.name);
    EXPECT_TRUE(k);
    // Skips the field checks when creation failed, so a null kernel is reported once rather than
    // dereferenced.
    if (!k) continue;
    EXPECT_EQ(k->width, e.width);
    EXPECT_EQ(k->height, e.height);
    EXPECT_EQ(k->factor, e.factor);
    EXPECT_EQ(k->bias, 0.0f);
    // Compares exactly count weights, so a count kept wider or narrower than the preset's would
    // show here.
    EXPECT_EQ(std::vector<float>(k->values, k->values + k->count), e.weights);
  }
  // Each preset has weights of its own.
  EXPECT_NE(preset("blur")->values, preset("blur")->values);
}

// Names must match exactly. Case, a trailing space, a prefix, the empty string, a longer name and
// null all give an all-zero kernel. Both apply functions refuse that kernel: apply_kernel with
// null, the in-place form with 0.
TEST(CreateKernel, OtherNamesGiveAnEmptyKernelThatIsRejected) {
  ImagePtr img(make_noise(5, 4, 3, 1));
  // The cast makes the initializer list deduce const char* for every entry, null included.
  for (const char* name : {"Blur", "blur ", "blu", "", "sharpenmoremore", (const char*)nullptr}) {
    const KernelPtr k = preset(name);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->width, 0);
    EXPECT_EQ(k->height, 0);
    EXPECT_EQ(k->count, 0);
    EXPECT_EQ(k->factor, 0.0f);
    EXPECT_EQ(k->bias, 0.0f);
    EXPECT_EQ(k->values, nullptr);
    EXPECT_EQ(rgbtools::apply_kernel(img.get(), k.get()), nullptr);
    EXPECT_EQ(rgbtools::apply_kernel_inplace(img.get(), k.get()), 0);
  }
}

// 2 x 3 gives a count of 6, so only the first 6 of the 7 weights are copied.
TEST(InitKernel, CopiesTheWeightsAndKeepsTheCountInEightBits) {
  const std::vector<float> weights{1, 2, 3, 4, 5, 6, 7};
  const KernelPtr k = custom(2, 3, 0.5f, -1.25f, weights);
  EXPECT_EQ(k->width, 2);
  EXPECT_EQ(k->height, 3);
  EXPECT_EQ(k->factor, 0.5f);
  EXPECT_EQ(k->bias, -1.25f);
  ASSERT_EQ(k->count, 6);
  EXPECT_EQ(std::vector<float>(k->values, k->values + 6),
            std::vector<float>(weights.begin(), weights.begin() + 6));
  EXPECT_NE(k->values, weights.data());

  // 17 x 17 = 289 keeps 33 in its count: such a kernel is refused, as is
  // 16 x 16, whose count is 0 and which holds no weights.
  const std::vector<float> many(289, 1.0f);
  // 289 mod 256 = 33: the count no longer matches width x height.
  const KernelPtr odd = custom(17, 17, 1, 0, many);
  EXPECT_EQ(odd->count, 33);
  // 256 mod 256 = 0, so no weights are stored at all.
  const KernelPtr even = custom(16, 16, 1, 0, many);
  EXPECT_EQ(even->count, 0);
  EXPECT_EQ(even->values, nullptr);
  ImagePtr img(make_noise(20, 20, 3, 2));
  const Bytes before = bytes_of(img.get());
  // Both kernels must be refused by the new-image path and the in-place path alike.
  for (const auto* k : {odd.get(), even.get()}) {
    EXPECT_EQ(rgbtools::apply_kernel(img.get(), k), nullptr);
    EXPECT_EQ(rgbtools::apply_kernel_inplace(img.get(), k), 0);
  }
  // The refused in-place calls must have left the image untouched.
  EXPECT_EQ(bytes_of(img.get()), before);
}

// A null kernel must be ignored without a crash, and null weights leave the kernel empty.
TEST(InitKernel, NullKernelOrWeightsDoNothing) {
  rgbtools::init_kernel(nullptr, 3, 3, 1, 0, std::vector<float>(9, 1).data());
  // "none" is no preset, so this starts empty, and its fields show whether init_kernel touched it.
  const KernelPtr k = preset("none");
  rgbtools::init_kernel(k.get(), 3, 3, 1, 0, nullptr);
  EXPECT_EQ(k->width, 0);
  EXPECT_EQ(k->values, nullptr);
}

// discard_kernel takes the pointer by reference and sets it to null after freeing, so a second
// discard finds null.
TEST(DiscardKernel, FreesAndNullsAndLeavesNullAlone) {
  rgbtools::filter_kernel* none = nullptr;
  rgbtools::discard_kernel(none);
  EXPECT_EQ(none, nullptr);
  rgbtools::filter_kernel* k = rgbtools::create_kernel("blurmore");
  rgbtools::discard_kernel(k);  // the sanitizer build reports a leak or a double free
  EXPECT_EQ(k, nullptr);
  // An empty kernel has no weights array, yet must be discarded the same way.
  rgbtools::filter_kernel* empty = rgbtools::create_kernel("x");
  rgbtools::discard_kernel(empty);
  EXPECT_EQ(empty, nullptr);
}

// 1.2 x 0.8 = 0.96 of each value, truncated. 255 gives 244.8, so 244; 10 gives 9.6, so 9; 1 gives
// 0.96, so 0.
TEST(ApplyKernel, BlurDarkensAFlatImageByFourPerCent) {
  const KernelPtr blur = preset("blur");
  const int values[][2] = {{255, 244}, {200, 192}, {100, 96}, {10, 9}, {1, 0}};
  for (const auto& v : values) {
    ImagePtr img(make_uniform(6, 5, 3, {v[0], v[0], v[0]}));
    ImagePtr out(rgbtools::apply_kernel(img.get(), blur.get()));
    EXPECT_EQ(bytes_of(out.get()), Bytes(6 * 5 * 3, std::uint8_t(v[1]))) << v[0];
  }
}

// Weight sums of 1 under their factors, so on a flat image every byte, alpha included at depth 4,
// comes back unchanged.
TEST(ApplyKernel, TheOtherPresetsKeepAFlatImage) {
  for (const char* name : {"blurmore", "sharpen", "sharpenmore"})
    for (int v : {0, 1, 37, 128, 254, 255}) {
      const KernelPtr k = preset(name);
      ImagePtr img(make_uniform(7, 6, 4, {v, v, v, v}));
      ImagePtr out(rgbtools::apply_kernel(img.get(), k.get()));
      ASSERT_TRUE(out);
      EXPECT_EQ(bytes_of(out.get()), bytes_of(img.get())) << name << " " << v;
    }
}

// Columns 0 .. 3 hold 100 and 4 .. 7 hold 150, so a sharpen edge lies between columns 3 and 4. A
// second edge lies between 7 and 0 through the wrap. Column 0: 5 x 100 - 150 (wrapped left) - 3 x
// 100 = 50. Column 4: 750 - 100 - 3 x 150 = 200.
TEST(ApplyKernel, SharpenSteepensAnEdgeAndWrapsRound) {
  const int w = 8, h = 3;
  Bytes bytes;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) bytes.push_back(x < w / 2 ? 100 : 150);
  ImagePtr img(make_image(w, h, 3, bytes));
  const KernelPtr sharpen = preset("sharpen");
  ImagePtr out(rgbtools::apply_kernel(img.get(), sharpen.get()));
  ASSERT_TRUE(out);
  // With only 3 rows the vertical neighbours wrap too, yet they equal the pixel, so every row
  // gives the same line.
  const int expected[w] = {50, 100, 100, 50, 200, 150, 150, 200};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(at(out.get(), x, y, 1), expected[x]) << x << "," << y;
}

// Centre 255 x 0.4 x 0.8 = 81.6 gives 81; each side neighbour 255 x 0.2 x 0.8 = 40.8 gives 40. The
// last column and row are neighbours through the wrap. Diagonals have weight 0 and stay 0.
TEST(ApplyKernel, BlurSpreadsOneWhitePixelAcrossTheEdges) {
  const int w = 5, h = 4;
  Bytes bytes(w * h * 4, 0);
  for (int c = 0; c < 4; ++c) bytes[c] = 255;  // alpha too: it is filtered alike
  ImagePtr img(make_image(w, h, 4, bytes));
  const KernelPtr blur = preset("blur");
  ImagePtr out(rgbtools::apply_kernel(img.get(), blur.get()));
  ASSERT_TRUE(out);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(at(out.get(), 0, 0, c), 81);
    EXPECT_EQ(at(out.get(), 1, 0, c), 40);
    EXPECT_EQ(at(out.get(), w - 1, 0, c), 40);
    EXPECT_EQ(at(out.get(), 0, 1, c), 40);
    EXPECT_EQ(at(out.get(), 0, h - 1, c), 40);
    EXPECT_EQ(at(out.get(), 1, 1, c), 0);
    EXPECT_EQ(at(out.get(), w - 1, h - 1, c), 0);
  }
}

TEST(ApplyKernel, ResultsOutsideTheByteRangeAreLimitedAndNotANumberGivesZero) {
  const float inf = std::numeric_limits<float>::infinity();
  ImagePtr img(make_image(2, 1, 3, {0, 1, 255, 0, 1, 255}));
  // inf x 0 is not a number; inf x 1 and inf x 255 are above 255.
  const KernelPtr huge = custom(1, 1, inf, 0, {1});
  // Per channel the 1 x 1 kernel gives infinity x byte. 0 gives NaN, hence 0, and 1 and 255 give
  // infinity, hence 255.
  ImagePtr out(rgbtools::apply_kernel(img.get(), huge.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(bytes_of(out.get()), Bytes({0, 255, 255, 0, 255, 255}));
  // -2 x byte + 300: 0 gives 300, capped at 255; 1 gives 298, capped; 255 gives -210, raised to 0.
  const KernelPtr negative = custom(1, 1, -2, 300, {1});
  ImagePtr low(rgbtools::apply_kernel(img.get(), negative.get()));
  ASSERT_TRUE(low);
  EXPECT_EQ(bytes_of(low.get()), Bytes({255, 255, 0, 255, 255, 0}));
}

TEST(ApplyKernel, ColumnsAreSummedOuterAndRowsInner) {
  // Weights 2^60, 1 / -2^60, 0 on ones: summed column by column the huge
  // pair cancels before the 1 is added, giving 1; row by row the 1 would be
  // lost against 2^60, giving 0.
  const float huge = 1152921504606846976.0f;  // 2^60
  // values[row * width + col] puts 2^60 and -2^60 in column 0 and 1, 0 in column 1. Column 0 thus
  // sums to exactly 0 before the 1 arrives, and the factor of 100 makes 100.
  const KernelPtr k = custom(2, 2, 100, 0, {huge, 1, -huge, 0});
  ImagePtr img(make_uniform(3, 3, 3, {1, 1, 1}));
  ImagePtr out(rgbtools::apply_kernel(img.get(), k.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(bytes_of(out.get()), Bytes(27, 100));
}

TEST(ApplyKernel, ProductsAreFormedInDoublePrecision) {
  // (1 + 2^-23) x 255 - 255 is 255 x 2^-23 exactly in double precision, and
  // times 2^22 gives 127.5, so 127; a product rounded to single precision
  // would leave 2^-15 and give 128.
  const float above_one = 1.00000011920928955078125f;  // 1 + 2^-23
  // The two taps lie side by side over pixels that are all 255. The factor 2^22 magnifies the
  // difference of their products.
  const KernelPtr k = custom(2, 1, 4194304.0f, 0, {above_one, -1});
  ImagePtr img(make_uniform(3, 2, 4, {255, 255, 255, 255}));
  ImagePtr out(rgbtools::apply_kernel(img.get(), k.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(bytes_of(out.get()), Bytes(24, 127));
}

// The counting image records uncache calls. A kernel applied in place must leave that count at 0.
TEST(ApplyKernel, InPlaceDoesNotUncache) {
  const Bytes bytes = bytes_of(make_noise(9, 7, 3, 3).get());
  auto* counting = new CountingImage(9, 7, 3, bytes);
  ImagePtr img(counting);
  const KernelPtr k = preset("sharpenmore");
  // 1 reports success for the in-place form, as a non-null image does for apply_kernel.
  EXPECT_EQ(rgbtools::apply_kernel_inplace(img.get(), k.get()), 1);
  EXPECT_EQ(counting->uncached, 0);
  EXPECT_EQ(bytes_of(img.get()), reference_kernel(bytes, 9, 7, 3, *k));
}

// Refused: a null image or kernel, depth 2, and a zero side. For the in-place form the zero-side
// case is not tried here.
TEST(ApplyKernel, RejectsWhatItCannotFilter) {
  const KernelPtr k = preset("blur");
  ImagePtr rgb(make_noise(4, 4, 3, 4));
  ImagePtr grey(make_noise(4, 4, 2, 4));
  ImagePtr empty(make_image(0, 4, 3, {}));
  EXPECT_EQ(rgbtools::apply_kernel(nullptr, k.get()), nullptr);
  EXPECT_EQ(rgbtools::apply_kernel(rgb.get(), nullptr), nullptr);
  EXPECT_EQ(rgbtools::apply_kernel(grey.get(), k.get()), nullptr);
  EXPECT_EQ(rgbtools::apply_kernel(empty.get(), k.get()), nullptr);
  EXPECT_EQ(rgbtools::apply_kernel_inplace(nullptr, k.get()), 0);
  EXPECT_EQ(rgbtools::apply_kernel_inplace(rgb.get(), nullptr), 0);
  EXPECT_EQ(rgbtools::apply_kernel_inplace(grey.get(), k.get()), 0);
  // A copy whose weights pointer alone is nulled. The preset's own array stays with k and is freed
  // by its deleter.
  rgbtools::filter_kernel no_weights = *k;
  no_weights.values = nullptr;
  EXPECT_EQ(rgbtools::apply_kernel(rgb.get(), &no_weights), nullptr);
  // Claimed sizes whose bytes pass 32 bits are refused before anything is
  // read or allocated.
  ImagePtr huge(make_image(70000, 70000, 3, {1, 2, 3}));
  EXPECT_EQ(rgbtools::apply_kernel(huge.get(), k.get()), nullptr);
  EXPECT_EQ(rgbtools::apply_kernel_inplace(huge.get(), k.get()), 0);
}

struct KernelCase {
  const char* name;
  std::uint8_t width, height;
  float factor, bias;
  std::vector<float> weights;  // empty: the preset of that name
};

// A fixed pattern of weights from about -1.2 to 1.4, mixing signs and non-integers, the same on
// every run.
std::vector<float> wavy_weights(int n) {
  std::vector<float> w;
  for (int i = 0; i < n; ++i) w.push_back(float(std::sin(i * 1.7) * 1.3 + 0.1));
  return w;
}

// taps255 is 15 x 17 = 255, the most weights an 8-bit count can hold. The even and one-sided
// shapes test the width / 2 offset.
const KernelCase kernel_cases[] = {
    {"blur", 0, 0, 0, 0, {}},
    {"blurmore", 0, 0, 0, 0, {}},
    {"sharpen", 0, 0, 0, 0, {}},
    {"sharpenmore", 0, 0, 0, 0, {}},
    {"even4x2", 4, 2, 0.37f, -3.5f, {0.1f, -0.7f, 1.3f, 0.25f, 2.0f, -0.05f, 0.6f, 0.33f}},
    {"column1x5", 1, 5, 0.9f, 12.25f, {0.3f, 0.1f, 0.2f, 0.15f, 0.33f}},
    {"row6x1", 6, 1, 1.1f, 0.5f, {0.01f, 0.2f, 0.3f, 0.1f, 0.25f, 0.17f}},
    {"taps255", 15, 17, 0.02f, 7.0f, wavy_weights(255)},
};

// kernel points into kernel_cases or edge_kernels. Those are namespace-scope arrays, so the
// pointer outlives every test.
struct ApplyCase {
  const KernelCase* kernel;
  int w, h, depth, threads;
};

std::ostream& operator<<(std::ostream& os, const ApplyCase& c) {
  return os << c.kernel->name << "_" << c.w << "x" << c.h << "_d" << c.depth << "_t" << c.threads;
}

class KernelAgainstReference : public ::testing::TestWithParam<ApplyCase> {};

// apply_kernel must match the reference and leave its source alone. Applying in place to that same
// source must then give the same bytes.
TEST_P(KernelAgainstReference, SameBytesNewAndInPlace) {
  const ApplyCase c = GetParam();
  // Holds the library's thread count at c.threads for this test's scope.
  const ThreadCount threads(c.threads);
  const KernelCase& kc = *c.kernel;
  const KernelPtr k = kc.weights.empty()
                          ? preset(kc.name)
                          : custom(kc.width, kc.height, kc.factor, kc.bias, kc.weights);
  // A seed taken from the size gives each shape its own noise.
  ImagePtr src(make_noise(c.w, c.h, c.depth, c.w * 7 + c.h));
  const Bytes before = bytes_of(src.get());
  const Bytes expected = reference_kernel(before, c.w, c.h, c.depth, *k);
  ImagePtr out(rgbtools::apply_kernel(src.get(), k.get()));
  ASSERT_TRUE(out);
  ASSERT_EQ(out->w(), c.w);
  ASSERT_EQ(out->h(), c.h);
  ASSERT_EQ(out->d(), c.depth);
  EXPECT_EQ(bytes_of(out.get()), expected);
  EXPECT_EQ(bytes_of(src.get()), before);
  // The expected bytes were made from the saved copy, so the in-place result is compared with the
  // unfiltered source.
  ASSERT_EQ(rgbtools::apply_kernel_inplace(src.get(), k.get()), 1);
  EXPECT_EQ(bytes_of(src.get()), expected);
}

// Whole kernels read a row's inner columns straight from the source in
// blocks of 64 bytes and gather the rest: widths 17 to 26 put no block, one
// block exactly, or one block and a little, between the edges of 3- and
// 5-wide windows at depths 3 and 4, and 34 two blocks exactly.
std::vector<ApplyCase> apply_cases() {
  // 1 x 1 wraps every tap onto its one pixel. 2 x 2 and 1 x 1 are smaller than most windows, so
  // the wrap reaches round more than once.
  const int sizes[][2] = {{37, 9},   {7, 5},  {1, 1},  {3, 17}, {29, 31}, {2, 2},
                          {131, 67}, {5, 4},  {17, 3}, {18, 4}, {19, 3},  {20, 2},
                          {23, 4},   {24, 3}, {25, 2}, {26, 3}, {34, 2}};
  std::vector<ApplyCase> cases;
  for (const KernelCase& k : kernel_cases)
    for (const auto& s : sizes)
      for (int depth : {3, 4})
        for (int threads : {1, 2, 3, 7}) cases.push_back({&k, s[0], s[1], depth, threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelAgainstReference, ::testing::ValuesIn(apply_cases()),
                         ::testing::PrintToStringParamName());

// Kernels at the edges of the shortcuts: weights that are whole multiples of
// one float (summed in integers) or only look so, the largest integer sums
// that fit 16 bits and the first that do not, whole numbers 1 and -1 (added
// without a multiply) among others, negative weights, factors and biases
// that push sums out of 0 .. 255, past 16 bits or are not finite, factors
// that the integer formulas give in 16 bits or only in 32, and zero,
// infinite and not-a-number weights (zero taps are skipped, the others not).
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();
// Taken for 1, it would put sums whose bytes are whole numbers a hair below
// them, and so one lower.
const float below_one = 0.999999940395355224609375f;  // 1 - 2^-24

// Each entry lists exactly width x height weights, so custom copies them all and none is cut by
// the 8-bit count.
const KernelCase edge_kernels[] = {
    {"negative_fifths", 3, 3, -0.8f, 255, {0, -0.2f, 0, -0.2f, -0.4f, -0.2f, 0, -0.2f, 0}},
    {"sharpen_steep", 3, 3, 3, -100, {0, -1, 0, -1, 5, -1, 0, -1, 0}},
    {"nearly_whole", 3, 1, 1, 128, {2, below_one, -3}},
    {"largest_sum", 2, 1, 1.0f / 128, 0.25f, {1, 127}},
    {"sum_past_16_bits", 2, 1, 1.0f / 129, 0.25f, {1, 128}},
    {"largest_negative_sum", 1, 2, -1.0f / 128, 0, {-127, -1}},
    {"ones_among_others", 3, 3, 0.25f, 64, {1, -1, 3, -2, 1, 0, -1, 2, 1}},
    {"halves", 3, 1, 1, 0, {0.5f, -0.5f, 1.5f}},
    {"bias_past_16_bits", 2, 1, 1.0f / 128, 300, {1, 127}},
    {"bias_far_below", 2, 1, 1.0f / 128, -300, {-127, 1}},
    {"slope_past_16_bits", 2, 1, 0.123f, 0, {1, 100}},
    {"sum_and_bias_past_16_bits", 2, 1, 1.0f / 256, 39.0625f, {1, 127}},
    {"infinite_factor", 2, 2, inf, 0, {0.5f, -0.25f, 0, 0.75f}},
    {"bias_not_a_number", 2, 2, 1, nan, {1, 2, 3, 4}},
    {"signed_zeros", 3, 2, 0.7f, 3, {-0.0f, 0.3f, 0.0f, 0.1f, -0.0f, 0.45f}},
    {"weight_not_a_number", 2, 2, 1, 0, {0, nan, 0, 1}},
    {"infinite_weight", 2, 2, 1, 0, {0, -inf, 1, 0}},
};

class EdgeKernelAgainstReference : public ::testing::TestWithParam<ApplyCase> {};

// Edge kernels always come from their own weights, never from a preset name.
TEST_P(EdgeKernelAgainstReference, SameBytesNewAndInPlace) {
  const ApplyCase c = GetParam();
  const ThreadCount threads(c.threads);
  const KernelCase& kc = *c.kernel;
  const KernelPtr k = custom(kc.width, kc.height, kc.factor, kc.bias, kc.weights);
  // A different seed formula from the preset tests, so the same size is tried on other noise.
  ImagePtr src(make_noise(c.w, c.h, c.depth, c.w * 5 + c.h));
  const Bytes before = bytes_of(src.get());
  const Bytes expected = reference_kernel(before, c.w, c.h, c.depth, *k);
  ImagePtr out(rgbtools::apply_kernel(src.get(), k.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(bytes_of(out.get()), expected);
  ASSERT_EQ(rgbtools::apply_kernel_inplace(src.get(), k.get()), 1);
  EXPECT_EQ(bytes_of(src.get()), expected);
}

// At width 16 and depth 4 a one-wide window's row is one inner block and
// no edge.
std::vector<ApplyCase> edge_cases() {
  // 1 x 3 and 2 x 4 are narrower than most windows and wrap repeatedly. 131 x 67 gives many rows
  // for the threads to share.
  const int sizes[][2] = {{45, 7}, {3, 5}, {131, 67}, {1, 3}, {2, 4}, {16, 3}, {18, 4}, {24, 3}};
  std::vector<ApplyCase> cases;
  for (const KernelCase& k : edge_kernels)
    for (const auto& s : sizes)
      for (int depth : {3, 4})
        for (int threads : {1, 2, 3, 7}) cases.push_back({&k, s[0], s[1], depth, threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeKernelAgainstReference, ::testing::ValuesIn(edge_cases()),
                         ::testing::PrintToStringParamName());

// Whole kernels give each byte from its integer sum; one sum per byte value
// of a single tap checks that mapping where it turns, at hand-worked bytes.
TEST(ApplyKernel, WholeKernelBytesFollowTheDoubleExpression) {
  // 0.2f x 0.8f x b, with 0.2f and 0.8f just above 0.2 and 0.8: 25 gives
  // 4.0000001, so 4, and 24 gives 3.84..., so 3.
  const KernelPtr k = custom(1, 1, 0.8f, 0, {0.2f});
  // Each channel of these bytes sits on either side of a point where trunc(0.16 x b) steps.
  ImagePtr img(make_image(4, 1, 3, {24, 25, 26, 0, 1, 2, 255, 254, 253, 100, 99, 101}));
  ImagePtr out(rgbtools::apply_kernel(img.get(), k.get()));
  ASSERT_TRUE(out);
  // 24 gives 3.84, 3; 26 gives 4.16, 4; 254 gives 40.64, 40; 99 gives 15.84, 15; 101 gives 16.16,
  // 16.
  EXPECT_EQ(bytes_of(out.get()), Bytes({3, 4, 4, 0, 0, 0, 40, 40, 40, 16, 15, 16}));
}

// ---- box average ----

TEST(BoxAverage, SizeThreeOnThreeByThreeAveragesTheCentreOnly) {
  // A 3 x 3 image at depth 3. Only the centre pixel, bytes 12 to 14, has a whole 3 x 3 window. The
  // 8 border pixels keep their bytes.
  const Bytes src{10, 0,  255, 20,  0,  255, 30,  0,  255, 40,  0,  255, 50, 1,
                  0,  60, 0,   255, 70, 0,   255, 80, 0,   255, 91, 0,   255};
  unsigned char* out = nullptr;
  // On success box_average allocates the output and sets out to it. The caller then owns it, here
  // released by delete[] through the unique_ptr.
  ASSERT_EQ(rgbtools::box_average(out, src.data(), 3, 3, 3, 3), 1);
  const std::unique_ptr<unsigned char[]> owned(out);
  Bytes expected = src;
  expected[12] = (10 + 20 + 30 + 40 + 50 + 60 + 70 + 80 + 91) / 9;  // 50
  expected[13] = 0;                                                 // 1 / 9
  expected[14] = 255 * 8 / 9;                                       // 226
  EXPECT_EQ(Bytes(out, out + 27), expected);
}

TEST(BoxAverage, EvenSizesDivideAWiderWindowAndCapAt255) {
  // Size 2 sums 3 x 3 pixels and divides by 4: 9 x 255 / 4 caps at 255, and
  // 9 x 40 / 4 is 90.
  Bytes src(3 * 3 * 3, 255);
  // Every second byte of each pixel is 40, the rest 255.
  for (std::size_t i = 1; i < src.size(); i += 3) src[i] = 40;
  unsigned char* out = nullptr;
  ASSERT_EQ(rgbtools::box_average(out, src.data(), 3, 3, 3, 2), 1);
  const std::unique_ptr<unsigned char[]> owned(out);
  EXPECT_EQ(out[12], 255);
  EXPECT_EQ(out[13], 90);
}

// Size 1, size 0, null source, zero width or height, and depth 2 must each return 0. The caller's
// pointer must never be replaced.
TEST(BoxAverage, RejectsAndLeavesTheOutputAlone) {
  const Bytes src(5 * 5 * 4, 9);
  unsigned char marker = 0;
  unsigned char* out = &marker;
  EXPECT_EQ(rgbtools::box_average(out, src.data(), 5, 5, 4, 1), 0);
  EXPECT_EQ(rgbtools::box_average(out, src.data(), 5, 5, 4, 0), 0);
  EXPECT_EQ(rgbtools::box_average(out, nullptr, 5, 5, 4, 3), 0);
  EXPECT_EQ(rgbtools::box_average(out, src.data(), 0, 5, 4, 3), 0);
  EXPECT_EQ(rgbtools::box_average(out, src.data(), 5, 0, 4, 3), 0);
  EXPECT_EQ(rgbtools::box_average(out, src.data(), 5, 5, 2, 3), 0);
  // More than 2^32 - 1 bytes is refused before anything is read or made.
  EXPECT_EQ(rgbtools::box_average(out, src.data(), 65536, 65536, 3, 3), 0);
  // All three sides at their maximum must be refused by the byte-count check, not by reading.
  EXPECT_EQ(rgbtools::box_average(out, src.data(), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3), 0);
  EXPECT_EQ(out, &marker);
}

TEST(BoxAverage, HugeSizeLeavesEveryPixelAsItWas) {
  const ImagePtr img(make_noise(9, 7, 3, 8));
  const Bytes src = bytes_of(img.get());
  // Sizes 8 and 9 give s = 4, which needs 9 rows; 7 rows give none. 0xFFFFFFFF gives a still
  // larger s.
  for (unsigned size : {8u, 9u, 0xFFFFFFFFu}) {
    unsigned char* out = nullptr;
    ASSERT_EQ(rgbtools::box_average(out, src.data(), 9, 7, 3, size), 1);
    const std::unique_ptr<unsigned char[]> owned(out);
    EXPECT_EQ(Bytes(out, out + src.size()), src) << size;
  }
}

struct BoxCase {
  unsigned w, h, d, size;
  int threads;
};

std::ostream& operator<<(std::ostream& os, const BoxCase& c) {
  return os << c.w << "x" << c.h << "_d" << c.d << "_size" << c.size << "_t" << c.threads;
}

class BoxAgainstReference : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxAgainstReference, SameBytes) {
  const BoxCase c = GetParam();
  const ThreadCount threads(c.threads);
  // The seed mixes width and size so each case filters different noise.
  const ImagePtr img(make_noise(c.w, c.h, c.d, c.w * 13 + c.size));
  const Bytes src = bytes_of(img.get());
  unsigned char* out = nullptr;
  ASSERT_EQ(rgbtools::box_average(out, src.data(), c.w, c.h, c.d, c.size), 1);
  const std::unique_ptr<unsigned char[]> owned(out);
  EXPECT_EQ(Bytes(out, out + src.size()), reference_box(src, c.w, c.h, c.d, c.size));
}

std::vector<BoxCase> box_cases() {
  // Width 1 and height 2 leave no whole window for most sizes, so those cases check the copied
  // band alone. Depth 5 is allowed here, unlike the kernel functions.
  const unsigned sizes[][2] = {{23, 17}, {5, 5}, {9, 31}, {1, 40}, {31, 2}};
  std::vector<BoxCase> cases;
  for (const auto& s : sizes)
    for (unsigned d : {3u, 4u, 5u})
      for (unsigned size : {2u, 3u, 4u, 5u, 9u, 12u})
        for (int threads : {1, 3}) cases.push_back({s[0], s[1], d, size, threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoxAgainstReference, ::testing::ValuesIn(box_cases()),
                         ::testing::PrintToStringParamName());

// ---- detail enhancement ----

TEST(EnhanceDetail, DifferenceOfAveragesReflectsBelowZero) {
  // A 9 x 9 grey image whose centre is 10, whose 5 x 5 middle averages 50
  // and whose whole averages 90: the centre, the one pixel where both
  // averages are defined, becomes |(50 - 90) x 1 + 10| = 30.
  std::vector<int> grey(81);
  // The 24 pixels of the 5 x 5 middle other than the centre sum to 1240; with the centre 10 that
  // is 1250 / 25 = 50. The other 56 sum to 6040, so all 81 give 7290 / 81 = 90.
  int inner = 0, outer = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      int& v = grey[y * 9 + x];
      if (x == 4 && y == 4)
        v = 10;
      else if (x >= 2 && x < 7 && y >= 2 && y < 7)
        v = inner++ < 16 ? 52 : 51;  // 24 pixels summing to 1240
      else
        v = outer++ < 48 ? 108 : 107;  // 56 pixels summing to 6040
    }
  Bytes bytes;
  // Each grey value becomes three equal channel bytes.
  for (int v : grey) bytes.insert(bytes.end(), 3, std::uint8_t(v));
  ImagePtr img(make_image(9, 9, 3, bytes));
  // Strength 8 is a multiplier of 1, and margin 0 restricts nothing.
  ImagePtr out(rgbtools::enhance_detail(img.get(), 8, 0));
  ASSERT_TRUE(out);
  Bytes expected = bytes;
  for (int c = 0; c < 3; ++c) expected[(4 * 9 + 4) * 3 + c] = 30;
  EXPECT_EQ(bytes_of(out.get()), expected);
}

// Strength 0 multiplies the difference by 0. On a flat image both averages equal the value, so any
// strength adds 0.
TEST(EnhanceDetail, StrengthZeroAndFlatImagesGiveCopies) {
  ImagePtr noise(make_noise(23, 19, 4, 5));
  ImagePtr flat(make_uniform(23, 19, 3, {200, 3, 77}));
  for (unsigned margin : {0u, 2u, 4u, 9u}) {
    ImagePtr same(rgbtools::enhance_detail(noise.get(), 0, margin));
    ASSERT_TRUE(same);
    EXPECT_EQ(bytes_of(same.get()), bytes_of(noise.get())) << margin;
    for (unsigned strength : {1u, 8u, 1000u, 0xFFFFFFFFu}) {
      ImagePtr out(rgbtools::enhance_detail(flat.get(), strength, margin));
      ASSERT_TRUE(out);
      EXPECT_EQ(bytes_of(out.get()), bytes_of(flat.get())) << strength << " " << margin;
    }
  }
}

TEST(EnhanceDetail, AMarginPastHalfTheImageCountsAsNone) {
  ImagePtr img(make_noise(15, 11, 3, 6));
  ImagePtr none(rgbtools::enhance_detail(img.get(), 12, 0));
  // Margins of 6 or 0x80000000 exceed half of 11 rows. Both must act like margin 0.
  ImagePtr wide(rgbtools::enhance_detail(img.get(), 12, 6));  // 2 x 6 > 11
  ImagePtr huge(rgbtools::enhance_detail(img.get(), 12, 0x80000000u));
  ASSERT_TRUE(none && wide && huge);
  EXPECT_EQ(bytes_of(wide.get()), bytes_of(none.get()));
  EXPECT_EQ(bytes_of(huge.get()), bytes_of(none.get()));
  // The enhancement must change something, so the two equalities above compare real results, not
  // copies of the source.
  EXPECT_NE(bytes_of(none.get()), bytes_of(img.get()));
}

// Unlike the kernel, enhancing in place must call uncache exactly once on success, and never on a
// refused image.
TEST(EnhanceDetail, InPlaceUncachesAndRejectsWhatItCannotChange) {
  const Bytes bytes = bytes_of(make_noise(12, 10, 3, 7).get());
  auto* counting = new CountingImage(12, 10, 3, bytes);
  ImagePtr img(counting);
  EXPECT_EQ(rgbtools::enhance_detail_inplace(img.get(), 16, 0), 1);
  EXPECT_EQ(counting->uncached, 1);
  EXPECT_EQ(bytes_of(img.get()), reference_detail(bytes, 12, 10, 3, 16, 0));

  // Depth 2 is refused. Counting its uncache calls shows the refusal comes before any change.
  auto* grey = new CountingImage(4, 4, 2, Bytes(32, 1));
  ImagePtr grey_owner(grey);
  ImagePtr empty(make_image(4, 0, 3, {}));
  // 70000 x 70000 x 4 bytes is claimed while only 4 exist, so the size check must refuse first.
  ImagePtr huge(make_image(70000, 70000, 4, {1, 2, 3, 4}));
  EXPECT_EQ(rgbtools::enhance_detail(nullptr, 8, 0), nullptr);
  EXPECT_EQ(rgbtools::enhance_detail(grey, 8, 0), nullptr);
  EXPECT_EQ(rgbtools::enhance_detail(empty.get(), 8, 0), nullptr);
  EXPECT_EQ(rgbtools::enhance_detail(huge.get(), 8, 0), nullptr);
  EXPECT_EQ(rgbtools::enhance_detail_inplace(nullptr, 8, 0), 0);
  EXPECT_EQ(rgbtools::enhance_detail_inplace(grey, 8, 0), 0);
  EXPECT_EQ(rgbtools::enhance_detail_inplace(empty.get(), 8, 0), 0);
  EXPECT_EQ(rgbtools::enhance_detail_inplace(huge.get(), 8, 0), 0);
  EXPECT_EQ(grey->uncached, 0);
}

struct DetailCase {
  int w, h, d;
  unsigned strength, margin;
  int threads;
};

std::ostream& operator<<(std::ostream& os, const DetailCase& c) {
  return os << c.w << "x" << c.h << "_d" << c.d << "_strength" << c.strength << "_margin"
            << c.margin << "_t" << c.threads;
}

class DetailAgainstReference : public ::testing::TestWithParam<DetailCase> {};

// Like the kernel tests: a new image, the source unchanged, then in place on the same source.
TEST_P(DetailAgainstReference, SameBytesNewAndInPlace) {
  const DetailCase c = GetParam();
  const ThreadCount threads(c.threads);
  ImagePtr src(make_noise(c.w, c.h, c.d, c.w * 3 + c.strength));
  const Bytes before = bytes_of(src.get());
  const Bytes expected = reference_detail(before, c.w, c.h, c.d, c.strength, c.margin);
  ImagePtr out(rgbtools::enhance_detail(src.get(), c.strength, c.margin));
  ASSERT_TRUE(out);
  EXPECT_EQ(bytes_of(out.get()), expected);
  EXPECT_EQ(bytes_of(src.get()), before);
  ASSERT_EQ(rgbtools::enhance_detail_inplace(src.get(), c.strength, c.margin), 1);
  EXPECT_EQ(bytes_of(src.get()), expected);
}

std::vector<DetailCase> detail_cases() {
  // 3 x 3 and 8 x 30 have no pixel 4 away from every edge, so the result must equal the source.
  const int sizes[][2] = {{21, 13}, {9, 9}, {8, 30}, {3, 3}, {33, 10}};
  std::vector<DetailCase> cases;
  for (const auto& s : sizes)
    for (int d : {3, 4})
      for (unsigned strength : {3u, 8u, 29u})
        for (unsigned margin : {0u, 1u, 3u, 4u, 6u})
          for (int threads : {1, 3}) cases.push_back({s[0], s[1], d, strength, margin, threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetailAgainstReference, ::testing::ValuesIn(detail_cases()),
                         ::testing::PrintToStringParamName());

// The kernel is applied in tiles and the averages run over rows, split among
// threads otherwise than as the rules split them; the bytes must not depend
// on how many threads there are.
TEST(Filters, SameBytesOnAnyNumberOfThreads) {
  // An odd width of 301 with 150 rows splits unevenly over 2, 3 and 7 threads.
  ImagePtr src(make_noise(301, 150, 3, 9));
  const KernelPtr blurmore = preset("blurmore");
  const Bytes pixels = bytes_of(src.get());
  std::vector<Bytes> results;
  for (int threads : {1, 2, 3, 7}) {
    const ThreadCount count(threads);
    Bytes all;
    ImagePtr kernel(rgbtools::apply_kernel(src.get(), blurmore.get()));
    ImagePtr detail(rgbtools::enhance_detail(src.get(), 20, 1));
    unsigned char* box = nullptr;
    // Size 7 gives s = 3 and a 7 x 7 window divided by 49.
    ASSERT_EQ(rgbtools::box_average(box, pixels.data(), 301, 150, 3, 7), 1);
    const std::unique_ptr<unsigned char[]> owned(box);
    ASSERT_TRUE(kernel && detail);
    // Concatenates the three results so one comparison per thread count covers them all.
    for (const Bytes& b :
         {bytes_of(kernel.get()), bytes_of(detail.get()), Bytes(box, box + pixels.size())})
      all.insert(all.end(), b.begin(), b.end());
    results.push_back(all);
  }
  // Every thread count must give the bytes of the single-thread run.
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]) << i;
}

}  // namespace
