// The BMP decoder's limit on declared pixels, by default and as a caller
// sets it. What a refusal costs is seen by counting every byte allocated,
// with the toolkit's own limit on picture bytes left as it comes (none).

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <ostream>

#include "rgbtools/rgbtools.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/test_images.h"

namespace {

std::atomic<std::uint64_t> allocated{0};

void* allocate(std::size_t n) {
  allocated += n;
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void release(void* p) { std::free(p); }

}  // namespace

// Counting replaces operator new for the whole program, so this test is a
// program of its own. The array forms are replaced too: a sanitizer's own
// would not pass through these.
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

// A 60-byte RLE8 file of one black colour that ends at once: whatever size
// it declares, the decoder fills the whole picture from 60 bytes.
BmpBuilder rle8_file(std::uint32_t w, std::uint32_t h) {
  auto b = BmpBuilder::info(std::int32_t(w), std::int32_t(h), 8, 1, 58, 1);
  b.colour(0, 0, 0).raw({0, 1});
  return b;
}

struct LimitCase {
  const char* name;
  std::uint32_t w, h;
  std::optional<std::uint64_t> limit;  // none: the decoder's default
  bool decoded;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }

class PictureLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PictureLimit, RefusesAboveTheLimitBeforeAllocatingItsPixels) {
  const LimitCase& c = GetParam();
  const BmpBuilder file = rle8_file(c.w, c.h);
  ASSERT_EQ(file.bytes.size(), 60u);
  ASSERT_GE(Fl_RGB_Image::max_size(), std::uint64_t(c.w) * c.h * 3);
  const std::uint64_t before = allocated;
  const imagecore::ImagePtr image(c.limit ? rgbtools::load_bmp(file.bytes.data(), 60, *c.limit)
                                          : rgbtools::load_bmp(file.bytes.data(), 60));
  const std::uint64_t cost = allocated - before;
  if (c.decoded) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->w(), int(c.w));
    EXPECT_EQ(image->h(), int(c.h));
    // The count sees the pixel array, so a refusal's small count means it.
    EXPECT_GE(cost, std::uint64_t(c.w) * c.h * 3);
  } else {
    EXPECT_FALSE(image);
    EXPECT_LT(cost, std::uint64_t(1) << 20);
  }
}

INSTANTIATE_TEST_SUITE_P(DeclaredSizes, PictureLimit,
                         ::testing::Values(
                             // 37837 x 37837 would take 4.3 GB.
                             LimitCase{"SixtyByteBombByDefault", 37837, 37837, std::nullopt, false},
                             LimitCase{"OneAboveTheDefault", rgbtools::default_max_pixels + 1, 1,
                                       std::nullopt, false},
                             LimitCase{"SmallPictureByDefault", 1000, 1000, std::nullopt, true},
                             LimitCase{"AtTheCallersLimit", 3, 2, 6, true},
                             LimitCase{"OneAboveTheCallersLimit", 3, 2, 5, false},
                             LimitCase{"NoLimit", 3, 2, rgbtools::no_pixel_limit, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
