// Every allocation of an operation failing in turn, through a replaced
// operator new: the failure reaches the caller as std::bad_alloc (from the
// worker threads too), nothing allocated before it is leaked, and a dropped
// file that cannot be taken in leaves the picture shown before untouched.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/wmain.h"
#include "rgbtools/rgbtools.h"
#include "tests/app/controller.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"
#include "tests/support/guards.h"
#include "tests/support/test_images.h"

namespace {

// 0: allocations never fail; n > 0: the n-th allocation from now fails.
std::atomic<long> countdown{0};
// Blocks allocated through operator new and not yet deleted.
std::atomic<long> live{0};

void* allocate(std::size_t n, std::size_t alignment) {
  if (countdown.load() > 0 && countdown.fetch_sub(1) == 1) throw std::bad_alloc();
  const std::size_t size = (n + alignment - 1) / alignment * alignment;
  void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, size)
                                                  : std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  ++live;
  return p;
}

void release(void* p) {
  if (!p) return;
  --live;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n, 1); }
void* operator new[](std::size_t n) { return allocate(n, 1); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

// What happened when the n-th allocation of an operation failed.
struct Failure {
  bool threw;
  long leaked;
};

// Runs `op` with its first, second, ... allocation failing until it runs
// through without one; returns what each failing run did. `op` must release
// what it makes, and may not use the test framework.
template <class Op>
std::vector<Failure> fail_each_allocation(const Op& op) {
  std::vector<Failure> failures;
  for (long n = 1;; ++n) {
    const long before = live.load();
    countdown = n;
    bool threw = false;
    try {
      op();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool ran_through = countdown.load() > 0;
    countdown = 0;
    if (ran_through) return failures;
    failures.push_back({threw, live.load() - before});
  }
}

void expect_clean(const std::vector<Failure>& failures, const char* what) {
  ASSERT_FALSE(failures.empty()) << what;
  for (std::size_t i = 0; i < failures.size(); ++i) {
    EXPECT_TRUE(failures[i].threw) << what << ": allocation " << i + 1;
    EXPECT_EQ(failures[i].leaked, 0) << what << ": allocation " << i + 1;
  }
}

// Enlarging takes the widened path, whose scratch each worker thread
// allocates for itself.
TEST(AllocationFailure, RescaleOnTwoThreads) {
  const testing_support::ThreadCount threads(2);
  const imagecore::ImagePtr src(testing_support::make_noise(30, 8, 4, 3));
  const auto failures = fail_each_allocation(
      [&] { const imagecore::ImagePtr out(rgbtools::rescale(src.get(), 70, 9, 2)); });
  expect_clean(failures, "rescale");
  const auto blur_failures =
      fail_each_allocation([&] { const imagecore::ImagePtr out(rgbtools::blur(src.get(), 3)); });
  expect_clean(blur_failures, "blur");
}

TEST(AllocationFailure, BmpDecode) {
  auto bmp = BmpBuilder::info(5, 3, 24, 0, 54);
  bmp.zeros(16 * 3);
  const auto failures = fail_each_allocation([&] {
    Fl_RGB_Image* img = rgbtools::load_bmp(bmp.bytes.data(), unsigned(bmp.bytes.size()));
    rgbtools::discard_image(img);
  });
  expect_clean(failures, "load_bmp");
}

// Each allocation of a drop failing in turn (reading, decoding, the viewer's
// copy and its fit): the drop passes the file over, the earlier picture
// stays shown whole, and nothing is left behind. The earlier decoded
// picture is let go before the viewer copies the new one, so a failure
// from then on leaves none held.
TEST(AllocationFailure, DropKeepsThePreviousPicture) {
  testing_support::TempFolder dir;
  Bytes red(40 * 20 * 3);
  for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  testing_support::write_file(dir.file("red.png"), testing_support::encode_png(40, 20, 3, red));
  auto bmp = BmpBuilder::info(30, 10, 24, 0, 54);
  bmp.zeros(92 * 10);
  testing_support::write_file(dir.file("black.bmp"), bmp.bytes);

  WMain m(0, nullptr);
  const std::string red_path = dir.file("red.png");
  m.on_drop_files(m.viewer, red_path.c_str());
  const Fl_RGB_Image* before = m.current_image;
  const Fl_RGB_Image* before_copy = m.viewer->image_copy();
  const Fl_RGB_Image* before_display = m.viewer->display_copy();
  ASSERT_NE(before_display, nullptr);

  const std::string bmp_path = dir.file("black.bmp");
  struct Seen {
    bool kept, let_go;
  };
  std::vector<Seen> seen;
  seen.reserve(1000);
  const auto failures = fail_each_allocation([&] {
    const bool held = m.current_image != nullptr;
    m.on_drop_files(m.viewer, bmp_path.c_str());
    if (m.current_image && m.current_image != before) return;
    seen.push_back({m.viewer->image_copy() == before_copy &&
                        m.viewer->display_copy() == before_display &&
                        m.viewer->multiplier() == 22.0f,
                    held && !m.current_image});
  });
  ASSERT_FALSE(failures.empty());
  ASSERT_EQ(seen.size(), failures.size());
  int let_go = 0;
  for (std::size_t i = 0; i < failures.size(); ++i) {
    EXPECT_FALSE(failures[i].threw) << "allocation " << i + 1;
    if (seen[i].let_go)
      EXPECT_LT(failures[i].leaked, 0) << "allocation " << i + 1;
    else
      EXPECT_EQ(failures[i].leaked, 0) << "allocation " << i + 1;
    EXPECT_TRUE(seen[i].kept) << "allocation " << i + 1;
    let_go += seen[i].let_go;
  }
  // The viewer's copy fails after the earlier decoded picture went, once.
  EXPECT_EQ(let_go, 1);
  // The last run went through: the bitmap is shown.
  ASSERT_NE(m.current_image, before);
  EXPECT_EQ(m.viewer->image_copy()->w(), 30);
  EXPECT_EQ(testing_support::at(m.viewer->image_copy(), 29, 9, 0), 0);
  close_controller(m);
}

}  // namespace
