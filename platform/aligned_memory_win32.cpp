#include "platform/aligned_memory.h"

#include <malloc.h>

// The Windows C library has no aligned_alloc; its own pair must be used
// together (free() on this memory corrupts the heap).
void* aligned_memory_alloc(size_t alignment, size_t bytes) {
  return _aligned_malloc((bytes + alignment - 1) & ~(alignment - 1), alignment);
}

void aligned_memory_free(void* memory) { _aligned_free(memory); }
