#pragma once
// What a file holds, told by its first bytes, never by its name.

#include <cstddef>
#include <optional>

namespace imageio {

enum class FileKind { jpeg, png, bmp };

// The bytes a file's kind is told from. A file must be longer than this to
// be read at all: no picture of these kinds fits in fewer.
constexpr std::size_t sniffed_bytes = 32;

// The kind the first `size` bytes of a file name; nullopt when there are
// fewer than sniffed_bytes or they are none of the kinds. Only reads
// [0, sniffed_bytes).
std::optional<FileKind> file_kind(const unsigned char* first, std::size_t size);

}  // namespace imageio
