#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/current_time.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/system_language.h"
#include "platform/utf.h"
#include "tests/support/encoders.h"
#include "tests/support/guards.h"

namespace {

using testing_support::EnvVar;

TEST(Utf, RoundTripsEveryPlane) {
  const std::string text = "a \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";  // a é 日本 😀
  const platform::wide_string wide = platform::widen_utf8(text);
  EXPECT_EQ(wide, u"a \u00E9 \u65E5\u672C \U0001F600");
  EXPECT_EQ(platform::narrow_to_utf8(wide), text);
}

TEST(Utf, BytesOutsideValidSequencesBecomeLoneSurrogates) {
  struct {
    std::string utf8;
    platform::wide_string wide;
  } cases[] = {
      {"caf\xE9.png", u"caf\xDCE9.png"},  // Latin-1
      {"\xFF"
       "a",
       u"\xDCFF"
       u"a"},
      {"\xC3", u"\xDCC3"},  // cut short at the end
      {"\xE6\x97"
       "a",
       u"\xDCE6\xDC97"
       u"a"},                                             // cut short before another character
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong
      {"\xE0\x80\x80", u"\xDCE0\xDC80\xDC80"},            // overlong, valid lead byte
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // a surrogate
      {"\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},            // the surrogate U+DCE9 itself
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // beyond U+10FFFF
      {"\x80\xC3\xA9\x80", u"\xDC80\u00E9\xDC80"},        // valid text between
      {"\xF0\x9F\x98\x80\xE9", u"\U0001F600\xDCE9"},      // an escape after a pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::widen_utf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(platform::narrow_to_utf8(c.wide), c.utf8) << c.utf8;
  }
  EXPECT_EQ(platform::widen_utf8(nullptr, 5), u"");
  EXPECT_EQ(platform::widen_utf8("ab\0cd", 5), u"ab");
}

TEST(Utf, OtherLoneSurrogatesNarrowToReplacementCharacters) {
  struct {
    platform::wide_string wide;
    std::string utf8;
  } cases[] = {
      {u"x\xD800y", "x\xEF\xBF\xBDy"},                // a high surrogate without its pair
      {u"\xD83D", "\xEF\xBF\xBD"},                    // cut short at the end
      {u"\xDC00\xDC7F", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // would carry bytes that are always valid
      {u"\xDD00\xDFFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond the escape range
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},          // a pair stays a pair
  };
  for (const auto& c : cases) EXPECT_EQ(platform::narrow_to_utf8(c.wide), c.utf8);
}

// Every string of one or two bytes, and many longer ones, come back byte for
// byte; valid UTF-8 among them widens to the characters it encodes.
TEST(Utf, EveryByteStringRoundTrips) {
  std::string text;
  for (int a = 1; a < 256; ++a) {
    text.assign(1, char(a));
    ASSERT_EQ(platform::narrow_to_utf8(platform::widen_utf8(text)), text) << a;
    for (int b = 1; b < 256; ++b) {
      text.assign({char(a), char(b)});
      ASSERT_EQ(platform::narrow_to_utf8(platform::widen_utf8(text)), text) << a << " " << b;
    }
  }
  std::uint32_t s = 12345;
  for (int n = 0; n < 20000; ++n) {
    text.resize(1 + n % 9);
    for (char& c : text) {
      s = s * 1664525u + 1013904223u;
      // Mostly bytes that start or continue sequences, so that valid and
      // broken ones mix.
      c = char(std::max(1u, (s >> 24) % 4 == 0 ? (s >> 16) & 0x7F : 0x80 | ((s >> 16) & 0x7F)));
    }
    ASSERT_EQ(platform::narrow_to_utf8(platform::widen_utf8(text)), text);
  }
}

TEST(Files, OpensANameThatIsNotUtf8) {
  testing_support::TempFolder dir;
  const std::string name = dir.file("caf\xE9.png");
  testing_support::write_file(name, {1, 2, 3});
  const platform::wide_string wide = platform::widen_utf8(name);
  EXPECT_EQ(wide.substr(wide.size() - 8), u"caf\xDCE9.png");
  EXPECT_EQ(platform::narrow_to_utf8(wide), name);
  std::FILE* f = platform::open_for_reading(wide);
  ASSERT_NE(f, nullptr);
  unsigned char bytes[4] = {};
  EXPECT_EQ(std::fread(bytes, 1, 4, f), 3u);
  EXPECT_EQ(bytes[2], 3);
  std::fclose(f);
  // The same name with U+FFFD in place of the byte names no file.
  EXPECT_EQ(platform::open_for_reading(platform::widen_utf8(dir.file("caf\xEF\xBF\xBD.png"))),
            nullptr);
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool write_text(std::FILE* f) { return std::fputs("new text", f) >= 0; }

// Whatever happens to a write, the path names either the old file or the
// whole new one, and no temporary is left behind.
TEST(Files, WritesAWholeFileOrNone) {
  testing_support::TempFolder dir;
  const std::string path = dir.file("caf\xE9.txt");
  const platform::wide_string wide = platform::widen_utf8(path);
  testing_support::write_file(path, {'o', 'l', 'd'});
  const auto half_then_fail = [](std::FILE* f) { return std::fputs("half", f) < 0; };
  EXPECT_FALSE(platform::write_whole_file(wide, half_then_fail));
  EXPECT_EQ(contents(path), "old");
  const auto half_then_throw = [](std::FILE* f) -> bool {
    std::fputs("half", f);
    throw std::runtime_error("encoder failed");
  };
  EXPECT_THROW(platform::write_whole_file(wide, half_then_throw), std::runtime_error);
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"caf\xE9.txt"});

  // A temporary name in use, even by a link to nowhere, is passed over.
  std::filesystem::create_symlink(dir.file("victim"), dir.file(".quillmere-save-0"));
  ASSERT_TRUE(platform::write_whole_file(wide, write_text));
  EXPECT_EQ(contents(path), "new text");
  EXPECT_FALSE(std::filesystem::exists(dir.file("victim")));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".quillmere-save-0", "caf\xE9.txt"}));

  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

  for (const platform::wide_string& nothing :
       {platform::wide_string(), wide + platform::wide_string(1, u'\0'),
        platform::widen_utf8(dir.file("missing/file")), platform::widen_utf8(dir.path())})
    EXPECT_FALSE(platform::write_whole_file(nothing, write_text));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".quillmere-save-0", "caf\xE9.txt"}));
}

