// The program's own operator new. Large blocks are advised for huge pages,
// as the toolkit's own pixel arrays are: the toolkit's decoders allocate a
// picture's array themselves, and each of its fresh 4 KiB pages would
// otherwise cost a page fault on first touch (a 24-megapixel picture takes
// 17,600 of them, more than the decode itself on some machines). Only the
// program is built with it; the libraries leave the choice to their users.

#include <cstdlib>
#include <new>

#include "platform/memory.h"

namespace {

void* allocate(std::size_t bytes) {
  for (;;) {
    if (void* block = std::malloc(bytes ? bytes : 1)) {
      platform::advise_huge_pages(block, bytes);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
