#include "platform/utf.h"

namespace platform {

namespace {

constexpr char32_t replacement = 0xFFFD;

// A byte that is not part of valid UTF-8 travels as the lone low surrogate
// escape_base + byte. Bytes below 0x80 are always valid, so only U+DC80 to
// U+DCFF are used; no valid UTF-8 decodes to a lone surrogate.
constexpr char32_t escape_base = 0xDC00;
constexpr char32_t escape_first = 0xDC80;
constexpr char32_t escape_last = 0xDCFF;

char16_t escaped(unsigned char byte) { return static_cast<char16_t>(escape_base + byte); }

void append_utf16(wide_string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

wide_string widen_utf8(const char* text, std::size_t length) {
  wide_string out;
  if (!text) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < length && s[i] != 0) {
    const unsigned char b = s[i];
    int extra = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {  // a stray continuation byte, or a lead byte no valid sequence has
      out.push_back(escaped(b));
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      if (i + j >= length || (s[i + j] & 0xC0) != 0x80) break;
      c = (c << 6) | (s[i + j] & 0x3F);
    }
    // Encoded surrogates are refused too: decoded, one of them could pass
    // for an escaped byte and come back as that byte.
    if (j <= static_cast<std::size_t>(extra) || c < min || c > 0x10FFFF ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      // Only the lead byte is escaped here; the continuation bytes it took
      // are read again as stray ones, so every byte is carried.
      out.push_back(escaped(b));
      ++i;
      continue;
    }
    append_utf16(out, c);
    i += j;
  }
  return out;
}

wide_string widen_utf8(const std::string& text) { return widen_utf8(text.data(), text.size()); }

wide_string widen_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) return wide_string(1, u'\0');
  return widen_utf8(path);
}

std::string narrow_to_utf8(const wide_string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= escape_first && c <= escape_last) {
      out.push_back(static_cast<char>(c - escape_base));
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = replacement;
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace platform
