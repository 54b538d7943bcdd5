#pragma once

#include <cstddef>

namespace platform {

// New uninitialised storage for at least `bytes` bytes, made with new[] (and
// released with delete[]). Large blocks are backed by huge pages where the
// system offers them, taking up to one huge page more: filling a freshly
// mapped 72 MB picture then costs tens of page faults instead of tens of
// thousands. Pages that cannot be huge are made present before it returns.
unsigned char* new_pixel_array(std::size_t bytes);

// Advises the whole huge pages inside a block of `bytes` bytes at `block`
// for huge pages, when the block is large enough to be worth it. A hint:
// failing it changes nothing.
void advise_huge_pages(void* block, std::size_t bytes);

// From now on, blocks of `bytes` bytes and more are mapped on their own and
// given back to the system when freed, instead of being cut from the shared
// heap, where one small block that is never freed, allocated above freed
// ones, keeps all of them resident. For a program's start-up.
void map_blocks_apart(std::size_t bytes);

}  // namespace platform
