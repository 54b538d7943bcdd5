#include "imageio/file_kind.h"

#include <cstdint>
#include <cstring>

namespace imageio {

namespace {

bool at(const unsigned char* h, std::size_t offset, const char* text) {
  return std::memcmp(h + offset, text, std::strlen(text)) == 0;
}

// The brands of pictures libheif decodes: HEVC and AV1 stills and
// sequences, and the generic image and sequence brands.
constexpr const char* heif_brands[] = {"heic", "heix", "heim", "heis", "hevc",
                                       "hevx", "mif1", "msf1", "avif", "avis"};
constexpr std::size_t major_brand_at = 8, compatible_brands_at = 16, brand_size = 4;

bool is_heif_brand(const unsigned char* brand) {
  for (const char* b : heif_brands)
    if (std::memcmp(brand, b, brand_size) == 0) return true;
  return false;
}

// A type box first: its size, "ftyp", the major brand, a minor version, and
// the compatible brands up to the box's end.
bool is_heif(const unsigned char* h) {
  if (!at(h, 4, "ftyp")) return false;
  if (is_heif_brand(h + major_brand_at)) return true;
  const std::uint32_t box_size = std::uint32_t(h[0]) << 24 | h[1] << 16 | h[2] << 8 | h[3];
  const std::size_t end = box_size < sniffed_bytes ? box_size : sniffed_bytes;
  for (std::size_t b = compatible_brands_at; b + brand_size <= end; b += brand_size)
    if (is_heif_brand(h + b)) return true;
  return false;
}

}  // namespace

std::optional<FileKind> file_kind(const unsigned char* h, std::size_t size) {
  if (!h || size < sniffed_bytes) return std::nullopt;
  if (h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return FileKind::jpeg;
  // Byte 0 of the PNG signature is not looked at.
  if (h[1] == 'P' && h[2] == 'N' && h[3] == 'G') return FileKind::png;
  if (h[0] == 'B' && h[1] == 'M') return FileKind::bmp;
  if (at(h, 0, "RIFF") && at(h, 8, "WEBP")) return FileKind::webp;
  if (at(h, 0, "GIF87a") || at(h, 0, "GIF89a")) return FileKind::gif;
  if (std::memcmp(h, "II*\0", 4) == 0 || std::memcmp(h, "MM\0*", 4) == 0) return FileKind::tiff;
  if (is_heif(h)) return FileKind::heif;
  return std::nullopt;
}

}  // namespace imageio
