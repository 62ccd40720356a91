// The rendered sound, pinned: a fingerprint of the busy song's first 600
// blocks (ramps, all three loop kinds, twin voices fading, 8- and 16-bit
// samples). The mixer is optimised under the rule that its output stays
// bit-identical; a change here means the sound changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "music/player.h"
#include "music/song.h"
#include "xm_fixture.h"

namespace {

uint64_t fnv1a(uint64_t h, const int16_t* values, int n) {
  for (int i = 0; i < n; ++i) {
    uint16_t v = static_cast<uint16_t>(values[i]);
    h = (h ^ (v & 0xFF)) * 1099511628211u;
    h = (h ^ (v >> 8)) * 1099511628211u;
  }
  return h;
}

TEST(RenderExact, TheBusySongsFingerprint) {
  std::vector<uint8_t> bytes = xm_build(xm_busy_song());
  ASSERT_TRUE(xm_open_virtual_output(44100));
  Song* song = xm_load(bytes);
  ASSERT_NE(song, nullptr);
  song->embedded_effects = 1;  // played as the show's own song is
  ASSERT_TRUE(player_start_without_thread(song));
  uint64_t h = 14695981039346656037u;
  for (int k = 0; k < 600; ++k) {
    if (k >= kRingBlocks) render_block();
    h = fnv1a(h, player_block_pcm(k % kRingBlocks), 2 * player_block_length());
  }
  EXPECT_EQ(h, 15320645928937604372u) << std::hex << h;
  player_stop(song);
  song_free(song);
  player_close_output();
}

}  // namespace
