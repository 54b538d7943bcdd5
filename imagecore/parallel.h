#pragma once
// The one place where pixel loops are spread over threads. Every operation
// hands it a body; the split is either the static schedule, each thread one
// contiguous block, or fixed pieces taken by whichever thread is free. Either
// way results never depend on the thread count.

#include <omp.h>

#include <cstddef>
#include <exception>

namespace imagecore {

// Calls body(first, last) once per thread with that thread's block of the
// items 0 .. n-1: with T threads, the first n mod T threads take n / T + 1
// items, the others n / T. Threads with an empty block are not called.
// An exception a block throws (an allocation failure, say) may not leave a
// worker thread, where it would end the program: the first one is caught
// there and thrown again on the calling thread once every block has ended.
template <class Body>
void parallel_blocks(std::size_t n, const Body& body) {
  if (n == 0) return;
  std::exception_ptr failure;
#pragma omp parallel
  {
    const std::size_t threads = static_cast<std::size_t>(omp_get_num_threads());
    const std::size_t t = static_cast<std::size_t>(omp_get_thread_num());
    std::size_t q = n / threads;
    std::size_t r = n % threads;
    if (t < r) {
      ++q;
      r = 0;
    }
    const std::size_t first = q * t + r;
    if (q > 0) {
      try {
        body(first, first + q);
      } catch (...) {
#pragma omp critical(imagecore_parallel_failure)
        if (!failure) failure = std::current_exception();
      }
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// Calls body(first, last) for the pieces of `piece` items (the last may be
// shorter) that make up 0 .. n-1, each piece taken by whichever thread is
// free next. For work whose items are independent: a thread whose core is
// slowed by other load, or is a slower kind of core, then does fewer pieces
// instead of holding up the rest, as it does with one fixed block. The
// pieces depend only on n and piece. Exceptions are handled as by
// parallel_blocks.
template <class Body>
void parallel_pieces(std::size_t n, std::size_t piece, const Body& body) {
  if (n == 0 || piece == 0) return;
  const std::size_t pieces = n / piece + (n % piece != 0);
  std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 1)
  for (std::size_t k = 0; k < pieces; ++k) {
    try {
      body(k * piece, k + 1 < pieces ? (k + 1) * piece : n);
    } catch (...) {
#pragma omp critical(imagecore_parallel_failure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// Below this many bytes of pixels, a job's parallel loops cost more in
// waking and waiting for threads than they save. Measured with the frosted
// strip's rebuild (brightness, lines and blur on W x 50 RGB pixels,
// bench/parallel_threshold.cpp) on two cores shared with busy processes,
// two threads took longer than one at every width from 320 to 7680 (1.15 MB),
// the worker waiting for a core: 68 ms against 1.2 ms at W = 640.
constexpr std::size_t small_job_bytes = std::size_t(2) << 20;

// Runs job() with every parallel loop it makes on the calling thread alone
// when the job works on fewer than small_job_bytes bytes, and spread as
// usual otherwise.
template <class Job>
void run_sized(std::size_t bytes, const Job& job) {
  if (bytes >= small_job_bytes) return job();
  struct OneThread {
    const int saved = omp_get_max_threads();
    OneThread() { omp_set_num_threads(1); }
    ~OneThread() { omp_set_num_threads(saved); }
  } one_thread;
  job();
}

// Calls body(i) for every item i in 0 .. n-1, split as parallel_blocks does.
template <class Body>
void parallel_for(std::size_t n, const Body& body) {
  parallel_blocks(n, [&body](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) body(i);
  });
}

}  // namespace imagecore
