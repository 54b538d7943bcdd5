#include <gtest/gtest.h>

#include <optional>

#include "platform/environment.h"
#include "platform/system_language.h"
#include "platform/utf.h"
#include "tests/support/guards.h"

namespace {

using testing_support::EnvVar;

TEST(Utf, RoundTripsEveryPlane) {
  const std::string text = "a \xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";  // a é 日本 😀
  const platform::wide_string wide = platform::widen_utf8(text);
  EXPECT_EQ(wide, u"a \u00E9 \u65E5\u672C \U0001F600");
  EXPECT_EQ(platform::narrow_to_utf8(wide), text);
}

TEST(Utf, BrokenInputBecomesReplacementCharacters) {
  struct {
    std::string utf8;
    platform::wide_string wide;
  } cases[] = {
      {"\xFF"
       "a",
       u"\uFFFDa"},
      {"\xC3", u"\uFFFD"},  // cut short at the end
      {"\xE6\x97"
       "a",
       u"\uFFFDa"},                     // cut short before another character
      {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong
      {"\xED\xA0\x80", u"\uFFFD"},      // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(platform::widen_utf8(c.utf8), c.wide) << c.utf8;
  EXPECT_EQ(platform::narrow_to_utf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(platform::widen_utf8(nullptr, 5), u"");
  EXPECT_EQ(platform::widen_utf8("ab\0cd", 5), u"ab");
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

}  // namespace
