// The built-in Timeline, the stream reader and the walk by SongPosition.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/arena.h"
#include "runtime/song_position.h"
#include "screen/passes.h"
#include "show/handler_table.h"
#include "show/show_end.h"
#include "show/timeline.h"

namespace {

// The parsers build their Timeline in the arena, so every test here starts with one of full size.
// A Timeline pointer must not be used after TearDown has released that arena.
struct TimelineTest : ::testing::Test {
  void SetUp() override { ASSERT_EQ(arena_init(kArenaSize), 1); }
  void TearDown() override { arena_release(); }
};

TEST_F(TimelineTest, BuiltInScenesStartWhereTheShowNeedsThem) {
  const Timeline* t = parse_timeline();
  ASSERT_NE(t, nullptr);
  // Scene starts as order:row.
  const int starts[][2] = {{0, 0},   {0, 48},  {1, 0},   {1, 48},  {2, 0},   {2, 48},  {3, 0},   {3, 48},  {4, 0},
                           {4, 48},  {5, 0},   {5, 48},  {6, 0},   {6, 38},  {6, 48},  {7, 0},   {9, 0},   {10, 48},
                           {11, 0},  {13, 0},  {15, 0},  {17, 0},  {18, 48}, {19, 0},  {20, 48}, {21, 0},  {21, 48},
                           {22, 0},  {22, 48}, {23, 0},  {23, 48}, {24, 0},  {24, 48}, {25, 0},  {29, 48}, {30, 0}};
  // Stops the test on a wrong count, because the loop below indexes both arrays up to 35.
  ASSERT_EQ(t->count, 36);
  for (int i = 0; i < 36; ++i) {
    EXPECT_EQ(t->scenes[i].start, song_position_make(starts[i][0], starts[i][1])) << "Scene " << i;
    EXPECT_EQ(t->scenes[i].extra_count, 0);
    if (i < 35) {
      EXPECT_GT(t->scenes[i].handler_count, 0) << "Scene " << i;
      // Every Scene can be stepped without drawing, so that a capture from a
      // late position reaches it without drawing the show before it.
      ASSERT_NE(t->scenes[i].unseen, nullptr) << "Scene " << i;
      // unseen runs parallel to handlers: entry h stands in for handler h on a frame that is not
      // drawn, so it needs the same length and no gaps.
      for (int h = 0; h < t->scenes[i].handler_count; ++h)
        EXPECT_NE(t->scenes[i].unseen[h], nullptr) << "Scene " << i << ", handler " << h;
    }
  }
  EXPECT_EQ(t->scenes[35].handler_count, 0);  // the closing entry
  // Together with the table's last row this pins kShowEndPosition to order 30, row 0.
  EXPECT_EQ(t->scenes[35].start, kShowEndPosition);
}

// Walks a Timeline frame by frame along a list of SongPositions.
std::vector<int> walk(const Timeline* t, std::initializer_list<int> positions) {
  std::vector<int> cursors;
  int cursor = 0;
  for (int p : positions) {
    // Each call starts from the Scene the previous one returned, so a late position is caught up
    // over several calls and not looked up afresh.
    cursor = timeline_advance(t, cursor, p);
    cursors.push_back(cursor);
  }
  return cursors;
}

TEST_F(TimelineTest, WalkingByPosition) {
  const Timeline* t = parse_timeline();
  ASSERT_NE(t, nullptr);
  struct Case {
    const char* what;
    std::initializer_list<int> positions;
    std::vector<int> scenes;
  };
  // Position 1:06 lies past the starts of Scene 1 (0:48) and Scene 2 (1:00) but before Scene 3
  // (1:48), so the cursor goes 1, 2 and then rests. The end position also moves it by one Scene
  // per call: two calls from Scene 0 give 2, not 35.
  const Case cases[] = {
      {"negative and early positions keep Scene 0", {-100, -1, 0, song_position_make(0, 47)}, {0, 0, 0, 0}},
      {"one boundary", {song_position_make(0, 47), song_position_make(0, 48), song_position_make(0, 49)}, {0, 1, 1}},
      {"a jump over two boundaries is caught up one per frame", {0, song_position_make(1, 6), song_position_make(1, 6), song_position_make(1, 6)}, {0, 1, 2, 2}},
      {"the end reached in one go", {0, kShowEndPosition, kShowEndPosition}, {0, 1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(t, c.positions), c.scenes) << c.what;

  // 6:37 keeps Scene 12, 6:38 makes Scene 13 current.
  EXPECT_EQ(timeline_advance(t, 12, song_position_make(6, 37)), 12);
  EXPECT_EQ(timeline_advance(t, 12, song_position_make(6, 38)), 13);
  // From Scene 34, the end of the show makes the closing entry current; it
  // stays there whatever comes.
  EXPECT_EQ(timeline_advance(t, 34, song_position_make(29, 63)), 34);
  EXPECT_EQ(timeline_advance(t, 34, kShowEndPosition), 35);
  EXPECT_EQ(timeline_advance(t, 35, song_position_make(78, 8)), 35);
}

TEST_F(TimelineTest, StreamReadingAndItsFailures) {
  // An entry is a start, a handler count, the handler ids, an extra count and the extra ids. This
  // reads as start 0 with two handlers and one extra, start 64 with one handler and no extras,
  // then start 128 whose handler count of 0 closes the stream without an extra count.
  const int32_t good[] = {0, 2, handler::clear_black, handler::clear_black, 1, handler::clear_black, 64, 1, handler::clear_black, 0, 128, 0, 99, 99};
  // The length is a number of int32_t values, 14 here, not of bytes.
  const Timeline* t = parse_timeline_stream(good, sizeof good / sizeof good[0]);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 3);  // nothing after the closing 0 is read
  EXPECT_EQ(t->scenes[0].handler_count, 2);
  EXPECT_EQ(t->scenes[0].handlers[1], &clear_black);
  ASSERT_NE(t->scenes[0].unseen, nullptr);  // a frame not drawn clears nothing
  EXPECT_NE(t->scenes[0].unseen[1], &clear_black);
  EXPECT_EQ(t->scenes[0].unseen[1], scene_handler_unseen(handler::clear_black));
  ASSERT_EQ(t->scenes[0].extra_count, 1);
  EXPECT_EQ(t->scenes[0].extras[0], &clear_black);
  // An extra count of 0 leaves the pointer null, so extra_count has to be checked before extras is
  // read.
  EXPECT_EQ(t->scenes[1].extras, nullptr);
  EXPECT_EQ(t->scenes[2].start, 128);

  struct Bad {
    const char* what;
    std::vector<int32_t> stream;
  };
  // Each stream breaks one rule. The unknown id sits in an otherwise complete stream with a
  // closing entry at 64, so nothing but the id can cause the refusal.
  const Bad bad[] = {
      {"no closing entry", {0, 1, handler::clear_black, 0}},
      {"a handler list running past the end", {0, 5, handler::clear_black}},
      {"an extra list running past the end", {0, 1, handler::clear_black, 3, handler::clear_black}},
      {"an unknown handler id", {0, 1, 12345, 0, 64, 0}},
      {"a negative count", {0, -1, 64, 0}},
      {"an empty stream", {}},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(parse_timeline_stream(b.stream.data(), static_cast<int>(b.stream.size())), nullptr) << b.what;
}

// Uses no fixture because it needs an arena of its own: 64 bytes are enough for arena_init but not
// for the Timeline, and the parser must then return null, not a partial result.
TEST(Timeline, ExhaustedArenaGivesNoTimeline) {
  ASSERT_EQ(arena_init(64), 1);
  EXPECT_EQ(parse_timeline(), nullptr);
  arena_release();
}

}  // namespace
