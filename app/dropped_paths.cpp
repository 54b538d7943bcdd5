/*
 * Splits dropped text at line feeds and turns each line into a path. plain_paths cuts the lines,
 * plain_path strips the carriage return, the scheme and the host, and decode_escapes turns the
 * escapes into bytes.
 */
#include "app/dropped_paths.h"

#include <cstring>

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; false for a malformed escape or one that decodes to
// a zero byte, which would cut the path short.
bool decode_escapes(const std::string& in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // A '%' needs two more characters after it: in "a%4", i is 1 and the size is 3, so 1 + 2 >= 3
    // and the escape is refused.
    if (i + 2 >= in.size()) return false;
    const int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
    // "%00" is refused; "%2F" gives 2 * 16 + 15 = 47, a slash.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string plain_path(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  static const char scheme[] = "file://";
  if (line.compare(0, std::strlen(scheme), scheme) != 0) return line;
  std::string rest = line.substr(std::strlen(scheme));
  if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return std::string();  // another host
  std::string path;
  return decode_escapes(rest, path) ? path : std::string();
}

}  // namespace

std::vector<std::string> plain_paths(const char* dropped) {
  std::vector<std::string> paths;
  if (!dropped) return paths;
  const std::string text(dropped);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    paths.push_back(
        plain_path(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return paths;
}
