// The whole show's soundtrack, rendered block by block through the player
// exactly as the audio thread renders it (mixer sums, float_to_pcm16): it
// must not clip audibly and must not fall silent before it means to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "music/music.h"
#include "music/player.h"
#include "music/synth.h"
#include "platform/virtual_audio.h"
#include "runtime/song_position.h"
#include "show/show_end.h"
#include "song_fixture.h"

namespace {

// The show's soundtrack up to its end (order 30, row 0), interleaved stereo.
std::vector<int16_t> render_show() {
  std::vector<int16_t> pcm;
  Song* song = song_fixture_load(synth_fill_sample);  // also registers the stream
  player_select_device(&virtual_audio_device);
  virtual_audio_set_clock(nullptr);
  if (song && player_open_output(kOutputRate) && player_start_without_thread(song)) {
    const int length = player_block_length();
    for (long k = 0;; ++k) {
      int b = static_cast<int>(k % kRingBlocks);
      if (k >= kRingBlocks) render_block();  // the first ring was rendered by the start
      const int16_t* block = player_block_pcm(b);
      pcm.insert(pcm.end(), block, block + 2 * length);
      PositionRecord r = player_record(b);
      if (song_position_make(r.order, r.row) >= kShowEndPosition || r.loops > 0) break;
    }
    player_stop(song);
  }
  song_free(song);
  player_close_output();
  return pcm;
}

TEST(SongMix, NeitherClipsNorFallsSilentBeforeTheEnd) {
  std::vector<int16_t> pcm = render_show();
  const double seconds = pcm.size() / 2.0 / kOutputRate;
  // 30 orders of 64 rows of 6 ticks of 787 frames, to the block.
  ASSERT_NEAR(seconds, 30 * 64 * 6 * 787 / 44100.0, 0.05);

  size_t clipped = 0;
  for (int16_t v : pcm) clipped += v == 32767 || v == -32768;
  EXPECT_LT(clipped * 10000, pcm.size()) << clipped << " of " << pcm.size() << " values at full scale";

  // Quiet: 50 ms windows below -60 dBFS (RMS 32.8). The song fades out over
  // the last bar of order 29, so that bar is allowed to be quiet.
  const size_t window = kOutputRate / 20;
  const size_t fade_start = static_cast<size_t>((29 * 64 + 48) * 6 * 787);
  double longest = 0.0, run = 0.0;
  for (size_t w = 0; (w + 1) * window * 2 <= pcm.size() && w * window < fade_start; ++w) {
    double sum = 0.0;
    for (size_t i = w * window * 2; i < (w + 1) * window * 2; ++i) sum += double(pcm[i]) * pcm[i];
    run = std::sqrt(sum / (2 * window)) < 32.8 ? run + 0.05 : 0.0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 2.0);
}

}  // namespace

namespace {

// Both drops land louder than the two orders that lead into them (the colour
// town, the reprise and the facts): at least 3 dB more energy.
TEST(SongMix, DropsLandClearlyLouderThanTheirLeadIns) {
  std::vector<int16_t> pcm = render_show();
  const size_t order_frames = 64 * 6 * 787;
  auto level = [&](int first, int last) {
    double sum = 0.0;
    size_t from = 2 * first * order_frames, to = std::min(pcm.size(), 2 * (last + 1) * order_frames);
    for (size_t i = from; i < to; ++i) sum += double(pcm[i]) * pcm[i];
    return 10.0 * std::log10(sum / double(to - from));
  };
  struct Drop {
    int first, last, lead_in;
  };
  for (Drop d : {Drop{11, 12, 9}, Drop{25, 26, 23}})
    EXPECT_GE(level(d.first, d.last) - level(d.lead_in, d.first - 1), 3.0) << "the drop at order " << d.first;
}

}  // namespace
