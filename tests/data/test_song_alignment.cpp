// The song hits where the pictures do. The scenes react to fixed rows (the
// rhythm rows, each order's beat list, row 48, the quarter rows); this reads
// the loaded pattern data and proves the kick, the accents, the row-48 hit
// and the quarter pulses fall on exactly those rows, in every order whose
// pictures listen to them.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/song_instruments.h"
#include "song_fixture.h"
#include "music/xm_loader.h"

namespace {

// The rows the pictures listen to.
const int kRhythmRows[] = {0, 6, 10, 16, 22, 26, 32, 38, 42, 48};
const int kBeatList1[] = {12, 27, 30, 44};
const int kBeatList2[] = {4, 11, 14, 20, 28, 36, 43, 46, 52, 62};
const int kBeatList3[] = {4, 11, 14, 20, 28, 36, 43, 46, 58, 59, 60, 61, 62, 63};

template <size_t N>
bool listed(const int (&rows)[N], int row) {
  return std::find(rows, rows + N, row) != rows + N;
}

bool rhythm_row(int row) { return listed(kRhythmRows, row); }

bool beat_row(int order, int row) {
  switch (order) {
    case 1: case 6: case 23: return listed(kBeatList1, row);
    case 2: case 4: case 21: return listed(kBeatList2, row);
    case 3: case 5: case 22: return listed(kBeatList3, row);
    default: return false;
  }
}

// Stretches of the show in which a scene turns or flashes on the rhythm rows.
struct Span {
  int order, first_row, last_row;
  const char* who;
};
const Span kRhythmSpans[] = {
    {0, 0, 47, "flash_rhythm over the figure grid"},
    {1, 0, 47, "flash_rhythm, beat words"},
    {2, 0, 47, "flash_rhythm, beat words"},
    {3, 0, 47, "flash_rhythm, beat words"},
    {3, 48, 63, "sponge_room"},
    {4, 0, 63, "sponge_room"},
    {5, 0, 47, "sponge_room"},
    {6, 0, 37, "flash_rhythm over the grey town"},
    {21, 0, 47, "flash_rhythm, competitions"},
    {22, 0, 47, "flash_rhythm, competitions"},
    {23, 0, 47, "flash_rhythm over the figure grid"},
    {24, 0, 47, "flash_rhythm over the figure grid"},
};

// Orders with a beat list: the accent plays their rows and no others.
const int kBeatOrders[] = {1, 2, 3, 4, 5, 6, 21, 22, 23};
// Orders in which row 48 flashes or the title zooms.
const int kRow48Orders[] = {0, 1, 2, 3, 4, 5, 21, 22, 23, 24};
// The rows of the snare rolls.
const int kRollOrders[] = {3, 5, 22};

bool accent(const Song* song, int order, int row) {
  return song_triggers(song, order, row, kSongSnare) || song_triggers(song, order, row, kSongClap);
}

class SongAlignment : public ::testing::Test {
 protected:
  void SetUp() override {
    song = song_fixture_load(nullptr);  // the pattern data is all this reads
    ASSERT_NE(song, nullptr) << song_load_error();
  }
  void TearDown() override { song_free(song); }
  Song* song = nullptr;
};

TEST_F(SongAlignment, KickPlaysExactlyTheRhythmRowsWhereScenesTurnOnThem) {
  for (const Span& s : kRhythmSpans)
    for (int row = s.first_row; row <= s.last_row; ++row)
      EXPECT_EQ(song_triggers(song, s.order, row, kSongKick), rhythm_row(row))
          << "order " << s.order << " row " << row << " (" << s.who << ")";
}

TEST_F(SongAlignment, AccentPlaysExactlyTheBeatRows) {
  for (int order : kBeatOrders)
    for (int row = 0; row < 64; ++row)
      EXPECT_EQ(accent(song, order, row), beat_row(order, row)) << "order " << order << " row " << row;
}

TEST_F(SongAlignment, RollsGrowOnRows58To63) {
  for (int order : kRollOrders) {
    int last = 0;
    for (int row = 58; row < 64; ++row) {
      int volume = song_trigger_volume(song, order, row, kSongSnare);
      EXPECT_GT(volume, last) << "order " << order << " row " << row;
      last = volume;
    }
  }
}

TEST_F(SongAlignment, CrashMarksRow48WhereItFlashes) {
  for (int order : kRow48Orders) {
    EXPECT_TRUE(song_triggers(song, order, 48, kSongCrash)) << "order " << order;
    EXPECT_TRUE(song_triggers(song, order, 48, kSongKick)) << "order " << order;
  }
}

// The sky pulses (orders 15, 16) and the town jolts (17-20) on every quarter
// row: each one carries a drum, and the hats there are the song's loudest.
TEST_F(SongAlignment, QuarterRowsPulseHardestWhereTheSkyAndTownJolt) {
  const int kDrums[] = {kSongKick, kSongSnare, kSongClap, kSongHat, kSongOpenHat};
  auto hat_volume = [&](int order, int row) {
    return std::max(song_trigger_volume(song, order, row, kSongHat), song_trigger_volume(song, order, row, kSongOpenHat));
  };
  int loudest_inside = 0, loudest_outside = 0;
  for (int order = 0; order < song->song_length; ++order) {
    bool jolts = order >= 15 && order <= 20;
    for (int row = 0; row < 64; row += 4) {
      if (jolts) {
        bool drum = false;
        for (int d : kDrums) drum |= song_triggers(song, order, row, d);
        EXPECT_TRUE(drum) << "order " << order << " row " << row;
      }
      (jolts ? loudest_inside : loudest_outside) = std::max(jolts ? loudest_inside : loudest_outside, hat_volume(order, row));
    }
  }
  EXPECT_GT(loudest_inside, loudest_outside);
}

}  // namespace
