#pragma once

#include <cstdint>

// Wall-clock milliseconds, wrapping every 2^32 ms like a 32-bit counter.
std::int64_t current_time_ms();
