#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {
constexpr std::uintptr_t huge_page = std::uintptr_t(2) << 20;
constexpr std::uintptr_t page = 4096;
constexpr std::size_t worth_it = std::size_t(4) << 20;
// The most an allocator keeps before a block it maps on its own: 16 bytes
// for glibc's malloc, 64 for the program's large-block operator new.
constexpr std::size_t allocator_record = 64;
// Linux's name for it, from 6.1 on; older C library headers lack it.
constexpr int madv_collapse = 25;

std::uintptr_t round_down(std::uintptr_t a, std::uintptr_t unit) { return a & ~(unit - 1); }
std::uintptr_t round_up(std::uintptr_t a, std::uintptr_t unit) {
  return round_down(a + unit - 1, unit);
}

// Makes the pages of first .. last present and writable in one call: under
// a hypervisor a fresh small page's fault costs more than filling it.
void populate(std::uintptr_t first, std::uintptr_t last) {
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void advise(std::uintptr_t first, std::uintptr_t last) {
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
}  // namespace

// A large array is asked for as whole huge pages less an allocator's record:
// the allocator then maps exactly whole huge pages, which Linux places on a
// huge-page boundary, so that every page of the array can be a huge one. The
// first already holds the allocator's record, written as a small page, so it
// is made a huge one at once; the rest become huge as they are first written.
// Where the array does not start so, its pages outside whole huge pages are
// made present in one call rather than faulted one at a time.
unsigned char* new_pixel_array(std::size_t bytes) {
  const bool large = bytes >= worth_it && bytes <= SIZE_MAX - 2 * huge_page;
  const std::size_t asked =
      large ? round_up(bytes + allocator_record, huge_page) - allocator_record : bytes;
  auto* array = new unsigned char[asked];
  if (asked == 0) return array;
  const auto start = reinterpret_cast<std::uintptr_t>(array);
  const std::uintptr_t end = round_up(start + asked, page);
  if (large && start - round_down(start, huge_page) <= allocator_record) {
    const std::uintptr_t first = round_down(start, huge_page);
    advise(first, end);
    madvise(reinterpret_cast<void*>(first), huge_page, madv_collapse);
    return array;
  }
  const std::uintptr_t huge_first = round_up(start, huge_page);
  const std::uintptr_t huge_last = round_down(start + asked, huge_page);
  if (bytes < worth_it || huge_last <= huge_first) {
    populate(round_down(start, page), end);
    return array;
  }
  advise(huge_first, huge_last);
  populate(round_down(start, page), huge_first);
  populate(huge_last, end);
  return array;
}

void advise_huge_pages(void* block, std::size_t bytes) {
  if (!block || bytes < worth_it) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  advise(round_up(start, huge_page), round_down(start + bytes, huge_page));
}

void map_blocks_apart(std::size_t bytes) { mallopt(M_MMAP_THRESHOLD, int(bytes)); }

}  // namespace platform
