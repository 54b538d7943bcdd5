#pragma once
// The first directory of a TIFF structure, as TIFF files and Exif blocks
// hold it, read in its own byte order with every read checked against the
// structure's bounds.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace imageio {

// Which field types a number may be stored in.
enum class TiffNumber { short_only, short_or_long };

// The value of `tag` in the first directory of the TIFF structure in bytes
// [0, size) when the first entry with that tag holds one number of an
// allowed type; nullopt when the structure is not classic TIFF ("II" or "MM"
// and 42), is cut short before that entry, lacks the tag, or the entry holds
// anything else.
std::optional<std::uint32_t> tiff_first_directory_number(const unsigned char* data,
                                                         std::size_t size, std::uint16_t tag,
                                                         TiffNumber allowed);

}  // namespace imageio
