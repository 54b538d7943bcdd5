// Every allocation of an operation failing in turn, through a replaced
// operator new: the failure reaches the caller as std::bad_alloc (from the
// worker threads too), nothing allocated before it is leaked, and a dropped
// file that cannot be taken in leaves the picture shown before untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/wmain.h"
#include "imageio/image_files.h"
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

// Opening and saving report running out of memory as a status, whichever
// allocation fails, leak nothing and leave no file behind. PNG files are
// opened through the toolkit's own decoder, which these guarantees do not
// reach: it loses memory when registering the picture in its cache fails.
TEST(AllocationFailure, OpenAndSaveReportIt) {
  testing_support::TempFolder dir;
  const Bytes jpeg = testing_support::encode_jpeg(40, 20, 3, Bytes(40 * 20 * 3, 7));
  const Bytes bmp = BmpBuilder::info(5, 3, 24, 0, 54).zeros(16 * 3).bytes;
  const std::string in_jpeg = dir.file("in.jpg"), in_bmp = dir.file("in.bmp"),
                    out_png = dir.file("out.png"), out_jpeg = dir.file("out.jpg");
  testing_support::write_file(in_jpeg, jpeg);
  testing_support::write_file(in_bmp, bmp);
  const imagecore::ImagePtr image(testing_support::make_noise(40, 20, 4, 1));
  std::vector<int> statuses;
  statuses.reserve(1000);
  // The status of each run: all but the last had one allocation fail.
  const auto expect_statuses = [&](const auto& op, int failed, int done, const char* what) {
    statuses.clear();
    const auto failures = fail_each_allocation([&] {
      statuses.push_back(-1);  // stays when op throws
      statuses.back() = int(op());
    });
    ASSERT_FALSE(failures.empty()) << what;
    ASSERT_EQ(statuses.size(), failures.size() + 1) << what;
    for (std::size_t i = 0; i < failures.size(); ++i) {
      EXPECT_FALSE(failures[i].threw) << what << ": allocation " << i + 1;
      EXPECT_EQ(failures[i].leaked, 0) << what << ": allocation " << i + 1;
      EXPECT_EQ(statuses[i], failed) << what << ": allocation " << i + 1;
    }
    EXPECT_EQ(statuses.back(), done) << what;
  };
  const int out_of_memory = int(imageio::OpenStatus::out_of_memory);
  const int opened = int(imageio::OpenStatus::opened);
  const int unwritten = int(imageio::SaveStatus::cannot_write);
  const int saved = int(imageio::SaveStatus::saved);
  for (const std::string* path : {&in_jpeg, &in_bmp})
    expect_statuses([&] { return imageio::open_image(*path).status; }, out_of_memory, opened,
                    path->c_str());
  for (const Bytes* bytes : {&jpeg, &bmp})
    expect_statuses([&] { return imageio::open_image(bytes->data(), bytes->size()).status; },
                    out_of_memory, opened, "from memory");
  expect_statuses([&] { return imageio::save_png(image.get(), out_png); }, unwritten, saved,
                  "save PNG");
  expect_statuses([&] { return imageio::save_jpeg(image.get(), out_jpeg); }, unwritten, saved,
                  "save JPEG");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"in.bmp", "in.jpg", "out.jpg", "out.png"}));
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
