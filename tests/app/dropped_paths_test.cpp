#include "app/dropped_paths.h"

#include <gtest/gtest.h>

namespace {

TEST(DroppedPaths, UrisBecomePlainPaths) {
  struct {
    const char* dropped;
    const char* paths;
  } cases[] = {
      {"/home/a/b.png", "/home/a/b.png"},
      {"file:///home/a/b.png", "/home/a/b.png"},
      {"file://localhost/home/a/b.png", "/home/a/b.png"},
      {"file:///home/a/my%20photo%2B1.jpg", "/home/a/my photo+1.jpg"},
      {"file:///tmp/%C3%A9t%C3%A9.bmp", "/tmp/\xC3\xA9t\xC3\xA9.bmp"},
      {"file:///a.png\r\nfile:///b.png\r\n", "/a.png\n/b.png\n"},
      {"/plain/100%.png", "/plain/100%.png"},
      {"\n\nfile:///x.png", "\n\n/x.png"},
      {"file://otherhost/x.png", ""},
      {"file:///bad%2", ""},
      {"file:///bad%zz.png", ""},
      {"file:///cut%00.png", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_paths(c.dropped), c.paths) << c.dropped;
  EXPECT_EQ(plain_paths(nullptr), "");
}

}  // namespace
