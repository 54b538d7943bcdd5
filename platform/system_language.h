#pragma once

namespace platform {

// Primary language codes, as the low byte of a language identifier.
constexpr int language_chinese = 0x04;
constexpr int language_japanese = 0x11;
constexpr int language_korean = 0x12;
constexpr int language_other = 0x00;

// The user's primary language from the POSIX locale settings: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
int primary_language();

// The same rule applied to a locale name such as "ja_JP.UTF-8".
int language_of_locale(const char* locale_name);

}  // namespace platform
