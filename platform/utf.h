#pragma once
// The one place where UTF-8 and UTF-16 meet.

#include <cstddef>
#include <string>

#include "platform/wide_string.h"

namespace platform {

// Decodes UTF-8; a byte that does not start a valid sequence becomes U+FFFD,
// and the conversion stops at the first zero byte or after `length` bytes.
wide_string widen_utf8(const char* text, std::size_t length);
wide_string widen_utf8(const std::string& text);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string narrow_to_utf8(const wide_string& text);

}  // namespace platform
