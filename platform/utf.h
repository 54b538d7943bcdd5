#pragma once
// The one place where UTF-8 and UTF-16 meet.

#include <cstddef>
#include <string>

#include "platform/wide_string.h"

namespace platform {

// Decodes UTF-8; each byte that is not part of a valid sequence becomes the
// lone surrogate U+DC00 + byte (U+DC80 to U+DCFF), so that file names in any
// byte encoding survive. The conversion stops at the first zero byte or
// after `length` bytes.
wide_string widen_utf8(const char* text, std::size_t length);
wide_string widen_utf8(const std::string& text);

// Encodes UTF-16; a lone U+DC80 to U+DCFF becomes the byte it carries, any
// other unpaired surrogate U+FFFD. narrow_to_utf8(widen_utf8(s)) == s for
// every byte string s without a zero byte.
std::string narrow_to_utf8(const wide_string& text);

// A UTF-8 path as widen_utf8 decodes it; a path holding a zero byte becomes
// U+0000 alone, which names no file, rather than the path cut short there.
wide_string widen_path(const std::string& path);

}  // namespace platform
