#pragma once

#include "platform/wide_string.h"

namespace platform {

// The variable's value, read as UTF-8; an unset variable gives "".
wide_string get_env(const char* name);

}  // namespace platform
