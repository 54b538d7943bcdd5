#pragma once
// The numbers by which the toolkit and the viewer choose a resampling
// filter, and the one place that turns a number into a filter.

#include <memory>

class GenericFilter;

namespace filter_number {
constexpr unsigned box = 0;
constexpr unsigned bilinear = 1;
constexpr unsigned bicubic = 2;
constexpr unsigned lanczos3 = 3;
constexpr unsigned bspline = 4;
constexpr unsigned count = 5;
}  // namespace filter_number

// A new filter of that number, or null for a number of count or more.
std::unique_ptr<GenericFilter> make_filter(unsigned number);
