#pragma once
// What a file holds, told by its first bytes, never by its name.

#include <cstddef>
#include <optional>

namespace imageio {

// heif is the HEIF container, with HEVC (HEIC) or AV1 (AVIF) pictures.
enum class FileKind { jpeg, png, bmp, webp, gif, tiff, heif };

// The bytes a file's kind is told from. A file must be longer than this to
// be read at all: no JPEG, PNG or BMP picture fits in fewer, nor a GIF with
// the colour table it needs to show anything (35 bytes at least), nor any
// WebP, TIFF or HEIF file an encoder writes. A HEIF file is known by the
// brands its type box lists within these bytes.
constexpr std::size_t sniffed_bytes = 32;

// The kind the first `size` bytes of a file name; nullopt when there are
// fewer than sniffed_bytes or they are none of the kinds. Only reads
// [0, sniffed_bytes).
std::optional<FileKind> file_kind(const unsigned char* first, std::size_t size);

}  // namespace imageio
