#include "platform/current_time.h"

#include <sys/time.h>

namespace platform {

std::int64_t current_time_ms() {
  timeval now{};
  gettimeofday(&now, nullptr);
  // Seconds * 1000 + microseconds / 1000 in 32 bits, wrapping like the
  // counter it stands for; unsigned arithmetic makes the wrap well defined.
  const std::uint32_t ms = static_cast<std::uint32_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint32_t>(now.tv_usec / 1000);
  return static_cast<std::int32_t>(ms);
}

}  // namespace platform
