#pragma once
// Splitting text into pieces, comparing and finding wide strings.

#include <cstddef>
#include <limits>
#include <vector>

#include "platform/wide_string.h"

namespace fsutil {

using wide_list = std::vector<platform::wide_string>;

// The pieces between delimiters, empty ones included: always one piece more
// than the text holds delimiters. Nothing is trimmed.
wide_list split_text(const platform::wide_string& text, char16_t delimiter);

// Whether a orders before b when A-Z and a-z count as equal.
bool less_ignoring_case(const platform::wide_string& a, const platform::wide_string& b);

// find_in_list's answer when no element matches.
constexpr std::size_t not_found = std::numeric_limits<std::size_t>::max();

// The index of the first element equal to key (case counts), or not_found.
std::size_t find_in_list(const wide_list& list, const platform::wide_string& key);

}  // namespace fsutil
