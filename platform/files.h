#pragma once
// Opening files by wide path.

#include <cstdio>

#include "platform/wide_string.h"

namespace platform {

// Opens a regular file for reading raw bytes, or returns null: for a path
// that does not exist, cannot be read, is not a regular file (a folder, a
// device), or holds U+0000 (which no file name can).
std::FILE* open_for_reading(const wide_string& path);

}  // namespace platform
