#pragma once
// How large a picture may be. The limit is checked against the size a file's
// header declares, before anything is decoded or allocated for its pixels,
// so a small file declaring an enormous picture costs nothing.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "imageio/file_kind.h"
#include "rgbtools/rgbtools.h"

namespace imageio {

// The most pixels a picture may have: the toolkit's default limit, the one
// above which Pillow refuses a picture as a decompression bomb. Any camera's
// photo or a large panorama fits; one picture at the limit takes 716 MB as
// RGBA.
constexpr std::uint64_t max_picture_pixels = rgbtools::default_max_pixels;

// The most bytes a decoded picture within the limit takes (RGBA). The
// toolkit's decoders and the BMP decoder are held to it too, for the files
// whose header cannot be read.
constexpr std::uint64_t max_picture_bytes = max_picture_pixels * 4;

// The longest file a picture within the limit can need: 16-bit RGBA samples
// stored uncompressed, 8 bytes a pixel, with room for headers and metadata.
// A longer file is not read.
constexpr std::uint64_t max_picture_file_bytes = max_picture_pixels * 8 + (std::uint64_t(64) << 20);

// A 100-megapixel photo is within the limit, and both its copies (the
// picture and the viewer's) stay under two gigabytes.
static_assert(std::uint64_t(12240) * 8160 <= max_picture_pixels);
static_assert(max_picture_bytes * 2 <= std::uint64_t(2) << 30);

// The pixels (width * height) a file of the given kind declares in its
// header, found as the decoder finds it (a bitmap's rows counted with its
// mask's, a GIF's logical screen grown to hold its first frame, a WebP's
// canvas, a HEIF file's primary picture as libheif reads its boxes);
// nullopt when the header is cut short, not where the decoder looks for it,
// or one the decoder refuses. Reads only bytes [0, length).
std::optional<std::uint64_t> declared_pixels(FileKind kind, const unsigned char* bytes,
                                             std::size_t length);

}  // namespace imageio
