/*
 * Checks an arena that hands out zeroed memory from one block, moving a cursor forward in steps of
 * four bytes. The calls take no handle, so all the tests share one arena: the fixture opens it
 * before a test and releases it afterwards, while the plain tests at the end do both themselves.
 * Results are judged by the returned pointers and by arena_remaining().
 */
#include "runtime/arena.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct ArenaTest : ::testing::Test {
  // A fresh 1024 bytes for each test; the remainders expected below count from that size.
  void SetUp() override { ASSERT_EQ(arena_init(1024), 1); }
  void TearDown() override { arena_release(); }
};

TEST_F(ArenaTest, RequestsRoundUpToFourBytes) {
  struct Case {
    int request;
    int consumed;
  };
  const Case cases[] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {13, 16}};
  for (const Case& c : cases) {
    int before = arena_remaining();
    auto* p = static_cast<unsigned char*>(arena_alloc(c.request));
    ASSERT_NE(p, nullptr) << c.request;
    // An empty request returns the cursor without moving it, so next - p is what the request
    // before it consumed: 5 bytes give 8.
    auto* next = static_cast<unsigned char*>(arena_alloc(0));
    EXPECT_EQ(next - p, c.consumed) << "request " << c.request;
    EXPECT_EQ(before - arena_remaining(), c.consumed) << "request " << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
  }
}

TEST_F(ArenaTest, ExactRemainderSucceedsThenNextFails) {
  ASSERT_NE(arena_alloc(1000), nullptr);
  EXPECT_EQ(arena_remaining(), 24);
  ASSERT_NE(arena_alloc(24), nullptr);
  EXPECT_EQ(arena_remaining(), 0);
  EXPECT_EQ(arena_alloc(1), nullptr);
  EXPECT_NE(arena_alloc(0), nullptr);  // an empty request still yields the cursor
}

TEST_F(ArenaTest, TooLargeRequestLeavesArenaUsable) {
  EXPECT_EQ(arena_alloc(1025), nullptr);
  EXPECT_EQ(arena_alloc(2147483647), nullptr);  // must not wrap when rounding
  EXPECT_EQ(arena_alloc(-4), nullptr);
  EXPECT_EQ(arena_remaining(), 1024);
  EXPECT_NE(arena_alloc(1024), nullptr);
}

TEST_F(ArenaTest, MemoryIsZeroAndDistinct) {
  auto* a = static_cast<unsigned char*>(arena_alloc(100));
  auto* b = static_cast<unsigned char*>(arena_alloc(100));
  ASSERT_TRUE(a && b);
  EXPECT_GE(b, a + 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(a[i], 0);
    EXPECT_EQ(b[i], 0);
  }
}

TEST_F(ArenaTest, AlignedRequestsSkipToTheirBoundary) {
  ASSERT_NE(arena_alloc(4), nullptr);  // cursor now 4 past an 8-aligned start
  auto* p = static_cast<unsigned char*>(arena_alloc_aligned(16, 8));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  EXPECT_EQ(arena_remaining(), 1024 - 4 - 4 - 16);  // the padding is consumed
  EXPECT_EQ(arena_alloc_aligned(8, 8), p + 16);     // no padding when already aligned
  EXPECT_EQ(arena_alloc_aligned(4, 3), nullptr);    // not a power of two
  EXPECT_EQ(arena_alloc_aligned(4, 2), nullptr);    // below the arena's step
  // A request that fits only without its padding fails and consumes nothing.
  ASSERT_NE(arena_alloc(arena_remaining() - 12), nullptr);
  ASSERT_EQ(arena_remaining(), 12);
  ASSERT_NE(arena_alloc(4), nullptr);
  // The cursor is now 1016 bytes in. From a start on a 16-byte boundary, reaching the next one
  // takes 8 bytes of padding, which leaves nothing for the 8 requested.
  EXPECT_EQ(arena_alloc_aligned(8, 16), nullptr);
  EXPECT_EQ(arena_remaining(), 8);
}

// After release even an empty request gets null, whereas a full arena still answers it with the
// cursor.
TEST(Arena, ReleasedArenaRefusesEverything) {
  ASSERT_EQ(arena_init(64), 1);
  arena_release();
  EXPECT_EQ(arena_alloc(0), nullptr);
  EXPECT_EQ(arena_alloc(4), nullptr);
  EXPECT_EQ(arena_remaining(), 0);
}

TEST(Arena, ShowSizeIsEightMebibytes) {
  ASSERT_EQ(arena_init(kArenaSize), 1);
  EXPECT_EQ(arena_remaining(), 8388608);
  arena_release();
}

}  // namespace
