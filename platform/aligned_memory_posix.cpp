/*
 * Allocates through aligned_alloc, rounding 100 bytes at alignment 64 up to 128.
 */
#include "platform/aligned_memory.h"

#include <cstdlib>

void* aligned_memory_alloc(size_t alignment, size_t bytes) {
  return std::aligned_alloc(alignment, (bytes + alignment - 1) & ~(alignment - 1));
}

void aligned_memory_free(void* memory) { std::free(memory); }
