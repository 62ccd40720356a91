// The embedded song, loaded as the show loads it: its whole shape, where
// every sample body comes from, and that it asks the player only for what
// the player performs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/module_image.h"
#include "data/song_instruments.h"
#include "music/synth.h"
#include "music/xm_loader.h"
#include "show/show_end.h"
#include "song_fixture.h"
#include "tools/sample_forge.h"

namespace {

// What the synthesis callback answered, per 0-based instrument.
struct Offer {
  int calls;
  int result;
  int bytes;
};
Offer offers[32];

int recording_synth(void* buffer, int bytes, int bits, int instrument, int sample) {
  int result = synth_fill_sample(buffer, bytes, bits, instrument, sample);
  if (instrument >= 0 && instrument < 32) offers[instrument] = {offers[instrument].calls + 1, result, bytes};
  return result;
}

class SongModule : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(offers, 0, sizeof offers);
    song = song_fixture_load(recording_synth);
    ASSERT_NE(song, nullptr) << song_load_error();
  }
  void TearDown() override { song_free(song); }
  Song* song = nullptr;
};

TEST_F(SongModule, HasTheShapeTheShowIsTimedTo) {
  EXPECT_EQ(song->channel_count, 14);
  EXPECT_EQ(song->pattern_slots, 30);
  EXPECT_EQ(song->referenced_patterns, 30);  // every stored pattern plays
  EXPECT_EQ(song->instrument_count, 31);
  EXPECT_EQ(song->song_length, 31);
  EXPECT_EQ(song->restart_position, 0);
  EXPECT_EQ(song->flags & kSongLinearTable, kSongLinearTable);
  EXPECT_EQ(song->default_speed, 6);
  EXPECT_EQ(song->default_bpm, 140);
  for (int p = 0; p < song->pattern_slots; ++p) EXPECT_EQ(song->patterns[p].rows, 64u) << "pattern " << p;
  // The stored pattern count in the header is 30 too.
  EXPECT_EQ(module_image[4 + 70] | module_image[4 + 71] << 8, 30);
}

