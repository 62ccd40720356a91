/*
 * Checks the in-memory stream that feeds the module loader: reading, seeking, clamping at both
 * ends, and the set of five callbacks behind the stream_ functions. Tests set an image, register
 * callbacks and open a handle, in that order. The mem_open variant takes its stream from the
 * arena, which must be initialised first, while heap_open works without one. Image and callbacks
 * are process-wide, so they carry over from test to test until replaced.
 */
#include "music/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "music/player.h"
#include "runtime/arena.h"

namespace {

// 100 bytes 0, 1, 2, ... as the module.
std::vector<unsigned char> module_bytes() {
  // Each byte equals its offset, so a value read back also tells where it came from.
  std::vector<unsigned char> v(100);
  for (int i = 0; i < 100; ++i) v[i] = static_cast<unsigned char>(i);
  return v;
}

class MemoryStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(arena_init(4096), 1);
    stream_set_image(bytes.data(), static_cast<int>(bytes.size()));
    set_stream_callbacks(mem_open, mem_close, mem_read, mem_seek, mem_tell);
    handle = stream_open("any name");
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    // The handle lives in the arena, so it is closed before the arena is released.
    stream_close(handle);
    arena_release();
  }
  std::vector<unsigned char> bytes = module_bytes();
  StreamHandle* handle = nullptr;
};

TEST_F(MemoryStream, ReadsAtAndPastTheEnd) {
  struct Case {
    const char* what;
    int start;    // seek mode 0 first
    int count;
    int copied;   // bytes copied
    int after;    // position afterwards
  };
  const Case cases[] = {
      {"17 bytes from the start", 0, 17, 17, 17},
      {"a read ending exactly at the end", 90, 10, 10, 100},
      {"a read running past the end", 95, 10, 5, 100},
      {"a read at the end", 100, 10, 0, 100},
      {"nothing asked", 50, 0, 0, 50},
  };
  for (const Case& c : cases) {
    stream_seek(handle, c.start, 0);
    unsigned char out[32];
    // 0xEE is 238, which none of the module's bytes 0 to 99 can equal, so it marks places that
    // were not written. The largest count is 17, which leaves room in 32 bytes for the marker
    // after the copied part.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(stream_read(handle, out, c.count), c.copied) << c.what;
    EXPECT_EQ(stream_tell(handle), c.after) << c.what;
    for (int k = 0; k < c.copied; ++k) EXPECT_EQ(out[k], c.start + k) << c.what;
    EXPECT_EQ(out[c.copied], 0xEE) << c.what << ": nothing is written beyond what was copied";
  }
}

// Mode 0 counts from the start, mode 1 from the current position, and mode 2 goes to the end.
// Results are held within 0 to 100: 30 - 50 gives 0, and 500 gives 100. Mode 0x100 has a low byte
// of 0 and therefore acts as mode 0.
TEST_F(MemoryStream, SeeksClampToTheData) {
  struct Case {
    const char* what;
    int from, offset, mode, expected;
  };
  const Case cases[] = {
      {"mode 0", 30, 12, 0, 12},
      {"mode 0 beyond the end", 30, 500, 0, 100},
      {"mode 1 forward", 30, 12, 1, 42},
      {"mode 1 back past the start", 30, -50, 1, 0},
      {"mode 2 ignores the offset", 30, -10, 2, 100},
      {"mode 3 leaves the position", 30, 5, 3, 30},
      {"only the low 8 bits of the mode count", 30, 7, 0x100, 7},
      {"mode 0 before the start", 30, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // A known starting position is needed, since mode 1 is relative and mode 3 must leave it
    // unchanged.
    stream_seek(handle, c.from, 0);
    stream_seek(handle, c.offset, c.mode);
    EXPECT_EQ(stream_tell(handle), c.expected) << c.what;
  }
}

TEST(StreamRegistry, OneMissingCallbackEmptiesTheRegistry) {
  set_stream_callbacks(mem_open, mem_close, mem_read, mem_seek, mem_tell);
  EXPECT_TRUE(stream_callbacks_registered());
  // A null among the five drops the whole set, including the valid one registered just before, so
  // opening fails instead of running with a partial set.
  set_stream_callbacks(mem_open, mem_close, nullptr, mem_seek, mem_tell);
  EXPECT_FALSE(stream_callbacks_registered());
  EXPECT_EQ(stream_open("module"), nullptr);
  // The audio output refuses to open without the stream.
  EXPECT_FALSE(player_open_output(44100));
}

TEST(StreamRegistry, NullHandlesAreIgnored) {
  unsigned char b = 7;
  // The count of 0 and the untouched byte together show that nothing was copied.
  EXPECT_EQ(stream_read(nullptr, &b, 1), 0);
  EXPECT_EQ(b, 7);
  stream_seek(nullptr, 3, 0);
  EXPECT_EQ(stream_tell(nullptr), 0);
  stream_close(nullptr);
}

TEST(StreamRegistry, AnExhaustedArenaFailsTheOpen) {
  ASSERT_EQ(arena_init(8), 1);  // smaller than a ModuleStream
  set_stream_callbacks(mem_open, mem_close, mem_read, mem_seek, mem_tell);
  EXPECT_EQ(stream_open("module"), nullptr);
  arena_release();
}

// No arena is initialised here, so the open can succeed only if the stream comes from the heap.
TEST(StreamRegistry, HeapStreamsNeedNoArena) {
  std::vector<unsigned char> bytes = module_bytes();
  stream_set_image(bytes.data(), static_cast<int>(bytes.size()));
  set_stream_callbacks(heap_open, heap_close, mem_read, mem_seek, mem_tell);
  StreamHandle* handle = stream_open("module");
  ASSERT_NE(handle, nullptr);
  unsigned char out[3];
  stream_seek(handle, 40, 0);
  EXPECT_EQ(stream_read(handle, out, 3), 3);
  EXPECT_EQ(out[2], 42);
  stream_close(handle);
}

}  // namespace
