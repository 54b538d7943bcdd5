#include "fsutil/path_names.h"

#include <algorithm>
#include <utility>

namespace fsutil {

namespace {

using platform::wide_string;

constexpr char16_t backslash = u'\\';
constexpr char16_t slash = u'/';
constexpr char16_t dot = u'.';

// The text after the last `mark`, or all of it when there is none.
wide_string after_last(wide_string text, char16_t mark) {
  const std::size_t at = text.rfind(mark);
  if (at != wide_string::npos) text.erase(0, at + 1);
  return text;
}

// Per thread, so that threads splitting paths at once keep their answers.
const char16_t* answer_in(wide_string& buffer, wide_string text) {
  buffer = std::move(text);
  return buffer.c_str();
}

}  // namespace

const char16_t* path_separator() { return u"\\"; }

void backslashes_to_slashes(wide_string& path) {
  std::replace(path.begin(), path.end(), backslash, slash);
}

std::size_t strip_trailing_backslash(wide_string& path) {
  if (path.size() > 1 && path.back() == backslash) path.pop_back();
  return path.size();
}

wide_string extension_text(const wide_string& path) {
  const std::size_t at = path.rfind(dot);
  return at == wide_string::npos ? path : path.substr(at);
}

// Each splitter copies the path before it touches its buffer: the path may
// be that buffer's own text, handed back.

const char16_t* file_name_of(const char16_t* path) {
  if (!path) return nullptr;
  thread_local wide_string buffer;
  return answer_in(buffer, after_last(path, backslash));
}

const char16_t* extension_of(const char16_t* path) {
  if (!path) return nullptr;
  thread_local wide_string buffer;
  return answer_in(buffer, extension_text(path));
}

const char16_t* last_component_of(const char16_t* path) {
  if (!path) return nullptr;
  thread_local wide_string buffer;
  wide_string text(path);
  if (!text.empty() && text.back() == backslash) text.pop_back();
  return answer_in(buffer, after_last(std::move(text), backslash));
}

}  // namespace fsutil
