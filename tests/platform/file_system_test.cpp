// The file system layer on real files under a temporary folder.

#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/support/encoders.h"

namespace {

namespace fs = std::filesystem;
using platform::path_kind;
using platform::wide_string;

// Each test gets a fresh fixture, so SetUp builds, in a new temporary folder, a plain file, a
// folder, a link to that folder, a link to nothing, a named pipe and a file whose name holds a
// byte that is not valid UTF-8.
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The four bytes written here are what the copy test expects to read back from its copy.
    std::ofstream(dir.file("file")) << "text";
    fs::create_directory(dir.file("folder"));
    fs::create_directory_symlink(dir.file("folder"), dir.file("link to folder"));
    // Nothing named "nowhere" is ever created, so following this link finds nothing.
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    // A pipe is neither file, folder nor link, which is the case the tests expect to come back as
    // other.
    mkfifo(dir.file("pipe").c_str(), 0600);
    // This name widens to a lone surrogate carrying the byte, which the listing test expects as
    // u"caf\xDCE9".
    std::ofstream(dir.file("caf\xE9")) << "bytes";
  }

  // The path of `name` in the temporary folder, backslash separated.
  wide_string at(const std::string& name) const {
    // The parts are joined with a backslash, so these paths resolve only if the calls under test
    // take a backslash as a separator.
    return platform::widen_utf8(dir.path()) + u"\\" + platform::widen_utf8(name);
  }

  testing_support::TempFolder dir;
};

// own is the kind of the name itself, and target is the kind after any link is followed.
struct KindCase {
  std::string name;
  path_kind own, target;
};

// Lets a failed expectation print the case's name through << c.
std::ostream& operator<<(std::ostream& out, const KindCase& c) { return out << c.name; }

TEST_F(FileSystem, KindsWithAndWithoutFollowingLinks) {
  const KindCase cases[] = {
      {"file", path_kind::file, path_kind::file},
      {"folder", path_kind::folder, path_kind::folder},
      {"link to folder", path_kind::link, path_kind::folder},
      {"dangling", path_kind::link, path_kind::missing},
      {"pipe", path_kind::other, path_kind::other},
      {"caf\xE9", path_kind::file, path_kind::file},
      {"missing", path_kind::missing, path_kind::missing},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(platform::kind_of(at(c.name)), c.own) << c;
    EXPECT_EQ(platform::target_kind_of(at(c.name)), c.target) << c;
  }
  // If the path were cut at the zero, it would name the real file, so getting missing shows that
  // the whole string is checked.
  const wide_string cut = at("file") + wide_string(1, u'\0') + u"x";  // no name holds U+0000
  EXPECT_EQ(platform::kind_of(cut), path_kind::missing);
  EXPECT_EQ(platform::target_kind_of(cut), path_kind::missing);
  // can_list_folder follows the link to the folder behind it.
  EXPECT_TRUE(platform::can_list_folder(at("link to folder")));
  EXPECT_FALSE(platform::can_list_folder(at("file")));
}

TEST_F(FileSystem, EntriesCarryEveryByteOfTheirNames) {
  // The vector starts with a stale entry to show that folder_entries replaces its contents rather
  // than adding to them.
  std::vector<wide_string> names = {u"stale"};
  ASSERT_TRUE(platform::folder_entries(platform::widen_utf8(dir.path()), names));
  // Sorted because the order of folder entries is not fixed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<wide_string>{u"caf\xDCE9", u"dangling", u"file", u"folder",
                                             u"link to folder", u"pipe"}));
  EXPECT_FALSE(platform::folder_entries(at("file"), names));
  // A failed listing leaves the vector empty, and not holding the last good listing.
  EXPECT_TRUE(names.empty());
  // The widened name has to narrow back to the raw byte to reach the file on disk.
  EXPECT_TRUE(platform::remove_file(at("caf\xE9")));
  EXPECT_FALSE(fs::exists(dir.file("caf\xE9")));
}

TEST_F(FileSystem, RemovesFilesAndLinksButNoFolder) {
  EXPECT_FALSE(platform::remove_file(at("folder")));
  // Removing a link to a folder takes away the link only, as the next two checks confirm.
  EXPECT_TRUE(platform::remove_file(at("link to folder")));
  EXPECT_TRUE(platform::remove_file(at("dangling")));
  EXPECT_FALSE(platform::remove_file(at("missing")));
  EXPECT_TRUE(fs::is_directory(dir.file("folder")));
  // symlink_status looks at the link itself, so a target that still exists does not count.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("link to folder"))));
}

// A temporary name already in use, even by a link to nowhere, is passed
// over, and what the link names is never created.
TEST_F(FileSystem, CopyNeverWritesThroughATakenTemporaryName) {
  // The first temporary name is taken by a link to a file that does not exist, and following it
  // would create that file.
  fs::create_symlink(dir.file("victim"), dir.file(".quillmere-copy-0"));
  std::ofstream(dir.file(".quillmere-copy-1")) << "someone else's";
  ASSERT_TRUE(platform::replace_with_copy(at("file"), at("copy")));
  EXPECT_FALSE(fs::exists(dir.file("victim")));
  // The second temporary name holds someone else's file, whose bytes must come through untouched.
  std::ifstream copy(dir.file("copy")), other(dir.file(".quillmere-copy-1"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "text");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "someone else's");
  EXPECT_FALSE(fs::exists(dir.file(".quillmere-copy-2")));
}

}  // namespace
