// Memory with an alignment stricter than malloc's, for the mixer's buffers.
#pragma once
#include <cstddef>

// `bytes` rounded up to a whole number of `alignment` (a power of two);
// null when there is no memory. Freed only by aligned_memory_free.
void* aligned_memory_alloc(size_t alignment, size_t bytes);
void aligned_memory_free(void* memory);
