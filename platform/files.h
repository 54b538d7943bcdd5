#pragma once
// Opening files by wide path, and writing one whole or not at all.

#include <cstdio>
#include <functional>

#include "platform/wide_string.h"

namespace platform {

// Opens a regular file for reading raw bytes, or returns null: for a path
// that does not exist, cannot be read, is not a regular file (a folder, a
// device), or holds U+0000 (which no file name can).
std::FILE* open_for_reading(const wide_string& path);

// Writes the file at `path` whole or not at all: `write` fills a new file
// made under a temporary name in the same folder, which then takes the
// path's place in one rename, so the path never names a half-written file.
// False, with the temporary removed and what was at `path` left as it was,
// when the file cannot be made, `write` returns false (or throws, which
// passes on), or flushing it to the disk or the rename fails. A path that is
// empty or holds U+0000 names nothing.
bool write_whole_file(const wide_string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace platform
