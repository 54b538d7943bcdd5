// The program's own operator new. Large blocks are mapped on their own, in
// whole 2 MiB huge pages, as the toolkit's own pixel arrays are advised: the
// toolkit's decoders allocate a picture's array themselves, and each of its
// fresh 4 KiB pages would otherwise cost a page fault on first touch. Freed
// large blocks are kept and handed out again, because on a virtual machine
// memory given back is soon returned to the host, and touching it again
// costs the kernel's zeroing and the host's refilling (about 300 ms of
// processor time for a 24-megapixel picture's 144 MB). Only the program is
// built with it; the libraries leave the choice to their users.

#include "app/large_block_new.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr std::size_t huge_page = std::size_t(2) << 20;
constexpr std::size_t small_page = 4096;
// Warmed memory reaches the kept blocks in pieces this large, so that a
// drop during the warming finds what is ready so far.
constexpr std::size_t warm_piece = std::size_t(8) << 20;
// Room before the caller's bytes for the block's record, keeping them
// aligned for any type and a cache line.
constexpr std::size_t header_bytes = 64;

using Clock = std::chrono::steady_clock;

// At the start of each mapped block, before the caller's bytes.
struct Block {
  Block* next;
  std::size_t mapped;  // bytes, a whole number of huge pages
};
static_assert(sizeof(Block) <= header_bytes, "the record fits before the caller's bytes");

// Every large block, in use or kept, behind one lock: operator new is
// called from the parallel loops' worker threads too.
struct Blocks {
  std::mutex lock;
  Block* in_use = nullptr;
  Block* kept = nullptr;
  std::size_t in_use_bytes = 0;
  std::size_t kept_bytes = 0;
  // The most in use at once since the last trim; kept blocks never take the
  // program's large blocks above it.
  std::size_t peak_bytes = 0;
  int kept_count = 0;
  Clock::time_point last_taken{};
};

Blocks& blocks() {
  static Blocks all;
  return all;
}

void unlink(Block** list, Block* block) {
  for (Block** at = list; *at; at = &(*at)->next) {
    if (*at == block) {
      *at = block->next;
      return;
    }
  }
}

void unmap_all(Block* list) {
  while (list) {
    Block* next = list->next;
    munmap(list, list->mapped);
    list = next;
  }
}

// A new mapping of `mapped` bytes starting on a huge-page boundary, or null.
Block* map_block(std::size_t mapped) {
  if (mapped > SIZE_MAX - huge_page) return nullptr;
  void* area =
      mmap(nullptr, mapped + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t first = (start + huge_page - 1) & ~std::uintptr_t(huge_page - 1);
  if (first > start) munmap(area, first - start);
  if (huge_page > first - start)
    munmap(reinterpret_cast<void*>(first + mapped), huge_page - (first - start));
  madvise(reinterpret_cast<void*>(first), mapped, MADV_HUGEPAGE);
  Block* block = reinterpret_cast<Block*>(first);
  block->mapped = mapped;
  return block;
}

// The smallest kept block of at least `mapped` bytes, taken out of the
// kept ones, or null. What it has beyond `mapped` stays kept, as a block of
// its own: a warmed stretch serves a whole drop's arrays.
Block* take_kept(Blocks& all, std::size_t mapped) {
  Block* best = nullptr;
  for (Block* b = all.kept; b; b = b->next)
    if (b->mapped >= mapped && (!best || b->mapped < best->mapped)) best = b;
  if (!best) return nullptr;
  unlink(&all.kept, best);
  all.kept_bytes -= mapped;
  if (best->mapped > mapped) {
    Block* rest = reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(best) + mapped);
    rest->mapped = best->mapped - mapped;
    rest->next = all.kept;
    all.kept = rest;
    best->mapped = mapped;
  } else {
    --all.kept_count;
  }
  return best;
}

unsigned char* end_of(Block* block) {
  return reinterpret_cast<unsigned char*>(block) + block->mapped;
}

// Keeps `block` (not in any list), joined with the kept blocks next to it
// in memory, so that pieces of one stretch serve a larger picture again.
// Blocks from different mappings join too: unmapping spans mappings.
void keep(Blocks& all, Block* block) {
  all.kept_bytes += block->mapped;
  for (bool joined = true; joined;) {
    joined = false;
    for (Block* k = all.kept; k; k = k->next) {
      if (end_of(k) == reinterpret_cast<unsigned char*>(block)) {
        unlink(&all.kept, k);
        k->mapped += block->mapped;
        block = k;
      } else if (end_of(block) == reinterpret_cast<unsigned char*>(k)) {
        unlink(&all.kept, k);
        block->mapped += k->mapped;
      } else {
        continue;
      }
      --all.kept_count;
      joined = true;
      break;
    }
  }
  block->next = all.kept;
  all.kept = block;
  ++all.kept_count;
}

