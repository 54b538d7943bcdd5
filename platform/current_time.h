#pragma once
// The clock the program reads, as the 32-bit millisecond counter it was
// designed around.

#include <cstdint>

namespace platform {

// Wall-clock milliseconds, wrapping every 2^32 ms like a 32-bit counter.
std::int64_t current_time_ms();

}  // namespace platform
