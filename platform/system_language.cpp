/*
 * Reads the locale environment and maps it to a primary language code by the first two letters of
 * the locale name alone, so "zh_TW.UTF-8" and "zh" both give Chinese.
 */
#include "platform/system_language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

int language_of_locale(const char* name) {
  if (!name) return language_other;
  if (std::strncmp(name, "zh", 2) == 0) return language_chinese;
  if (std::strncmp(name, "ja", 2) == 0) return language_japanese;
  if (std::strncmp(name, "ko", 2) == 0) return language_korean;
  return language_other;
}

int primary_language() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty value passes on to the next variable.
    if (value && *value) return language_of_locale(value);
  }
  return language_other;
}

}  // namespace platform
