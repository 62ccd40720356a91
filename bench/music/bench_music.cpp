// How fast the music renders: one block of a busy song, and a whole
// soundtrack of the show's length through render_block, against real time.
#include <benchmark/benchmark.h>

#include "music/music.h"
#include "music/music_init.h"
#include "music/player.h"
#include "music/song.h"
#include "runtime/song_position.h"
#include "xm_fixture.h"

namespace {

Song* start_busy_song() {
  static std::vector<uint8_t> bytes = xm_build(xm_busy_song());
  if (!xm_open_virtual_output()) return nullptr;
  Song* song = xm_load(bytes);
  if (song && !player_start_without_thread(song)) {
    song_free(song);
    return nullptr;
  }
  return song;
}

void finish(Song* song) {
  player_stop(song);
  song_free(song);
  player_close_output();
}

// One 884-frame block of 14 channels playing looping samples, mid-song.
void BM_RenderBlock(benchmark::State& state) {
  Song* song = start_busy_song();
  if (!song) {
    state.SkipWithError("the busy song does not load");
    return;
  }
  for (auto _ : state) render_block();
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(player_block_length()) / player_output_rate() * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  finish(song);
}
BENCHMARK(BM_RenderBlock);

// The whole soundtrack: 31 orders of 64 rows at speed 6 and 140 BPM (about
// 3.5 minutes), rendered block by block as the WAV render does.
void BM_WholeSoundtrack(benchmark::State& state) {
  double audio_seconds = 0;
  for (auto _ : state) {
    Song* song = start_busy_song();
    if (!song) {
      state.SkipWithError("the busy song does not load");
      return;
    }
    int blocks = kRingBlocks;
    while (true) {
      PositionRecord r = player_record(player_write_index() == 0 ? kRingBlocks - 1 : player_write_index() - 1);
      if (song_position_make(r.order, r.row) >= song_position_make(30, 0) || r.loops > 0) break;
      render_block();
      ++blocks;
    }
    audio_seconds += static_cast<double>(blocks) * player_block_length() / player_output_rate();
    finish(song);
  }
  state.counters["audio_s"] = audio_seconds / static_cast<double>(state.iterations());
  state.counters["x_realtime"] = benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeSoundtrack)->Unit(benchmark::kMillisecond);

// The --wav mode itself over a module image of the busy song: set-up, load,
// render to the show's end (order 30, row 0) and the WAV written (to /dev/null).
void BM_WavRender(benchmark::State& state) {
  static std::vector<uint8_t> image = xm_image(xm_build(xm_busy_song()));
  for (auto _ : state) {
    if (music_render_wav_from_image(image.data(), "/dev/null", -1) != 0) {
      state.SkipWithError("the render failed");
      return;
    }
  }
  // 1920 rows of 6 ticks of 787 frames, to the block that reaches order 30.
  const double audio_seconds = 1920.0 * 6 * 787 / 44100;
  state.counters["audio_s"] = audio_seconds;
  state.counters["x_realtime"] =
      benchmark::Counter(audio_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WavRender)->Unit(benchmark::kMillisecond);

// The show's own soundtrack: `invite --wav` of the embedded song, from its
// loading (sample synthesis included) to the show's end, to /dev/null.
void BM_ShowSoundtrack(benchmark::State& state) {
  for (auto _ : state) {
    if (music_render_wav("/dev/null", -1) != 0) {
      state.SkipWithError("the render failed");
      return;
    }
  }
  const double audio_seconds = 1920.0 * 6 * 787 / 44100;
  state.counters["audio_s"] = audio_seconds;
  state.counters["x_realtime"] =
      benchmark::Counter(audio_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShowSoundtrack)->Unit(benchmark::kMillisecond);

}  // namespace
