/*
 * Gives the loader one reading interface over five registered callbacks, and supplies memory
 * streams that can serve as them. stream_open wraps the pointer from the open callback in a
 * handle; the other calls pass that pointer to whichever callbacks are registered at that moment,
 * so the set must not change while a handle is open. A memory stream copies the image pointer and
 * size when it opens, so the image is set first and its bytes must outlive the stream.
 */
#include "music/stream.h"

#include <cstdlib>
#include <cstring>

#include "runtime/arena.h"

struct StreamHandle {
  void* stream;
};

namespace {

struct StreamCallbacks {
  StreamOpen open;
  StreamClose close;
  StreamRead read;
  StreamSeek seek;
  StreamTell tell;
};

struct StreamState {
  StreamCallbacks callbacks;
  const unsigned char* image_data;  // first module byte
  int image_size;                   // module bytes readable
};

StreamState streams;

}  // namespace

void set_stream_callbacks(StreamOpen open, StreamClose close, StreamRead read, StreamSeek seek,
                          StreamTell tell) {
  if (open && close && read && seek && tell)
    streams.callbacks = {open, close, read, seek, tell};
  else
    streams.callbacks = {};
}

// One pointer is enough to test, because set_stream_callbacks stores all five or none.
bool stream_callbacks_registered() { return streams.callbacks.open != nullptr; }

StreamHandle* stream_open(const char* name) {
  if (!stream_callbacks_registered()) return nullptr;
  auto* handle = static_cast<StreamHandle*>(std::calloc(1, sizeof(StreamHandle)));
  if (!handle) return nullptr;
  handle->stream = streams.callbacks.open(name);
  if (!handle->stream) {
    std::free(handle);
    return nullptr;
  }
  return handle;
}

void stream_close(StreamHandle* handle) {
  if (!handle) return;
  if (streams.callbacks.close) streams.callbacks.close(handle->stream);
  std::free(handle);
}

int stream_read(StreamHandle* handle, void* destination, int count) {
  if (!handle || !streams.callbacks.read) return 0;
  return streams.callbacks.read(destination, count, handle->stream);
}

void stream_seek(StreamHandle* handle, int offset, int mode) {
  if (!handle || !streams.callbacks.seek) return;
  streams.callbacks.seek(handle->stream, offset, mode);
}

int stream_tell(StreamHandle* handle) {
  if (!handle || !streams.callbacks.tell) return 0;
  return streams.callbacks.tell(handle->stream);
}

void stream_set_image(const unsigned char* data, int size) {
  streams.image_data = data;
  // A negative size becomes 0, which keeps size - position in mem_read from starting below zero.
  streams.image_size = size < 0 ? 0 : size;
}

namespace {

void start_stream(ModuleStream* stream) {
  stream->size = streams.image_size;
  stream->position = 0;
  stream->data = streams.image_data;
}

}  // namespace

void* mem_open(const char*) {
  auto* stream = static_cast<ModuleStream*>(arena_alloc_aligned(sizeof(ModuleStream), alignof(ModuleStream)));
  if (!stream) return nullptr;
  start_stream(stream);
  return stream;
}

// The record lies in the arena and did not come from calloc, so it must not go to heap_close.
void mem_close(void*) {}

int mem_read(void* destination, int count, void* stream) {
  auto* s = static_cast<ModuleStream*>(stream);
  if (count <= 0) return 0;
  // With size 100 and position 90, a request for 20 becomes 10; at the end it becomes 0 and memcpy
  // is skipped.
  if (count >= s->size - s->position) count = s->size - s->position;
  if (count > 0) std::memcpy(destination, s->data + s->position, static_cast<size_t>(count));
  s->position += count;
  return count;
}

void* mem_seek(void* stream, int offset, int mode) {
  auto* s = static_cast<ModuleStream*>(stream);
  // 64-bit so that offsets near the int limits cannot wrap before clamping.
  long long position = s->position;
  switch (mode & 0xFF) {
    case 0: position = offset; break;
    case 1: position += offset; break;
    case 2: position = s->size; break;
    default: break;
  }
  // With size 100, position 90 and mode 1, offset 20 gives 110 and lands on 100, while offset -200
  // gives -110 and lands on 0.
  if (position > s->size) position = s->size;
  if (position < 0) position = 0;
  s->position = static_cast<int>(position);
  return stream;
}

int mem_tell(void* stream) { return static_cast<ModuleStream*>(stream)->position; }

void* heap_open(const char*) {
  auto* stream = static_cast<ModuleStream*>(std::calloc(1, sizeof(ModuleStream)));
  if (!stream) return nullptr;
  start_stream(stream);
  return stream;
}

void heap_close(void* stream) { std::free(stream); }
