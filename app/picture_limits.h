#pragma once
// How large a dropped picture may be. The limit is checked against the size
// a file's header declares, before anything is decoded or allocated for its
// pixels, so a small file declaring an enormous picture costs nothing.

#include <cstdint>
#include <optional>

// The most pixels a dropped picture may have: the limit above which Pillow
// refuses a picture as a decompression bomb. Any camera's photo or a large
// panorama fits; one picture at the limit takes 716 MB as RGBA.
constexpr std::uint64_t max_picture_pixels = 178'956'970;

// The most bytes a decoded picture within the limit takes (RGBA). The
// toolkit's decoders and the BMP decoder are held to it too, for the files
// whose header the intake cannot read.
constexpr std::uint64_t max_picture_bytes = max_picture_pixels * 4;

// The longest file a picture within the limit can need: 16-bit RGBA samples
// stored uncompressed, 8 bytes a pixel, with room for headers and metadata.
// A longer file is not read.
constexpr std::uint64_t max_picture_file_bytes = max_picture_pixels * 8 + (std::uint64_t(64) << 20);

// The pixels (width * height) a file of the given ImageFileKind declares in
// its header, found as the decoder would find it; nullopt when the header is
// cut short or not where the decoder looks for it.
std::optional<std::uint64_t> declared_pixels(int kind, const unsigned char* bytes,
                                             std::uint64_t length);
