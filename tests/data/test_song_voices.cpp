// Every voice of the show's song ends at silence. The whole show is rendered
// tick by tick as the player renders it, but each of the 64 voices into a
// buffer of its own, so that what one voice does can be heard alone. A voice
// ends when the mixer stops it at the end of its sample, or when a trigger
// overwrites it while it still sounds (the old note is copied to the twin
// voice and fades there; only a note that is not copied away ends). The step
// it leaves is its last output value: a click when it is large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "music/mixer.h"
#include "music/music.h"
#include "music/player.h"
#include "music/replayer.h"
#include "music/synth.h"
#include "music/xm_loader.h"
#include "platform/virtual_audio.h"
#include "runtime/song_position.h"
#include "show/show_end.h"
#include "song_fixture.h"

namespace {

// Output values (16-bit full scale is 32768): 1/500 of full scale.
constexpr float kClick = 65.0f;

struct Mark {
  const Sample* sample;
  int32_t position;
  uint32_t fraction;
  int direction;
  float last;  // the largest value (either side) of the last four frames the voice put out
  float recent[4];
};

struct Ending {
  int instrument;  // 1-based
  int order, row;
  float step;
};

bool same(const Voice& v, const Mark& m) {
  return v.sample == m.sample && v.position == m.position && v.position_fraction == m.fraction &&
         v.direction == m.direction;
}

int instrument_of(const Song* song, const Sample* s) {
  for (int i = 0; i < song->instrument_count; ++i)
    if (song->instruments[i].sample_count && song->instruments[i].samples[0] == s) return i + 1;
  return 0;
}

// Renders the show up to its end (order 30, row 0) voice by voice and lists
// every voice that ended while sounding, loudest step first; `last_row_peak`
// is the largest value any voice puts out on the show's last row.
std::vector<Ending> voice_endings(Song* song, float* last_row_peak) {
  *last_row_peak = 0.0f;
  std::vector<Ending> endings;
  Voice* voices = mixer_voices();
  Mark marks[kVoiceCount] = {};
  std::vector<float> out;
  replay_start(song);
  for (;;) {
    song->tick_handler(song);
    if (song_position_make(song->order, song->row) >= kShowEndPosition) break;
    // Overwritten while sounding, and not moved to the twin.
    for (int k = 0; k < kVoiceCount; ++k) {
      const Mark& m = marks[k];
      if (!m.sample || m.last == 0.0f || same(voices[k], m)) continue;
      if (same(voices[k < kVoiceTwinOffset ? k + kVoiceTwinOffset : k - kVoiceTwinOffset], m)) continue;
      endings.push_back({instrument_of(song, m.sample), song->order, song->row, m.last});
    }
    const int frames = song->samples_per_tick;
    out.assign(2 * static_cast<size_t>(frames), 0.0f);
    const Sample* all[kVoiceCount];
    for (int k = 0; k < kVoiceCount; ++k) all[k] = voices[k].sample;
    for (int k = 0; k < kVoiceCount; ++k) {
      if (!all[k]) {
        marks[k] = Mark{};
        continue;
      }
      for (int j = 0; j < kVoiceCount; ++j) voices[j].sample = j == k ? all[k] : nullptr;
      std::fill(out.begin(), out.end(), 0.0f);
      mix_voices(out.data(), frames);
      const bool stopped = voices[k].sample == nullptr;
      // The stop frame itself interpolates towards the value behind the
      // body, so the step is judged on the last four frames.
      float recent[4];
      std::memcpy(recent, marks[k].recent, sizeof recent);
      for (int f = 0; f < frames; ++f) {
        float x = std::fmax(std::fabs(out[2 * f]), std::fabs(out[2 * f + 1]));
        if (stopped && x == 0.0f) continue;  // after a stop the voice puts out zeros
        if (song_position_make(song->order, song->row) == song_position_make(29, 63)) *last_row_peak = std::fmax(*last_row_peak, x);
        std::memmove(recent, recent + 1, 3 * sizeof(float));
        recent[3] = x;
      }
      const float last = std::fmax(std::fmax(recent[0], recent[1]), std::fmax(recent[2], recent[3]));
      if (stopped && last != 0.0f) endings.push_back({instrument_of(song, all[k]), song->order, song->row, last});
      all[k] = voices[k].sample;
      const Voice& v = voices[k];
      marks[k] = {v.sample, v.position, v.position_fraction, v.direction, stopped ? 0.0f : last, {}};
      if (!stopped) std::memcpy(marks[k].recent, recent, sizeof recent);
    }
    for (int k = 0; k < kVoiceCount; ++k) voices[k].sample = all[k];
  }
  std::sort(endings.begin(), endings.end(), [](const Ending& a, const Ending& b) { return a.step > b.step; });
  return endings;
}

// And the song rings out: nothing sounds on the last row before the show's end.
TEST(SongVoices, EveryVoiceEndsAtSilenceAndTheSongBeforeTheShowsEnd) {
  player_select_device(&virtual_audio_device);
  virtual_audio_set_clock(nullptr);
  Song* song = song_fixture_load(synth_fill_sample);
  ASSERT_NE(song, nullptr) << song_load_error();
  ASSERT_TRUE(player_open_output(kOutputRate));
  float last_row_peak = 0.0f;
  std::vector<Ending> endings = voice_endings(song, &last_row_peak);
  EXPECT_LT(last_row_peak, 1.0f) << "the song still sounds on the row before the show's end";
  int clicks = 0;
  for (const Ending& e : endings) {
    if (e.step <= kClick) break;
    if (++clicks <= 12)
      ADD_FAILURE() << "instrument " << e.instrument << " ends with a step of " << e.step << " at order " << e.order
                    << " row " << e.row;
  }
  EXPECT_EQ(clicks, 0) << "voices that end with a click, of " << endings.size() << " endings";
  // By instrument: how many endings click, and the largest step.
  for (int i = 1; i <= song->instrument_count; ++i) {
    int n = 0;
    float worst = 0.0f;
    for (const Ending& e : endings)
      if (e.instrument == i && e.step > kClick) ++n, worst = std::fmax(worst, e.step);
    if (n) ADD_FAILURE() << "instrument " << i << ": " << n << " clicks, the largest " << worst;
  }
  player_close_output();
  song_free(song);
}

}  // namespace
