// The program's operator new, linked into this test program in place of
// the standard one: freed large blocks come back, from any thread, within
// the bound, cut and joined as asked for; a warmed pool costs a drop no page
// faults; sizes no system can give throw. Each test counts on a fresh
// process, as CTest runs them.

#include "app/large_block_new.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "imagecore/parallel.h"
#include "tests/support/guards.h"

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

using Block = std::unique_ptr<unsigned char[]>;

Block filled(std::size_t bytes, unsigned char value) {
  Block block(new unsigned char[bytes]);
  for (std::size_t i = 0; i < bytes; i += 4096) block[i] = value;
  block[bytes - 1] = value;
  return block;
}

// Whether [p, p + bytes) lies in one of the blocks of `stretches`.
bool within(const std::vector<std::pair<unsigned char*, std::size_t>>& stretches,
            const unsigned char* p, std::size_t bytes) {
  for (const auto& [start, size] : stretches)
    if (p >= start && p + bytes <= start + size) return true;
  return false;
}

// The page faults this process has taken so far.
long page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// A drop's worth of blocks (a file, a picture, its copy) freed and asked
// for again comes from the same memory, a smaller request too, and small
// blocks are left to the heap.
TEST(LargeBlockNew, FreedLargeBlocksAreHandedOutAgain) {
  const std::size_t sizes[] = {9 * MiB, 72 * MiB, 72 * MiB};
  std::vector<std::pair<unsigned char*, std::size_t>> first;
  {
    std::vector<Block> drop;
    for (std::size_t s : sizes) drop.push_back(filled(s, 1));
    for (std::size_t i = 0; i < drop.size(); ++i) first.emplace_back(drop[i].get(), sizes[i]);
  }
  EXPECT_GE(kept_block_bytes(), 153 * MiB);
  std::vector<Block> again;
  for (std::size_t s : sizes) again.push_back(filled(s, 2));
  for (std::size_t i = 0; i < again.size(); ++i)
    EXPECT_TRUE(within(first, again[i].get(), sizes[i])) << i;
  EXPECT_LT(kept_block_bytes(), 2 * large_block_bytes);
  again.pop_back();
  const Block smaller = filled(large_block_bytes, 3);
  EXPECT_TRUE(within(first, smaller.get(), large_block_bytes));
  const Block small = filled(large_block_bytes - 1, 4);
  EXPECT_FALSE(within(first, small.get(), 1));
}

// A kept block serves smaller requests from its parts, and the parts, kept
// again, join into the block they were: it serves its full size once more.
TEST(LargeBlockNew, KeptBlocksAreCutAndJoinedAgain) {
  unsigned char* whole = nullptr;
  { whole = filled(72 * MiB, 1).get(); }
  const std::size_t kept = kept_block_bytes();
  ASSERT_GE(kept, 72 * MiB);
  {
    const Block a = filled(8 * MiB, 2), b = filled(40 * MiB, 3);
    EXPECT_TRUE(within({{whole, kept}}, a.get(), 8 * MiB));
    EXPECT_TRUE(within({{whole, kept}}, b.get(), 40 * MiB));
    EXPECT_LT(kept_block_bytes(), kept - 48 * MiB + large_block_bytes);
  }
  EXPECT_EQ(kept_block_bytes(), kept);
  const Block again = filled(72 * MiB, 4);
  EXPECT_EQ(again.get(), whole);
}

// Warmed at start-up, the pool gives a drop's blocks without a page fault.
TEST(LargeBlockNew, AWarmedPoolServesADropWithoutFaults) {
  warm_blocks();
  ASSERT_EQ(kept_block_bytes(), warm_bytes);
  const long before = page_faults();
  const Block file = filled(8 * MiB, 1), picture = filled(72 * MiB, 2), copy = filled(72 * MiB, 3);
  const long warm_faults = page_faults() - before;
  // Fresh memory, a block larger than what is left kept, costs a fault per
  // page, 2 MiB ones at best.
  const long fresh_before = page_faults();
  const Block fresh = filled(warm_bytes, 4);
  EXPECT_GE(page_faults() - fresh_before, long(warm_bytes / (2 * MiB)));
  EXPECT_LT(warm_faults, 8);
}

// Kept blocks never take the program's large blocks above the most it had
// in use at once, nor above the count bound.
TEST(LargeBlockNew, KeepsNoMoreThanWasInUseAtOnce) {
  std::vector<Block> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(filled(large_block_bytes, 1));
  blocks.clear();
  const std::size_t four = kept_block_bytes();
  { const Block larger = filled(8 * large_block_bytes, 1); }
  EXPECT_EQ(kept_block_bytes(), four);
  for (int i = 0; i < max_kept_blocks + 4; ++i) blocks.push_back(filled(large_block_bytes, 1));
  blocks.clear();
  EXPECT_EQ(kept_block_bytes(), four / 4 * max_kept_blocks);
}

// The parallel loops' workers allocate and free large blocks too.
TEST(LargeBlockNew, WorkerThreadsShareThePool) {
  const testing_support::ThreadCount threads(4);
  std::vector<int> wrong(64, 0);
  imagecore::parallel_for(wrong.size(), [&](std::size_t i) {
    const auto value = static_cast<unsigned char>(i);
    const Block block = filled(large_block_bytes + i * 4096, value);
    for (std::size_t at = 0; at < large_block_bytes; at += 4096) wrong[i] += block[at] != value;
  });
  EXPECT_EQ(wrong, std::vector<int>(64, 0));
}

TEST(LargeBlockNew, SizesNoSystemCanGiveThrow) {
  for (const std::size_t bytes : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX / 2, std::size_t(1) << 50}) {
    // Called by name: new-expressions whose blocks go unused may be left out.
    EXPECT_THROW(::operator delete[](::operator new[](bytes)), std::bad_alloc) << bytes;
    EXPECT_EQ(::operator new[](bytes, std::nothrow), nullptr) << bytes;
  }
}

// Once idle, the program keeps no more than its warm size.
TEST(LargeBlockNew, AnIdleProgramKeepsTheWarmSize) {
  {
    std::vector<Block> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(Block(new unsigned char[warm_bytes / 2]));
  }
  EXPECT_GT(kept_block_bytes(), warm_bytes);
  trim_idle_blocks();
  EXPECT_GT(kept_block_bytes(), warm_bytes);
  std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
  trim_idle_blocks();
  EXPECT_EQ(kept_block_bytes(), warm_bytes);
}

}  // namespace
