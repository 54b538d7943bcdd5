#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {
constexpr std::uintptr_t huge_page = std::uintptr_t(2) << 20;
constexpr std::size_t worth_it = std::size_t(4) << 20;
}  // namespace

unsigned char* new_pixel_array(std::size_t bytes) {
  auto* array = new unsigned char[bytes];
  advise_huge_pages(array, bytes);
  return array;
}

void advise_huge_pages(void* block, std::size_t bytes) {
  if (!block || bytes < worth_it) return;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
  const std::uintptr_t last = (start + bytes) & ~(huge_page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void map_blocks_apart(std::size_t bytes) { mallopt(M_MMAP_THRESHOLD, int(bytes)); }

}  // namespace platform
