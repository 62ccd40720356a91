// Module stream: how the loader reads a module.
//
// The loader never touches module bytes directly. It reads through five
// callbacks (open, close, read, seek, tell) registered together, wrapped in a
// small handle. The one implementation the show needs is the memory stream
// over the module image; a heap-backed variant of it serves callers that run
// without the MemoryArena (checking a module file, the fuzzer).
#pragma once
#include <cstdint>

using StreamOpen = void* (*)(const char* name);
using StreamClose = void (*)(void* stream);
// Copies up to `count` bytes, advances, and returns how many it copied.
using StreamRead = int (*)(void* destination, int count, void* stream);
// Mode (low 8 bits): 0 from the start, 1 relative, 2 to the end. Returns the stream.
using StreamSeek = void* (*)(void* stream, int offset, int mode);
using StreamTell = int (*)(void* stream);

// Stores all five when none is null; clears all five when any one is null.
void set_stream_callbacks(StreamOpen open, StreamClose close, StreamRead read, StreamSeek seek,
                          StreamTell tell);
// True when all five callbacks are registered.
bool stream_callbacks_registered();

struct StreamHandle;

// A new handle over the registered open(name); null when nothing is
// registered or open fails (the handle is then released again).
StreamHandle* stream_open(const char* name);
// Closes the stream and releases the handle; a null handle is ignored.
void stream_close(StreamHandle* handle);
// Reads up to `count` bytes; returns how many were copied (0 for a null handle).
int stream_read(StreamHandle* handle, void* destination, int count);
void stream_seek(StreamHandle* handle, int offset, int mode);
// Position of the next byte; 0 for a null handle.
int stream_tell(StreamHandle* handle);

// The memory stream. Its record: bytes readable, next offset (kept in
// 0..size), first byte.
struct ModuleStream {
  int size;
  int position;
  const unsigned char* data;
};

// The module image every memory stream opened afterwards reads: `size` bytes
// at `data`.
void stream_set_image(const unsigned char* data, int size);

// A ModuleStream from the MemoryArena over the image; null when the arena is
// exhausted. The name is not looked at. Never freed on its own.
void* mem_open(const char* name);
void mem_close(void* stream);  // does nothing
// Copies min(count, size - position) bytes (none for count <= 0).
int mem_read(void* destination, int count, void* stream);
// Mode 0: position = offset; 1: position += offset; 2: position = size (the
// offset is not added); any other mode: unchanged. Then clamped to 0..size.
void* mem_seek(void* stream, int offset, int mode);
int mem_tell(void* stream);

// Like mem_open/mem_close, but the record comes from the heap and is freed on
// close, so no MemoryArena is needed.
void* heap_open(const char* name);
void heap_close(void* stream);
