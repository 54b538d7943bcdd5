#include "platform/environment.h"

#include <cstdlib>

#include "platform/utf.h"

namespace platform {

// A null name is treated as unset rather than passed to getenv.
wide_string get_env(const char* name) {
  const char* value = name ? std::getenv(name) : nullptr;
  return value ? widen_utf8(value) : wide_string();
}

}  // namespace platform
