#pragma once
// Paths and other text are carried as 16-bit code units (UTF-16), the same
// on every platform; converting to and from UTF-8 happens only in utf.h.

#include <string>

namespace platform {

using wide_string = std::u16string;

}  // namespace platform
