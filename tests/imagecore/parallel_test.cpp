#include "imagecore/parallel.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/guards.h"

namespace {

using testing_support::ThreadCount;

TEST(ParallelBlocks, StaticScheduleGivesTheFirstThreadsOneMoreItem) {
  ThreadCount threads(3);
  using Block = std::pair<std::size_t, std::size_t>;
  std::vector<Block> blocks(3, {0, 0});
  imagecore::parallel_blocks(10, [&](std::size_t first, std::size_t last) {
    blocks[omp_get_thread_num()] = {first, last};
  });
  EXPECT_EQ(blocks[0], Block(0, 4));
  EXPECT_EQ(blocks[1], Block(4, 7));
  EXPECT_EQ(blocks[2], Block(7, 10));
}

TEST(ParallelBlocks, FewerItemsThanThreadsLeavesTheRestIdle) {
  ThreadCount threads(7);
  std::vector<int> calls(7, 0);
  std::vector<int> seen(2, 0);
  imagecore::parallel_for(2, [&](std::size_t i) {
    ++calls[omp_get_thread_num()];
    ++seen[i];
  });
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}

TEST(ParallelBlocks, NoItemsRunsNothing) {
  int calls = 0;
  imagecore::parallel_blocks(0, [&](std::size_t, std::size_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// A worker's exception reaches the caller instead of ending the program,
// and the other blocks still run to their end.
TEST(ParallelBlocks, AnExceptionInAWorkerIsThrownOnTheCaller) {
  ThreadCount threads(3);
  std::vector<int> done(3, 0);
  EXPECT_THROW(imagecore::parallel_blocks(3,
                                          [&](std::size_t first, std::size_t) {
                                            if (first == 2) throw std::bad_alloc();
                                            done[first] = 1;
                                          }),
               std::bad_alloc);
  EXPECT_EQ(done, (std::vector<int>{1, 1, 0}));
  EXPECT_THROW(imagecore::parallel_for(5,
                                       [](std::size_t i) {
                                         if (i == 0) throw std::runtime_error("first block");
                                       }),
               std::runtime_error);
}

// Pieces cover every item once, in fixed places whatever the thread count,
// the last one shorter; an exception reaches the caller as with blocks.
TEST(ParallelPieces, FixedPiecesCoverEveryItemOnce) {
  for (int count : {1, 2, 3}) {
    ThreadCount threads(count);
    std::vector<int> seen(10, 0);
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    imagecore::parallel_pieces(10, 4, [&](std::size_t first, std::size_t last) {
#pragma omp critical(parallel_pieces_test)
      pieces.emplace_back(first, last);
      for (std::size_t i = first; i < last; ++i) ++seen[i];
    });
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(pieces, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 4}, {4, 8}, {8, 10}}));
    EXPECT_EQ(seen, std::vector<int>(10, 1));
  }
  int calls = 0;
  imagecore::parallel_pieces(0, 4, [&](std::size_t, std::size_t) { ++calls; });
  imagecore::parallel_pieces(5, 0, [&](std::size_t, std::size_t) { ++calls; });
  EXPECT_EQ(calls, 0);
  ThreadCount threads(2);
  EXPECT_THROW(imagecore::parallel_pieces(9, 2,
                                          [](std::size_t first, std::size_t) {
                                            if (first == 6) throw std::bad_alloc();
                                          }),
               std::bad_alloc);
}

// A job below the size where threads pay runs its loops on the calling
// thread alone, one larger is spread; the thread count is put back after
// either, and after a throw.
TEST(RunSized, SmallJobsStayOnTheCallingThread) {
  ThreadCount threads(3);
  const auto blocks_of = [](std::size_t bytes) {
    std::vector<std::size_t> firsts;
    imagecore::run_sized(bytes, [&] {
      imagecore::parallel_blocks(10, [&](std::size_t first, std::size_t) {
#pragma omp critical(run_sized_test)
        firsts.push_back(first);
      });
    });
    return firsts.size();
  };
  EXPECT_EQ(blocks_of(imagecore::small_job_bytes - 1), 1u);
  EXPECT_EQ(blocks_of(imagecore::small_job_bytes), 3u);
  EXPECT_EQ(omp_get_max_threads(), 3);
  EXPECT_THROW(imagecore::run_sized(0, [] { throw std::runtime_error("job"); }),
               std::runtime_error);
  EXPECT_EQ(omp_get_max_threads(), 3);
}

}  // namespace
