#pragma once
// Windows-style paths held as wide strings: the backslash is the separator,
// the forward slash is an ordinary character.

#include <cstddef>

#include "platform/wide_string.h"

namespace fsutil {

// A zero-terminated wide string holding one backslash; never freed.
const char16_t* path_separator();

// Turns every backslash of `path` into a forward slash.
void backslashes_to_slashes(platform::wide_string& path);

// Removes one trailing backslash from a path longer than one unit; returns
// the new length.
std::size_t strip_trailing_backslash(platform::wide_string& path);

// The three splitters below answer in a buffer of their own, one per thread:
// the text is valid until the same splitter is called again on that thread
// (or the thread ends). Each gives null for a null path, and may be handed
// its own last answer.

// What follows the last backslash (empty when the path ends with one); the
// whole path when it has none.
const char16_t* file_name_of(const char16_t* path);

// From the last dot on, dot included, wherever that dot is (also in a folder
// name); the whole path when it has no dot.
const char16_t* extension_of(const char16_t* path);

// What follows the last backslash once one trailing backslash is removed;
// the whole shortened path when it has none.
const char16_t* last_component_of(const char16_t* path);

// extension_of's answer as a new string, leaving extension_of's buffer alone.
platform::wide_string extension_text(const platform::wide_string& path);

}  // namespace fsutil
