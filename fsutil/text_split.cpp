#include "fsutil/text_split.h"

#include <algorithm>

namespace fsutil {

namespace {

// Folds A-Z only: every unit compares the same way whatever the locale, so
// the ordering stays strict for all 16-bit units.
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

}  // namespace

wide_list split_text(const platform::wide_string& text, char16_t delimiter) {
  wide_list pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(delimiter); at != platform::wide_string::npos;
       at = text.find(delimiter, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

bool less_ignoring_case(const platform::wide_string& a, const platform::wide_string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::size_t find_in_list(const wide_list& list, const platform::wide_string& key) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].size() == key.size() && list[i] == key) return i;
  return not_found;
}

}  // namespace fsutil
