#include "runtime/arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct MemoryArena {
  unsigned char* block = nullptr;   // start of the region
  unsigned char* cursor = nullptr;  // first byte not yet handed out
  int remaining = 0;                // bytes after cursor still available
};

MemoryArena arena;

}  // namespace

int arena_init(int size) {
  arena_release();
  if (size < 0) return 0;
  // calloc zero-fills the whole region once, instead of per request.
  auto* block = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size) + (size == 0), 1));
  if (!block) return 0;
  arena.block = block;
  arena.cursor = block;
  arena.remaining = size;
  return 1;
}

void* arena_alloc(int bytes) {
  if (bytes < 0 || !arena.cursor) return nullptr;
  // Round up to 4 in 64 bits so that a request near INT_MAX cannot wrap.
  long long rounded = (static_cast<long long>(bytes) + 3) & ~3LL;
  if (rounded > arena.remaining) return nullptr;
  void* result = arena.cursor;
  arena.cursor += rounded;
  arena.remaining -= static_cast<int>(rounded);
  return result;
}

void* arena_alloc_aligned(int bytes, int alignment) {
  if (bytes < 0 || alignment < 4 || (alignment & (alignment - 1)) != 0 || !arena.cursor) return nullptr;
  // The region itself comes from the heap, aligned for any type.
  long long pad = static_cast<long long>(-reinterpret_cast<uintptr_t>(arena.cursor) & static_cast<uintptr_t>(alignment - 1));
  long long rounded = (static_cast<long long>(bytes) + 3) & ~3LL;
  if (pad + rounded > arena.remaining) return nullptr;
  arena.cursor += pad;
  arena.remaining -= static_cast<int>(pad);
  return arena_alloc(bytes);
}

void arena_release() {
  std::free(arena.block);
  arena.block = nullptr;
  arena.cursor = nullptr;
  arena.remaining = 0;
}

int arena_remaining() { return arena.remaining; }
