#include "imageio/file_kind.h"

namespace imageio {

std::optional<FileKind> file_kind(const unsigned char* h, std::size_t size) {
  if (!h || size < sniffed_bytes) return std::nullopt;
  if (h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return FileKind::jpeg;
  // Byte 0 of the PNG signature is not looked at.
  if (h[1] == 'P' && h[2] == 'N' && h[3] == 'G') return FileKind::png;
  if (h[0] == 'B' && h[1] == 'M') return FileKind::bmp;
  return std::nullopt;
}

}  // namespace imageio