TEST(Files, APathWithAZeroByteWidensToNoName) {
  EXPECT_EQ(platform::widen_path("a/caf\xE9"), u"a/caf\xDCE9");
  EXPECT_EQ(platform::widen_path(std::string("a\0b", 3)), platform::wide_string(1, u'\0'));
  EXPECT_EQ(platform::widen_path(""), u"");
}

TEST(Environment, UnsetIsEmpty) {
  const EnvVar unset("QUILLMERE_TEST_UNSET", std::nullopt);
  EXPECT_TRUE(platform::get_env("QUILLMERE_TEST_UNSET").empty());
  const EnvVar set("QUILLMERE_TEST_SET", "/home/\xC3\xA9");
  EXPECT_EQ(platform::get_env("QUILLMERE_TEST_SET"), u"/home/\u00E9");
}

TEST(SystemLanguage, PrimaryLanguageFromTheLocaleName) {
  EXPECT_EQ(platform::language_of_locale("zh_CN.UTF-8"), platform::language_chinese);
  EXPECT_EQ(platform::language_of_locale("zh_TW"), platform::language_chinese);
  EXPECT_EQ(platform::language_of_locale("ja_JP.eucJP"), platform::language_japanese);
  EXPECT_EQ(platform::language_of_locale("ko"), platform::language_korean);
  EXPECT_EQ(platform::language_of_locale("de_DE.UTF-8"), platform::language_other);
  EXPECT_EQ(platform::language_of_locale("C"), platform::language_other);
  EXPECT_EQ(platform::language_of_locale(nullptr), platform::language_other);
}

TEST(SystemLanguage, FirstSetVariableDecides) {
  struct {
    const char *lc_all, *lc_messages, *lang;
    int language;
  } cases[] = {
      {"", "ko_KR.UTF-8", "ja_JP.UTF-8", platform::language_korean},
      {"", nullptr, "ja_JP.UTF-8", platform::language_japanese},
      {"zh_CN", nullptr, "ja_JP.UTF-8", platform::language_chinese},
      {nullptr, nullptr, nullptr, platform::language_other},
  };
  const auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
  for (const auto& c : cases) {
    const EnvVar lc_all("LC_ALL", value(c.lc_all));
    const EnvVar lc_messages("LC_MESSAGES", value(c.lc_messages));
    const EnvVar lang("LANG", value(c.lang));
    EXPECT_EQ(platform::primary_language(), c.language)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(CurrentTime, FollowsTheClockInMilliseconds) {
  const std::int64_t a = platform::current_time_ms();
  const std::int64_t b = platform::current_time_ms();
  EXPECT_GE(a, INT32_MIN);
  EXPECT_LE(a, INT32_MAX);
  EXPECT_LT((b - a + (std::int64_t(1) << 32)) % (std::int64_t(1) << 32), 1000);
}

// Every byte of a new pixel array holds what is written to it, and making
// one, with its pages advised, made present or made huge, changes nothing in
// the blocks around it; freeing them all finds the allocator's records whole.
TEST(PixelArray, HoldsItsBytesAndLeavesItsNeighboursAlone) {
  constexpr std::size_t mib = std::size_t(1) << 20;
  const std::size_t sizes[] = {0,           1,       4095,        4096,         4097,
                               4 * mib - 1, 4 * mib, 4 * mib + 1, 6 * mib - 64, 72000000};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::vector<std::vector<unsigned char>> before, after;
    for (int k = 0; k < 4; ++k) before.emplace_back(1000 * (k + 1), static_cast<unsigned char>(k));
    unsigned char* const array = platform::new_pixel_array(size);
    for (int k = 0; k < 4; ++k)
      after.emplace_back(1000 * (k + 1), static_cast<unsigned char>(k + 9));
    for (std::size_t i = 0; i < size; ++i) array[i] = static_cast<unsigned char>(i * 7 + i / 4096);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < size; ++i)
      wrong += array[i] != static_cast<unsigned char>(i * 7 + i / 4096);
    EXPECT_EQ(wrong, 0u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(before[k],
                std::vector<unsigned char>(1000 * (k + 1), static_cast<unsigned char>(k)));
      EXPECT_EQ(after[k],
                std::vector<unsigned char>(1000 * (k + 1), static_cast<unsigned char>(k + 9)));
    }
    delete[] array;
  }
}

}  // namespace
