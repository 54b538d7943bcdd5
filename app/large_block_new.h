#pragma once
// The program's own operator new (large_block_new.cpp) maps blocks of
// large_block_bytes and more in whole huge pages of their own, and keeps
// freed ones to hand out again: a picture's arrays then reuse memory the
// program has already touched instead of fresh pages the kernel must zero.
// While the program works, it keeps at most what its large blocks in use
// have ever added up to at once, less those in use now, and at most
// max_kept_blocks blocks; once no large block has been asked for during
// idle_seconds, it keeps warm_bytes. Kept blocks are cut to the size asked
// for, and neighbours in memory join again when both are kept.

#include <cstddef>

constexpr std::size_t large_block_bytes = std::size_t(4) << 20;
constexpr int max_kept_blocks = 16;
constexpr double idle_seconds = 3.0;
// What the first two drops of a 24-megapixel picture take beyond the
// picture shown: the file's bytes, the decoded picture and the viewer's copy
// of it, and the next decoded picture, which comes while the first one is
// still held.
constexpr std::size_t warm_bytes = std::size_t(232) << 20;

// Maps warm_bytes, touches every page and hands them to the kept blocks
// piece by piece, so that the first drop after start-up finds its memory
// ready; without the memory it does nothing.
void warm_blocks();

// Runs warm_blocks on a thread of the lowest priority and returns at once.
// Without a thread the program runs on as before.
void warm_blocks_in_background();

// Gives the kept blocks beyond warm_bytes back to the system when the
// program has been idle for idle_seconds; for a timer of the event loop.
void trim_idle_blocks();

// Bytes of the freed large blocks kept for reuse.
std::size_t kept_block_bytes();
