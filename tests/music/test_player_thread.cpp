// The output thread against the main thread: a start, a few seconds of
// playing on the virtual device driven by the monotonic clock, and a stop.
// Run under ThreadSanitizer too (INVITE_TSAN).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "music/player.h"
#include "music/song.h"
#include "platform/virtual_audio.h"
#include "runtime/song_position.h"
#include "xm_fixture.h"

namespace {

// The busy song cut to four channels: light enough to render in real time
// even under ThreadSanitizer on a loaded machine. (A renderer slower than the
// device would be lapped by it, and the position heard would jump back.)
XmModule light_song() {
  XmModule m = xm_busy_song();
  m.channels = 4;
  for (XmPattern& p : m.patterns) {
    std::vector<XmCell> cells;
    for (int row = 0; row < p.rows; ++row)
      for (int ch = 0; ch < 4; ++ch) cells.push_back(p.cells[row * 14 + ch]);
    p.cells = cells;
  }
  return m;
}

TEST(OutputThread, PlaysAndStopsCleanly) {
  std::vector<uint8_t> bytes = xm_build(light_song());
  ASSERT_TRUE(xm_open_virtual_output(44100));
  virtual_audio_set_clock(audio_steady_clock);
  Song* song = xm_load(bytes);
  ASSERT_NE(song, nullptr);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(player_start(song));
  EXPECT_NE(player_time(song), 0) << "playing as soon as it starts";
  int last_time = 0, last_position = 0, changes = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    int time = player_time(song);
    int position = song_position_make(player_order(song), player_row(song));
    EXPECT_GE(time, last_time);
    EXPECT_GE(position, last_position);
    changes += time != last_time;
    last_time = time;
    last_position = position;
  }
  player_stop(song);
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The published time is the end of the block heard, so it follows the
  // clock (the song's time runs slightly slow, whole milliseconds per piece; a loaded machine or
  // a sanitizer may delay the thread's catch-up by a few blocks).
  EXPECT_GT(last_time, elapsed_ms * 0.9 - 500);
  EXPECT_LT(last_time, elapsed_ms + 60);
  EXPECT_GT(changes, 50) << "the position moves block by block";
  EXPECT_EQ(player_time(song), 0);
  song_free(song);
  virtual_audio_set_clock(nullptr);
  player_close_output();
}

TEST(OutputThread, StopRightAfterStart) {
  std::vector<uint8_t> bytes = xm_build(xm_busy_song());
  ASSERT_TRUE(xm_open_virtual_output(44100));
  Song* song = xm_load(bytes);
  ASSERT_NE(song, nullptr);
  for (int k = 0; k < 5; ++k) {
    ASSERT_TRUE(player_start(song));
    virtual_audio_advance(884 * 4 * 3);
    EXPECT_TRUE(player_stop(song));
  }
  EXPECT_TRUE(song_free(song));
  player_close_output();
}

}  // namespace
