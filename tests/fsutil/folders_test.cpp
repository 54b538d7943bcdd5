// Folder helpers on real folders under a temporary folder.

#include "fsutil/folders.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
using fsutil::wide_list;
using platform::wide_string;

// The unnamed stream is flushed and closed at the end of this statement, so the file is whole
// before the test lists, copies or deletes it. Binary mode keeps the text byte for byte.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads to the end of the stream. A file that cannot be opened gives an empty string, because the
// stream fails at once.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes the list by value and sorts that copy, because the tests check which names list_folder
// finds and not the order it finds them in.
wide_list sorted(wide_list list) {
  std::sort(list.begin(), list.end());
  return list;
}

// The names in a folder, as the system has them.
std::vector<std::string> entries(const std::string& folder) {
  // Names are kept exactly as the system stores them, so a backslash or a byte that is not UTF-8
  // stays as it is. Sorting removes any dependence on directory order.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a fresh temporary folder holding a.png, b.txt and s/c.png. at() gives paths in
// the backslash-separated wide form that the fsutil helpers take.
class Folders : public ::testing::Test {
 protected:
  // The listing example: a.png, b.txt and s holding c.png.
  void SetUp() override {
    write_text(dir.file("a.png"), "a");
    write_text(dir.file("b.txt"), "b");
    fs::create_directory(dir.file("s"));
    write_text(dir.file("s/c.png"), "c");
  }

  // A path below the temporary folder in the form these helpers take.
  wide_string at(const wide_string& relative = u"") const {
    const wide_string base = platform::widen_utf8(dir.path());
    // Components are joined with a backslash because the helpers take that separator. The empty
    // default stands for the temporary folder itself.
    return relative.empty() ? base : base + u"\\" + relative;
  }

  testing_support::TempFolder dir;
};

// One list_folder call and the names it must give. A null filter means every file, and names are
// relative to the listed folder, with a backslash between components.
struct ListCase {
  const char* name;
  const char16_t* filter;
  bool recursive;
  wide_list names;
};

// Lets a failed EXPECT print the case name instead of the raw struct.
std::ostream& operator<<(std::ostream& out, const ListCase& c) { return out << c.name; }

TEST_F(Folders, ListsTheExampleInBothModes) {
  const ListCase cases[] = {
      {"flat, .png", u".png", false, {u"a.png"}},
      {"recursive, .png", u".png", true, {u"a.png", u"s\\c.png"}},
      {"flat, all", nullptr, false, {u"a.png", u"b.txt"}},
      {"recursive, all", nullptr, true, {u"a.png", u"b.txt", u"s\\c.png"}},
      // Flat listing matches anywhere in the name, recursive the extension.
      {"flat, png", u"png", false, {u"a.png"}},
      {"flat, b", u"b", false, {u"b.txt"}},
      {"recursive, png", u"png", true, {}},
      {"flat, .PNG", u".PNG", false, {}},
  };
  for (const ListCase& c : cases) {
    wide_list list;
    // The list starts empty here, so the returned total equals the number of names expected.
    EXPECT_EQ(fsutil::list_folder(at().c_str(), list, c.filter, c.recursive), c.names.size()) << c;
    EXPECT_EQ(sorted(list), c.names) << c;
  }
}

TEST_F(Folders, ListingAppendsAndReportsTheTotal) {
  wide_list list = {u"kept", u"also kept"};
  // Two kept entries plus the three found make 5. The return is the list's size after appending,
  // not the number added, and the earlier entries stay in place.
  EXPECT_EQ(fsutil::list_folder(at().c_str(), list, nullptr, true), 5u);
  EXPECT_EQ(list[0], u"kept");
  EXPECT_EQ(list[1], u"also kept");
  EXPECT_EQ(sorted(wide_list(list.begin() + 2, list.end())),
            (wide_list{u"a.png", u"b.txt", u"s\\c.png"}));
  // A missing folder and a path that is a file add nothing but still report the unchanged size 5.
  // A null folder reports 0 and also leaves the list alone.
  EXPECT_EQ(fsutil::list_folder(at(u"missing").c_str(), list, nullptr, false), 5u);
  EXPECT_EQ(fsutil::list_folder(at(u"a.png").c_str(), list, nullptr, true), 5u);
  EXPECT_EQ(fsutil::list_folder(nullptr, list, nullptr, false), 0u);
  EXPECT_EQ(list.size(), 5u);
}

// Deep folders, links and names the helpers cannot address.
TEST_F(Folders, RecursiveListingNeverFollowsLinksToFolders) {
  fs::create_directories(dir.file("s/t"));
  write_text(dir.file("s/t/d.png"), "d");
  // s/up points back at the top folder, so following it would loop without end. The expected list
  // shows it is never entered.
  fs::create_directory_symlink("..", dir.file("s/up"));  // a loop
  fs::create_directory_symlink(dir.path(), dir.file("top"));
  // Links to files, including one whose target does not exist, are listed like ordinary files.
  fs::create_symlink("a.png", dir.file("link.png"));
  fs::create_symlink("nowhere.png", dir.file("dangling.png"));
  // Only one "s\c.png" is expected, so this file, whose own name holds a backslash, and the real
  // s/c.png do not both appear.
  write_text(dir.file("s\\c.png"), "a name that reads as a path");
  // The lone byte 0xE9 is not valid UTF-8. The expectation below shows it listed as the single
  // unit 0xDCE9.
  write_text(dir.file("caf\xE9.png"), "e");

  wide_list list;
  fsutil::list_folder(at().c_str(), list, u".png", true);
  EXPECT_EQ(sorted(list), (wide_list{u"a.png", u"caf\xDCE9.png", u"dangling.png", u"link.png",
                                     u"s\\c.png", u"s\\t\\d.png"}));
  list.clear();
  // A flat listing keeps file links and dangling links but lists no folders or links to folders,
  // so s, s/up and top are all absent.
  fsutil::list_folder(at().c_str(), list, nullptr, false);
  EXPECT_EQ(sorted(list),
            (wide_list{u"a.png", u"b.txt", u"caf\xDCE9.png", u"dangling.png", u"link.png"}));
}

TEST_F(Folders, DeletesOnlyTopLevelFilesAndLinks) {
  // This link is named like a .png file, so deleting removes the link itself while its target
  // s/c.png must stay.
  fs::create_symlink(dir.file("s/c.png"), dir.file("to c.png"));
  fs::create_directory_symlink(dir.file("s"), dir.file("to s"));
  write_text(dir.file("s\\c.png"), "a name that reads as a path");
  write_text(dir.file("caf\xE9.png"), "e");

  // Removes a.png, the non-UTF-8 name and the link "to c.png". The backslash-named file and the
  // folder link "to s" remain, and the call still reports success.
  EXPECT_TRUE(fsutil::delete_folder_files(at().c_str(), u".png"));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"b.txt", "s", "s\\c.png", "to s"}));
  EXPECT_EQ(entries(dir.file("s")), std::vector<std::string>{"c.png"});

  // A null filter removes every remaining top-level file, here b.txt. Folders, the folder link and
  // the backslash-named file are still left.
  EXPECT_TRUE(fsutil::delete_folder_files(at().c_str(), nullptr));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"s", "s\\c.png", "to s"}));
  EXPECT_EQ(entries(dir.file("s")), std::vector<std::string>{"c.png"});
  EXPECT_FALSE(fsutil::delete_folder_files(nullptr, nullptr));
}

