/*
 * Builds, loads and starts a busy song without a thread, then sums the absolute samples of the
 * pre-filled ring to show that it is not silent.
 */
#include <gtest/gtest.h>

#include "music/player.h"
#include "music/song.h"
#include "music/xm_loader.h"
#include "xm_fixture.h"

TEST(MusicSmoke, BusySongPlays) {
  std::vector<uint8_t> bytes = xm_build(xm_busy_song());
  ASSERT_TRUE(xm_open_virtual_output());
  Song* song = xm_load(bytes);
  ASSERT_NE(song, nullptr) << song_load_error();
  ASSERT_TRUE(player_start_without_thread(song));
  EXPECT_EQ(player_time(song), 19);
  double energy = 0;
  for (int b = 0; b < kRingBlocks; ++b) {
    const int16_t* pcm = player_block_pcm(b);
    // Frames are stereo, so a block holds twice its length in values.
    for (int i = 0; i < 2 * player_block_length(); ++i) energy += std::abs(pcm[i]);
  }
  EXPECT_GT(energy, 1e6);
  player_stop(song);
  song_free(song);
  player_close_output();
}
