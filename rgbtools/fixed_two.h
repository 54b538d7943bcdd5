#pragma once
// Numbers written as printf's "%.2f" writes them, without printf's cost per
// call: the polygon fill's trace writes hundreds of thousands of them.

#include <cstddef>

namespace rgbtools {

// The most a call to format_fixed_two writes (the largest double has 309
// integer digits), with a decimal point of up to `point_room` bytes.
constexpr std::size_t fixed_two_room = 320;
constexpr std::size_t point_room = 8;

// Writes `value` to `out` (fixed_two_room bytes or more) as "%.2f" does in the
// default rounding mode: the exact binary value rounded to two decimals, a tie
// to the even last digit, a minus sign for every negative value (-0.0 and
// values that round to 0 too), and `point` (at most point_room bytes) as the
// decimal point. Returns the number of bytes written; no terminating zero.
std::size_t format_fixed_two(double value, const char* point, std::size_t point_length, char* out);

}  // namespace rgbtools
