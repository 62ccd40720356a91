// MemoryArena: one zero-filled region handed out front to back.
//
// All memory that start-up work keeps for the whole run comes from here: a
// single block taken from the heap when the run begins, carved by a bump
// pointer in multiples of 4 bytes, never freed piece by piece and released as
// a whole when the run ends. Every byte is 0 when first handed out, so users
// never clear what they get. An exhausted arena is the failure of the step
// that asked.
#pragma once
#include <cstddef>

constexpr int kArenaSize = 8 * 1024 * 1024;  // the show's arena: 8 MiB

// Takes `size` bytes from the heap and zero-fills them. 1 on success, 0 when
// the heap cannot supply them (or `size` is negative). Any earlier region is
// released first.
int arena_init(int size);

// `bytes` rounded up to a multiple of 4, or null when fewer remain (the arena
// is then unchanged, so a smaller later request may still succeed).
// arena_alloc(0) returns the cursor and consumes nothing.
void* arena_alloc(int bytes);

// The same, starting at a multiple of `alignment` (a power of two, at least
// 4) from the region's start, for records holding pointers or doubles; the
// padding skipped is consumed. Null, with nothing consumed, when the padding
// and the request do not both fit.
void* arena_alloc_aligned(int bytes, int alignment);

// Returns the region to the heap; every later request fails.
void arena_release();

// Bytes that may still be handed out (0 when no region is held).
int arena_remaining();
