// Song positions: order and row survive the round trip for every row a
// pattern can hold, positions compare as the song plays, and the text is
// the ORDER:RR the options read.
#include "runtime/song_position.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SongPosition, OrderAndRowComeBackForEveryRowAPatternHolds) {
  for (int order : {0, 1, 29, 255})
    for (int row : {0, 1, 63, 64, 127, 255}) {
      const SongPosition p = song_position_make(order, row);
      EXPECT_EQ(song_position_order(p), order) << order << ":" << row;
      EXPECT_EQ(song_position_row(p), row) << order << ":" << row;
    }
}

TEST(SongPosition, PositionsCompareAsTheSongPlays) {
  // Row 64 of a 128-row pattern comes before the next order's row 0.
  EXPECT_LT(song_position_make(0, 64), song_position_make(1, 0));
  EXPECT_LT(song_position_make(0, 255), song_position_make(1, 0));
  EXPECT_LT(song_position_make(1, 0), song_position_make(1, 1));
  static_assert(song_position_make(30, 0) > song_position_make(29, 63), "usable in tables");
}

TEST(SongPosition, Text) {
  const struct {
    SongPosition position;
    const char* text;
  } cases[] = {{song_position_make(0, 0), "0:00"},
               {song_position_make(3, 8), "3:08"},
               {song_position_make(29, 63), "29:63"},
               {song_position_make(0, 125), "0:125"},
               {song_position_make(255, 255), "255:255"}};
  for (const auto& c : cases) EXPECT_EQ(std::string(song_position_text(c.position).text), c.text);
}

}  // namespace
