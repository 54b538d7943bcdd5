/*
 * Checks the start-up helpers one by one: splitting the program's path into the global
 * `program_folder` and `program_file_name`, collecting the command-line arguments, and choosing
 * the UI locale and font from the environment. It also checks the toolkit settings that
 * `setup_toolkit` makes from that choice. `EnvVar` guards set or unset a variable only for their
 * scope, so each case sees just the environment it names. The toolkit test calls
 * `choose_locale_and_font` before `setup_toolkit`, because the font it checks comes from that
 * choice.
 */
#include "app/startup.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/guards.h"

namespace {

using testing_support::EnvVar;

// Frees both recorded strings and nulls them, so the next case and later tests start with no path
// recorded.
void forget_program_path() {
  std::free(program_folder);
  std::free(program_file_name);
  program_folder = program_file_name = nullptr;
}

TEST(RecordProgramPath, SplitsAtTheLastBackslashOnly) {
  struct {
    const char* path;
    const char* folder;
    const char* file;
  } cases[] = {
      {"C:\\Tools\\view.exe", "C:\\Tools\\", "view.exe"},
      {"view.exe", "", "view.exe"},
      {"C:/Tools/view.exe", "", "C:/Tools/view.exe"},
      {"C:\\Tools\\", "C:\\Tools\\", ""},
  };
  // The path splits after its last backslash: "C:\\Tools\\view.exe" gives folder "C:\\Tools\\" and
  // file "view.exe". Forward slashes do not split, so "C:/Tools/view.exe" is all file name with an
  // empty folder.
  for (const auto& c : cases) {
    record_program_path(c.path);
    EXPECT_STREQ(program_folder, c.folder) << c.path;
    EXPECT_STREQ(program_file_name, c.file) << c.path;
    forget_program_path();
  }
}

TEST(RecordProgramPath, EmptyOrMissingRecordsNothing) {
  record_program_path("");
  EXPECT_EQ(program_folder, nullptr);
  EXPECT_EQ(program_file_name, nullptr);
  record_program_path(nullptr);
  EXPECT_EQ(program_folder, nullptr);
}

TEST(FilesNamed, EveryArgumentAfterTheProgramPathAsItStands) {
  char program[] = "quillmere", first[] = "--help", second[] = "file:///a%20b.png", third[] = "";
  char* argv[] = {program, first, second, third, nullptr};
  EXPECT_EQ(files_named(4, argv), (std::vector<std::string>{"--help", "file:///a%20b.png", ""}));
  // An argc of 1 or 0, or a null argv, yields no names.
  EXPECT_TRUE(files_named(1, argv).empty());
  EXPECT_TRUE(files_named(0, argv).empty());
  EXPECT_TRUE(files_named(3, nullptr).empty());
}

TEST(ChooseLocaleAndFont, FollowsTheUsersLanguage) {
  struct {
    const char* lc_all;
    const char* lang;
    const char* locale;
    const char* font;
  } cases[] = {
      {"", "ja_JP.UTF-8", "Japanese_Japan.932", "Meiryo"},
      {"", "zh_TW.UTF-8", "Chinese_China.936", "Microsoft YaHei"},
      {"", "ko_KR.UTF-8", "Korean_Korea.949", "Malgun Gothic"},
      {"", "de_DE.UTF-8", "C", "Tahoma"},
      {"ja_JP.UTF-8", "de_DE.UTF-8", "Japanese_Japan.932", "Meiryo"},
      {"", "", "C", "Tahoma"},
  };
  // LC_MESSAGES stays unset for the whole loop, so only LC_ALL and LANG decide. A non-empty LC_ALL
  // wins over LANG: the fifth case, ja_JP over de_DE, gives Meiryo.
  const EnvVar lc_messages("LC_MESSAGES", std::nullopt);
  for (const auto& c : cases) {
    const EnvVar lc_all("LC_ALL", c.lc_all);
    const EnvVar lang("LANG", c.lang);
    choose_locale_and_font();
    EXPECT_STREQ(ui_locale_name, c.locale) << c.lang;
    EXPECT_STREQ(ui_font_family, c.font) << c.lang;
    // The C library does not know the Windows names: "C" stays in force.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C") << c.lang;
  }
}

TEST(SetupToolkit, FontClassTooltipsAndFlatBoxes) {
  const EnvVar lc_all("LC_ALL", std::nullopt);
  const EnvVar lc_messages("LC_MESSAGES", std::nullopt);
  const EnvVar lang("LANG", "ja_JP.UTF-8");
  choose_locale_and_font();
  setup_toolkit();
  EXPECT_STREQ(Fl::get_font(FL_FREE_FONT), "Meiryo");
  EXPECT_STREQ(Fl_Window::default_xclass(), "quillmere");
  EXPECT_EQ(Fl_Tooltip::color(), 0x38383800u);
  EXPECT_EQ(Fl_Tooltip::textcolor(), FL_WHITE);
  EXPECT_EQ(Fl_Tooltip::size(), 11);
  EXPECT_EQ(Fl_Tooltip::font(), FL_FREE_FONT);
  // The up box keeps 3 pixels on each side, so its total width inset is 6.
  EXPECT_EQ(Fl::box_dx(FL_UP_BOX), 3);
  EXPECT_EQ(Fl::box_dw(FL_UP_BOX), 6);
}

}  // namespace