// The count at the image's head is the module's exact size: the instrument
// records, walked as a loader walks them, end on the count's last byte.
TEST_F(SongModule, ImageCountIsTheModuleSize) {
  const unsigned char* m = module_image + 4;
  auto u16 = [&](size_t at) { return static_cast<size_t>(m[at] | m[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  size_t at = 60 + u32(60);
  for (size_t p = 0; p < u16(70); ++p) at += 9 + u16(at + 7);
  for (size_t i = 0; i < u16(72); ++i) {
    size_t samples = u16(at + 27), next = at + u32(at), bodies = 0;
    for (size_t s = 0; s < samples; ++s) bodies += u32(next + 40 * s);
    at = next + 40 * samples + bodies;
  }
  EXPECT_EQ(at, song_image_count());
}

struct SynthRow {
  int instrument;  // 1-based
  uint32_t length, loop_start, loop_length;
  uint8_t loop_kind;
};

// Lengths and loops the synthesis is made for (a sample without a loop loads
// as looping over its whole length, as the player wraps, turns or stops at
// the loop end).
const SynthRow kSynthesised[] = {
    {25, 5512, 0, 5512, kLoopNone},
    {26, 2756, 0, 2756, kLoopNone},
    {27, 22050, 0, 22050, kLoopForward},
    {28, 77175, 0, 77175, kLoopPingPong},
    {29, 5512, 0, 5512, kLoopNone},
    {30, 10924, 10519, 405, kLoopPingPong},
    {31, 0, 0, 0, kLoopNone},
};

TEST_F(SongModule, SynthesisedInstrumentsAreFilledBySynthesis) {
  for (const SynthRow& r : kSynthesised) {
    SCOPED_TRACE(r.instrument);
    const Instrument& in = song->instruments[r.instrument - 1];
    ASSERT_EQ(in.sample_count, 1u);
    const Sample& s = *in.samples[0];
    EXPECT_EQ(s.length, r.length);
    EXPECT_EQ(s.loop_start, r.loop_start);
    EXPECT_EQ(s.loop_length, r.loop_length);
    EXPECT_EQ(s.loop_kind, r.loop_kind);
    if (r.length == 0) {
      EXPECT_EQ(offers[r.instrument - 1].calls, 0);  // an empty sample is never offered
      continue;
    }
    EXPECT_EQ(offers[r.instrument - 1].calls, 1);
    EXPECT_EQ(offers[r.instrument - 1].result, 1);
    EXPECT_EQ(offers[r.instrument - 1].bytes, static_cast<int>(2 * r.length));  // stored as 16-bit
    // The body is the synthesis's, value for value.
    std::vector<int16_t> made(r.length + 8, 0);
    ASSERT_EQ(synth_fill_sample(made.data(), 2 * r.length, 16, r.instrument - 1, 0), 1);
    EXPECT_EQ(std::memcmp(made.data(), s.body, 2 * r.length), 0);
    bool sounds = false;
    for (uint32_t k = 0; k < r.length; ++k) sounds |= s.body[k] != 0;
    EXPECT_TRUE(sounds);
  }
}

TEST_F(SongModule, OtherInstrumentsPlayTheirStoredBodies) {
  for (const SongInstrument& row : kSongInstruments) {
    if (row.source == BodySource::Synthesised) continue;
    SCOPED_TRACE(row.name);
    const Instrument& in = song->instruments[row.number - 1];
    EXPECT_EQ(offers[row.number - 1].result, 0);  // the callback declines it
    if (row.source == BodySource::None) {
      EXPECT_EQ(in.sample_count, 0u);
      EXPECT_EQ(offers[row.number - 1].calls, 0);
      continue;
    }
    ASSERT_EQ(in.sample_count, 1u);
    ForgedBody forged;
    ASSERT_TRUE(forge_body(row, &forged));
    const Sample& s = *in.samples[0];
    ASSERT_EQ(s.length, forged.values.size());
    EXPECT_EQ(std::memcmp(s.body, forged.values.data(), 2 * s.length), 0);
  }
}

TEST_F(SongModule, InstrumentsUseEnvelopesAndFadeout) {
  for (int i = 0; i < song->instrument_count; ++i) {
    const Instrument& in = song->instruments[i];
    if (in.sample_count == 0) continue;
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(in.volume_type & kEnvelopeOn, kEnvelopeOn);
    EXPECT_EQ(in.fadeout, 256);
  }
}

// Only notes, key-offs, instruments, volume-column volumes and the effects
// the player performs; the tempo is never changed.
TEST_F(SongModule, AsksOnlyForWhatThePlayerPerforms) {
  for (int o = 0; o < song->song_length; ++o)
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < song->channel_count; ++c) {
        const PatternCell& cell = song_cell(song, o, r, c);
        SCOPED_TRACE(testing::Message() << "order " << o << " row " << r << " channel " << c);
        EXPECT_TRUE(cell.note <= 96 || cell.note == kNoteKeyOff);
        EXPECT_TRUE(cell.instrument == 0 || song->instruments[cell.instrument - 1].sample_count == 1);
        EXPECT_TRUE(cell.volume_column == 0 || (cell.volume_column >= 0x10 && cell.volume_column <= 0x50));
        int x = cell.parameter >> 4;
        bool known = cell.effect == 0 || cell.effect == 2 || cell.effect == 4 || cell.effect == 8 ||
                     cell.effect == 9 || cell.effect == 10 || cell.effect == 12 || cell.effect == 16 ||
                     cell.effect == 20 || (cell.effect == 14 && (x == 9 || x == 11));
        EXPECT_TRUE(known) << "effect " << int(cell.effect);
      }
}

// The pad's body (its synthesis formula) overflows and wraps in the last
// tenth of its run, which sounds as a buzz. The score strikes pad notes
// again before they get there: no note, its release after a key-off
// included, reaches the first wrapped value.
TEST_F(SongModule, PadNotesStopBeforeTheirBodyWraps) {
  const Instrument& pad = song->instruments[kSongPad - 1];
  const Sample& s = *pad.samples[0];
  uint32_t wrap = 1;
  while (wrap < s.length && std::abs(s.body[wrap] - s.body[wrap - 1]) < 30000) ++wrap;
  ASSERT_LT(wrap, s.length);  // the fault is there to avoid
  // Ticks from the key-off to the end of the release (after the sustain point).
  const int release = pad.volume_envelope[pad.volume_points - 1].x - pad.volume_envelope[pad.volume_sustain].x;
  const double frames_per_tick = 787.0;

  for (int c = 0; c < song->channel_count; ++c) {
    int start = -1, note = 0;  // the sounding pad note: its first row (song-wide)
    for (int at = 0; at <= song->song_length * 64; ++at) {
      bool end = at == song->song_length * 64;
      const PatternCell* cell = end ? nullptr : &song_cell(song, at / 64, at % 64, c);
      if (!end && cell->note == 0) continue;
      if (start >= 0) {
        double ticks = (at - start) * 6.0 + (cell && cell->note == kNoteKeyOff ? release : 0);
        // Linear table: the sample runs at 8363 Hz * 2^((4608 - period) / 768).
        int period = 7680 - (note - 1 + s.relative_note) * 64 - s.finetune / 2;
        double step = 8363.0 * std::pow(2.0, (4608 - period) / 768.0) / 44100.0;
        EXPECT_LT(ticks * frames_per_tick * step, wrap)
            << "pad note " << note << " from order " << start / 64 << " row " << start % 64 << ", channel " << c;
      }
      start = !end && cell->note != kNoteKeyOff && cell->instrument == kSongPad ? at : -1;
      note = cell ? cell->note : 0;
    }
  }
}

}  // namespace

namespace {

// A voice whose body loops and whose envelope holds until a key-off sounds
// until a key-off or the next note on its channel. Every such voice ends
// with its phrase: none sounds on into an order whose pattern leaves its
// channel empty, and none holds on for more than a bar after its note.
TEST_F(SongModule, LoopingVoicesEndWithTheirPhrase) {
  auto holds = [&](int instrument) {
    const Instrument& in = song->instruments[instrument - 1];
    if (in.sample_count == 0 || in.samples[0]->loop_kind == kLoopNone) return false;
    return !(in.volume_type & kEnvelopeOn) || (in.volume_type & kEnvelopeSustain);
  };
  const int orders = song_position_order(kShowEndPosition);
  for (int c = 0; c < song->channel_count; ++c) {
    int instrument = 0, held = 0, start = -1;  // the holding voice: its instrument and first row (song-wide)
    for (int o = 0; o < orders; ++o) {
      bool empty = true;
      for (int r = 0; r < 64; ++r) {
        const PatternCell& cell = song_cell(song, o, r, c);
        empty &= cell.note == 0 && cell.instrument == 0;
      }
      if (empty) {
        EXPECT_LT(start, 0) << "instrument " << held << " from order " << start / 64 << " row " << start % 64
                            << " sounds on into order " << o << ", which leaves channel " << c << " empty";
      }
      for (int r = 0; r < 64; ++r) {
        const PatternCell& cell = song_cell(song, o, r, c);
        if (cell.instrument) instrument = cell.instrument;
        if (cell.note == 0) continue;
        const int at = o * 64 + r;
        if (start >= 0) {
          EXPECT_LE(at - start, 16) << "instrument " << held << " from order " << start / 64 << " row " << start % 64
                                    << " holds on for " << at - start << " rows on channel " << c;
        }
        start = -1;
        if (cell.note <= 96 && instrument && holds(instrument)) start = at, held = instrument;
      }
    }
  }
}

}  // namespace
