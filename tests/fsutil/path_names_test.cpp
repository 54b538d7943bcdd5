/*
 * Tests the backslash path helpers. Each split operation returns a pointer to its answer, and null
 * only for null input. A table pins the edge cases, a second thread shows that the answers taken
 * earlier on this thread survive other threads' calls, and an answer can be passed back to the
 * operation that produced it. The text helpers convert backslashes to slashes and strip a single
 * trailing backslash, returning the new length.
 */
#include "fsutil/path_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

namespace {

using platform::wide_string;

struct SplitCase {
  const char* operation;
  // Points at one of the three split operations, so a single table can drive all of them.
  const char16_t* (*split)(const char16_t*);
  wide_string path;
  wide_string answer;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
  out << c.operation << "(";
  // Units above 0x7F print as '?' so the narrow failure message stays readable.
  for (char16_t u : c.path) out << (u < 0x80 ? char(u) : '?');
  return out << ")";
}

TEST(SplitPath, EdgeCases) {
  using fsutil::extension_of;
  using fsutil::file_name_of;
  using fsutil::last_component_of;
  const SplitCase cases[] = {
      {"file_name_of", file_name_of, u"C:\\a\\b.txt", u"b.txt"},
      {"file_name_of", file_name_of, u"C:\\a\\", u""},
      {"file_name_of", file_name_of, u"b.txt", u"b.txt"},
      {"file_name_of", file_name_of, u"", u""},
      {"file_name_of", file_name_of, u"/home/a/b.txt", u"/home/a/b.txt"},  // '/' is no separator
      {"extension_of", extension_of, u"C:\\a\\b.txt", u".txt"},
      {"extension_of", extension_of, u"C:\\a.d\\b", u".d\\b"},
      {"extension_of", extension_of, u"b", u"b"},
      {"extension_of", extension_of, u"a.tar.gz", u".gz"},
      {"extension_of", extension_of, u"a.", u"."},
      {"extension_of", extension_of, u"", u""},
      {"last_component_of", last_component_of, u"C:\\a\\b\\", u"b"},
      {"last_component_of", last_component_of, u"C:\\a\\b", u"b"},
      {"last_component_of", last_component_of, u"C:\\", u"C:"},
      {"last_component_of", last_component_of, u"b", u"b"},
      {"last_component_of", last_component_of, u"\\", u""},
      {"last_component_of", last_component_of, u"C:\\a\\\\", u""},  // only one is removed
      {"last_component_of", last_component_of, u"", u""},
  };
  for (const SplitCase& c : cases) {
    const char16_t* answer = c.split(c.path.c_str());
    // A null answer is a failure and must not be dereferenced, so it is checked before the
    // comparison.
    EXPECT_NE(answer, nullptr) << c;
    if (answer) {
      EXPECT_EQ(wide_string(answer), c.answer) << c;
    }
  }
  EXPECT_EQ(file_name_of(nullptr), nullptr);
  EXPECT_EQ(extension_of(nullptr), nullptr);
  EXPECT_EQ(last_component_of(nullptr), nullptr);
}

TEST(SplitPath, EachOperationKeepsItsOwnAnswerPerThread) {
  const char16_t* name = fsutil::file_name_of(u"C:\\x\\photo.jpg");
  const char16_t* extension = fsutil::extension_of(u"C:\\x\\photo.jpg");
  const char16_t* last = fsutil::last_component_of(u"C:\\x\\y\\");
  // If the three operations shared one answer across threads, the pointers taken above would now
  // read the D: names.
  std::thread other([] {
    for (int i = 0; i < 1000; ++i) {
      fsutil::file_name_of(u"D:\\other\\name.png");
      fsutil::extension_of(u"D:\\other\\name.png");
      fsutil::last_component_of(u"D:\\other\\");
    }
  });
  other.join();
  EXPECT_EQ(wide_string(name), u"photo.jpg");
  EXPECT_EQ(wide_string(extension), u".jpg");
  EXPECT_EQ(wide_string(last), u"y");
  // An answer handed back to the operation that gave it.
  EXPECT_EQ(wide_string(fsutil::file_name_of(name)), u"photo.jpg");
  // The input here is the answer buffer itself, so the operation must read it fully before
  // overwriting it.
  EXPECT_EQ(wide_string(fsutil::extension_of(fsutil::extension_of(u"a.b.c"))), u".c");
  EXPECT_EQ(wide_string(fsutil::last_component_of(fsutil::last_component_of(u"a\\b"))), u"b");
}

TEST(PathText, SeparatorsAndTrailingBackslash) {
  EXPECT_EQ(wide_string(fsutil::path_separator()), u"\\");
  wide_string path = u"C:\\a\\b";
  fsutil::backslashes_to_slashes(path);
  EXPECT_EQ(path, u"C:/a/b");

  struct {
    wide_string before, after;
  } cases[] = {
      {u"C:\\a\\", u"C:\\a"}, {u"\\", u"\\"}, {u"a\\\\", u"a\\"}, {u"a", u"a"}, {u"", u""},
  };
  for (auto& c : cases) {
    wide_string text = c.before;
    // Returns the new length. A lone backslash is kept, and of two trailing backslashes only one
    // is removed.
    EXPECT_EQ(fsutil::strip_trailing_backslash(text), c.after.size());
    EXPECT_EQ(text, c.after);
  }
}

}  // namespace