void* take_large(std::size_t bytes) {
  if (bytes > SIZE_MAX - header_bytes - huge_page) return nullptr;
  const std::size_t mapped = (bytes + header_bytes + huge_page - 1) & ~(huge_page - 1);
  Blocks& all = blocks();
  Block* block = nullptr;
  {
    const std::lock_guard<std::mutex> hold(all.lock);
    all.last_taken = Clock::now();
    block = take_kept(all, mapped);
  }
  if (!block) block = map_block(mapped);
  if (!block) {
    // Memory kept for speed may not make a picture fail to open.
    Block* kept = nullptr;
    {
      const std::lock_guard<std::mutex> hold(all.lock);
      kept = all.kept;
      all.kept = nullptr;
      all.kept_bytes = 0;
      all.kept_count = 0;
    }
    unmap_all(kept);
    block = map_block(mapped);
    if (!block) return nullptr;
  }
  const std::lock_guard<std::mutex> hold(all.lock);
  block->next = all.in_use;
  all.in_use = block;
  all.in_use_bytes += block->mapped;
  if (all.in_use_bytes > all.peak_bytes) all.peak_bytes = all.in_use_bytes;
  return reinterpret_cast<unsigned char*>(block) + header_bytes;
}

// Takes back a block from take_large; false for any other pointer.
bool give_back_large(void* pointer) {
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(pointer);
  if ((address & (huge_page - 1)) != header_bytes) return false;
  Block* const block = reinterpret_cast<Block*>(address - header_bytes);
  Blocks& all = blocks();
  {
    const std::lock_guard<std::mutex> hold(all.lock);
    Block** at = &all.in_use;
    while (*at && *at != block) at = &(*at)->next;
    if (!*at) return false;
    *at = block->next;
    all.in_use_bytes -= block->mapped;
    if (all.kept_count < max_kept_blocks &&
        all.in_use_bytes + all.kept_bytes + block->mapped <= all.peak_bytes) {
      keep(all, block);
      return true;
    }
  }
  munmap(block, block->mapped);
  return true;
}

void* allocate(std::size_t bytes) {
  for (;;) {
    void* block = bytes >= large_block_bytes ? take_large(bytes) : std::malloc(bytes ? bytes : 1);
    if (block) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void release(void* block) {
  if (block && !give_back_large(block)) std::free(block);
}

}  // namespace

void warm_blocks() {
  Block* const stretch = map_block(warm_bytes);
  if (!stretch) return;
  unsigned char* const start = reinterpret_cast<unsigned char*>(stretch);
  Blocks& all = blocks();
  for (std::size_t done = 0; done < warm_bytes; done += warm_piece) {
    unsigned char* const piece = start + done;
    const std::size_t bytes = std::min(warm_piece, warm_bytes - done);
    for (std::size_t at = 0; at < bytes; at += small_page) piece[at] = 0;
    Block* const block = reinterpret_cast<Block*>(piece);
    block->mapped = bytes;
    const std::lock_guard<std::mutex> hold(all.lock);
    all.peak_bytes = std::max(all.peak_bytes, all.in_use_bytes + all.kept_bytes + bytes);
    keep(all, block);
  }
}

void warm_blocks_in_background() {
  try {
    std::thread([] {
      // Linux gives each thread its own priority.
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
      warm_blocks();
    }).detach();
  } catch (const std::exception&) {
  }
}

void trim_idle_blocks() {
  Blocks& all = blocks();
  Block* released = nullptr;
  {
    const std::lock_guard<std::mutex> hold(all.lock);
    if (Clock::now() - all.last_taken < std::chrono::duration<double>(idle_seconds)) return;
    // The largest go first, those are the ones a smaller picture cannot
    // use; of the last one only what is beyond the warm size goes.
    while (all.kept_bytes > warm_bytes) {
      Block* largest = all.kept;
      for (Block* b = all.kept; b; b = b->next)
        if (b->mapped > largest->mapped) largest = b;
      const std::size_t excess = all.kept_bytes - warm_bytes;
      Block* gone = largest;
      if (largest->mapped > excess) {
        largest->mapped -= excess;
        gone = reinterpret_cast<Block*>(end_of(largest));
        gone->mapped = excess;
      } else {
        unlink(&all.kept, largest);
        --all.kept_count;
      }
      all.kept_bytes -= gone->mapped;
      gone->next = released;
      released = gone;
    }
    all.peak_bytes = all.in_use_bytes + all.kept_bytes;
  }
  unmap_all(released);
}

std::size_t kept_block_bytes() {
  Blocks& all = blocks();
  const std::lock_guard<std::mutex> hold(all.lock);
  return all.kept_bytes;
}

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
// The nothrow forms too, so that every block meets the delete of its own new.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept {
  return operator new(bytes, tag);
}
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