TEST_F(Folders, EmptyListingWritesNothingMarker) {
  // One array serves as both kinds of input: a leading dot marks a filter that matches nothing,
  // and otherwise it is a folder name that does not exist.
  for (const char16_t* folder : {u".jpg", u"missing"}) {
    const bool jpg = folder[0] == u'.';
    testing::internal::CaptureStdout();
    const bool done = jpg ? fsutil::delete_folder_files(at().c_str(), folder)
                          : fsutil::delete_folder_files(at(folder).c_str(), nullptr);
    // Both cases print exactly "(nothing)" with no newline and count as success.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(nothing)");
    EXPECT_TRUE(done);
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.png", "b.txt", "s"}));
}

TEST_F(Folders, EntriesThatAreNotFilesStayAndFailTheDeletion) {
  // A named pipe is neither a file nor a folder. It is left in place and makes the call return
  // false, though a.png and b.txt are still deleted.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(fsutil::delete_folder_files(at().c_str(), nullptr));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"pipe", "s"}));
}

// Joined paths far beyond 512 units are built whole.
TEST_F(Folders, DeletesInFoldersWithLongPaths) {
  // Two 200-character components are added below the temporary folder's own path.
  const std::string deep = dir.file(std::string(200, 'd') + "/" + std::string(200, 'e'));
  fs::create_directories(deep);
  const std::string name(200, 'f');
  write_text(deep + "/" + name, "f");
  write_text(deep + "/keep.txt", "k");
  const wide_string folder = platform::widen_utf8(deep);
  // Guarantees the joined path really exceeds 512 units, so the test covers long joins whatever
  // the temporary path is.
  ASSERT_GT(folder.size() + 1 + name.size(), 512u);
  // "fff" matches inside the long name, so only keep.txt survives.
  EXPECT_TRUE(fsutil::delete_folder_files(folder.c_str(), u"fff"));
  EXPECT_EQ(entries(deep), std::vector<std::string>{"keep.txt"});
}

TEST_F(Folders, FolderExistsAndMakeFolder) {
  EXPECT_TRUE(fsutil::folder_exists(at().c_str()));
  EXPECT_TRUE(fsutil::folder_exists(at(u"s").c_str()));
  EXPECT_FALSE(fsutil::folder_exists(at(u"a.png").c_str()));
  EXPECT_FALSE(fsutil::folder_exists(at(u"missing").c_str()));
  EXPECT_FALSE(fsutil::folder_exists(nullptr));

  EXPECT_TRUE(fsutil::make_folder(at(u"new").c_str()));
  EXPECT_TRUE(fs::is_directory(dir.file("new")));
  EXPECT_TRUE(fsutil::make_folder(at(u"s\\inner").c_str()));
  EXPECT_TRUE(fs::is_directory(dir.file("s/inner")));
  // make_folder fails on a folder that already exists and on a path that is a file. It also
  // creates no missing parents, which is why "no parent" must still be absent afterwards.
  EXPECT_FALSE(fsutil::make_folder(at(u"new").c_str()));
  EXPECT_FALSE(fsutil::make_folder(at(u"a.png").c_str()));
  EXPECT_FALSE(fsutil::make_folder(at(u"no parent\\child").c_str()));
  EXPECT_FALSE(fs::exists(dir.file("no parent")));
  EXPECT_FALSE(fsutil::make_folder(nullptr));
}

TEST_F(Folders, CopyFileReplacesTheTarget) {
  // The target is longer than the source, so reading back exactly "c" shows it was replaced whole
  // and not overwritten in place.
  write_text(dir.file("old.txt"), "an older and longer text");
  EXPECT_TRUE(fsutil::copy_file(at(u"s\\c.png").c_str(), at(u"old.txt").c_str()));
  EXPECT_EQ(read_text(dir.file("old.txt")), "c");
  EXPECT_TRUE(fsutil::copy_file(at(u"a.png").c_str(), at(u"s\\new.png").c_str()));
  EXPECT_EQ(read_text(dir.file("s/new.png")), "a");

  // None of these failing calls may touch the existing target or leave any new entry behind, as
  // the checks that follow confirm.
  EXPECT_FALSE(fsutil::copy_file(at(u"missing").c_str(), at(u"old.txt").c_str()));
  EXPECT_FALSE(fsutil::copy_file(at(u"s").c_str(), at(u"old.txt").c_str()));
  EXPECT_FALSE(fsutil::copy_file(at(u"a.png").c_str(), at(u"s").c_str()));  // a folder
  EXPECT_FALSE(fsutil::copy_file(at(u"a.png").c_str(), nullptr));
  EXPECT_FALSE(fsutil::copy_file(nullptr, at(u"old.txt").c_str()));
  EXPECT_EQ(read_text(dir.file("old.txt")), "c");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.png", "b.txt", "old.txt", "s"}));
  EXPECT_EQ(entries(dir.file("s")), (std::vector<std::string>{"c.png", "new.png"}));
}

// A copy that cannot be finished (here the file size limit stops it part
// way, in a child process) leaves the old target whole and no temporary.
TEST_F(Folders, FailedCopyLeavesTheOldTarget) {
  write_text(dir.file("big"), std::string(64 * 1024, 'x'));
  write_text(dir.file("target"), "old");
  const wide_string from = at(u"big"), to = at(u"target");
  // Forking keeps the file size limit and the ignored signal in the child, so the test process
  // itself runs with normal limits.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // child, so copy_file sees the failure and returns.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Exit status 0 means copy_file reported failure, which is the expected outcome. _exit skips
    // the parent's exit handlers and test teardown in the child.
    _exit(fsutil::copy_file(from.c_str(), to.c_str()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The 64 KiB copy stops at the 4096-byte limit, yet the target still reads "old" and no
  // temporary file is among the entries.
  EXPECT_EQ(read_text(dir.file("target")), "old");
  EXPECT_EQ(entries(dir.path()),
            (std::vector<std::string>{"a.png", "b.txt", "big", "s", "target"}));
}

}  // namespace
