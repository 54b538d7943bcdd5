/*
 * Checks plain_paths, which splits dropped text at line breaks into one entry per line: file URIs
 * are percent-decoded to paths, plain paths pass through untouched, and a line it refuses becomes
 * an empty string, so each line keeps its place.
 */
#include "app/dropped_paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

struct DropCase {
  const char* dropped;
  Paths paths;
};

std::ostream& operator<<(std::ostream& out, const DropCase& c) { return out << c.dropped; }

TEST(DroppedPaths, UrisBecomePlainPaths) {
  // A trailing CR LF yields a final empty entry, and other hosts, broken escapes and %00 give
  // empty entries, while null text (below) gives no entries at all, unlike empty text.
  const DropCase cases[] = {
      {"/home/a/b.png", {"/home/a/b.png"}},
      {"file:///home/a/b.png", {"/home/a/b.png"}},
      {"file://localhost/home/a/b.png", {"/home/a/b.png"}},
      {"file:///home/a/my%20photo%2B1.jpg", {"/home/a/my photo+1.jpg"}},
      {"file:///tmp/%C3%A9t%C3%A9.bmp", {"/tmp/\xC3\xA9t\xC3\xA9.bmp"}},
      {"file:///tmp/caf%E9.png", {"/tmp/caf\xE9.png"}},
      {"file:///a.png\r\nfile:///b.png\r\n", {"/a.png", "/b.png", ""}},
      {"/plain/100%.png", {"/plain/100%.png"}},
      {"\n\nfile:///x.png", {"", "", "/x.png"}},
      // Escaped line breaks belong to the one name they are in.
      {"file:///p/new%0Aline.jpg", {"/p/new\nline.jpg"}},
      {"file:///p/a%0D%0A.jpg\r\nfile:///p/b%0D\r\n", {"/p/a\r\n.jpg", "/p/b\r", ""}},
      {"file://otherhost/x.png", {""}},
      {"file:///bad%2", {""}},
      {"file:///bad%zz.png", {""}},
      {"file:///cut%00.png", {""}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_paths(c.dropped), c.paths) << c;
  EXPECT_EQ(plain_paths(nullptr), Paths());
}

}  // namespace
