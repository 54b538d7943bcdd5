/*
 * Decodes a HEIF file's primary picture from memory with libheif, and reports its declared size
 * without decoding it. read_context opens the file's boxes over the caller's bytes without copying
 * them, primary takes the primary image handle, and pixels_of multiplies its sides in 64 bits.
 * decode_heif has libheif convert the picture to interleaved 8-bit RGB or RGBA. It then copies the
 * rows into a packed array and returns the raw ICC profile separately. The unique_ptr deleters
 * release the context, handle and image on every return.
 */
#include "imageio/decode_heif.h"

#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

namespace imageio {

namespace {

struct ContextFreer {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleReleaser {
  void operator()(const heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageReleaser {
  void operator()(const heif_image* i) const { heif_image_release(i); }
};

using Context = std::unique_ptr<heif_context, ContextFreer>;
using Handle = std::unique_ptr<const heif_image_handle, HandleReleaser>;

// The file's boxes read over its bytes, which must outlive the context, and
// held to `max_pixels` on each side, the one limit libheif offers.
Context read_context(const unsigned char* heif, std::size_t size, std::uint64_t max_pixels) {
  Context context(heif_context_alloc());
  if (!context) return nullptr;
  // libheif takes the limit as an int, so a larger max_pixels is clamped to INT_MAX.
  heif_context_set_maximum_image_size_limit(context.get(),
                                            int(std::min<std::uint64_t>(max_pixels, INT_MAX)));
  if (heif_context_read_from_memory_without_copy(context.get(), heif, size, nullptr).code !=
      heif_error_Ok)
    return nullptr;
  return context;
}

Handle primary(heif_context* context) {
  heif_image_handle* handle = nullptr;
  // A failed lookup returns a null Handle, which both callers treat as an unreadable file.
  if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok) return nullptr;
  return Handle(handle);
}

std::uint64_t pixels_of(const heif_image_handle* handle) {
  // A negative side counts as 0, and the 64-bit product cannot wrap for two large sides.
  return std::uint64_t(std::max(heif_image_handle_get_width(handle), 0)) *
         std::uint64_t(std::max(heif_image_handle_get_height(handle), 0));
}

IccProfile raw_profile(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  // Only raw ICC profile types carry ICC bytes; any other description yields an empty profile.
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  // The profile is sized first and then filled. A size of zero, or a failed read, gives an empty
  // profile.
  IccProfile profile(heif_image_handle_get_raw_color_profile_size(handle));
  if (profile.empty() ||
      heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
    return {};
  return profile;
}

}  // namespace

std::optional<std::uint64_t> heif_declared_pixels(const unsigned char* heif, std::size_t size) {
  // INT_MAX lifts the caller's limit as far as libheif allows, so a large file's declared size is
  // still reported.
  const Context context = read_context(heif, size, INT_MAX);
  if (!context) return std::nullopt;
  const Handle handle = primary(context.get());
  if (!handle) return std::nullopt;
  return pixels_of(handle.get());
}

imagecore::ImagePtr decode_heif(const unsigned char* heif, std::size_t size,
                                std::uint64_t max_pixels, IccProfile& icc) {
  // Emptied first, so every failure path leaves no profile from an earlier call.
  icc.clear();
  const Context context = read_context(heif, size, max_pixels);
  if (!context) return nullptr;
  const Handle handle = primary(context.get());
  // This check is needed again because libheif's own limit applies to each side, not to the
  // product.
  if (!handle || pixels_of(handle.get()) > max_pixels) return nullptr;

  const bool has_alpha = heif_image_handle_has_alpha_channel(handle.get());
  heif_image* decoded = nullptr;
  if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                        has_alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                        nullptr)
          .code != heif_error_Ok)
    return nullptr;
  const std::unique_ptr<const heif_image, ImageReleaser> image(decoded);

  const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const unsigned d = has_alpha ? 4 : 3;
  // The decoded size is checked on its own, and the stride must hold at least a full row of w * d
  // bytes.
  if (!plane || w <= 0 || h <= 0 || std::uint64_t(w) * unsigned(h) > max_pixels ||
      stride < int(unsigned(w) * d))
    return nullptr;
  const std::size_t bytes = imagecore::image_bytes(unsigned(w), unsigned(h), d);
  if (bytes == 0) return nullptr;

  imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
  // Rows are copied one at a time, because libheif's stride may pad each row past w * d.
  const std::size_t row = std::size_t(w) * d;
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels.get() + std::size_t(y) * row, plane + std::size_t(y) * stride, row);
  // Read only after the pixels succeed, so a failed decode leaves icc empty.
  icc = raw_profile(handle.get());
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(pixels), unsigned(w), unsigned(h), d));
}

}  // namespace imageio
