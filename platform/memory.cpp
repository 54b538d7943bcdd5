#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {
constexpr std::uintptr_t huge_page = std::uintptr_t(2) << 20;
constexpr std::size_t worth_it = std::size_t(4) << 20;
}  // namespace

unsigned char* new_pixel_array(std::size_t bytes) {
  auto* array = new unsigned char[bytes];
  if (bytes >= worth_it) {
    // Only the whole huge pages inside the block are advised; the advice is
    // a hint, and failing it changes nothing.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(array);
    const std::uintptr_t first = (start + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (start + bytes) & ~(huge_page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  return array;
}

}  // namespace platform
