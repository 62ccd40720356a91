/*
 * Runs small generated modules through the replayer one tick at a time and checks the song and
 * channel state each tick leaves. A test describes a module, Replay builds, loads and starts it,
 * and replay_tick moves it on; no audio device is opened. Channels are reached through
 * channel_slots(), which takes no song, so a test with several Replays finishes checking one
 * before it builds the next.
 */
#include "music/replayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/channel.h"
#include "music/mixer.h"
#include "music/periods.h"
#include "xm_fixture.h"

namespace {

// A looping sample long enough for any test, volume 32 and panning 128.
XmSample tone() {
  XmSample s;
  s.values.assign(1000, 1000);
  s.loop = 1;
  s.loop_start = 0;
  s.loop_length = 1000;
  s.volume = 32;
  return s;
}

// A one-channel (unless told) module around one pattern, stepped tick by tick
// with the embedded song's effect set (the whole XM effect set has its own
// tests, in test_effects.cpp).
struct Replay {
  // embedded_effects is set before replay_start, so the first tick already runs with that effect
  // set. A failed load leaves song null and skips the start, which lets a test assert on it before
  // ticking.
  explicit Replay(XmModule m) : bytes(xm_build(m)) {
    song = xm_load(bytes);
    mixer_reset(44100);
    if (song) song->embedded_effects = 1;
    if (song) replay_start(song);
  }
  ~Replay() { song_free(song); }
  void ticks(int n) {
    for (int k = 0; k < n; ++k) replay_tick(song);
  }
  Channel& ch(int c = 0) { return channel_slots()[c]; }
  std::vector<uint8_t> bytes;
  Song* song;
};

// Entry r of the list fills row r; the rows after it stay empty. A cell reads note, instrument,
// volume column, effect, parameter, with notes counted from 1 (49 is C-4, held as 48 in the
// channel). At the default speed 6, ticks 1 to 6 play row 0 and tick 7 starts row 1.
XmModule one_channel(std::vector<XmCell> rows, int speed = 6) {
  XmModule m;
  m.channels = 1;
  m.speed = speed;
  m.instruments = {xm_instrument(tone())};
  XmPattern p;
  for (size_t r = 0; r < rows.size(); ++r) xm_set(p, 1, static_cast<int>(r), 0, rows[r]);
  m.patterns = {p};
  return m;
}

// The counts are rate * 5 / 2 / BPM, rounded down: 110250 / 140 = 787.5 gives 787. BPM 0 counts as
// 1 and so gives 110250.
TEST(Replayer, FramesPerTick) {
  const struct {
    int bpm, frames;
  } cases[] = {{140, 787}, {125, 882}, {32, 3445}, {255, 432}, {0, 110250}};
  for (const auto& c : cases) EXPECT_EQ(frames_per_tick(c.bpm, 44100), c.frames) << c.bpm;
  EXPECT_EQ(frames_per_tick(125, 48000), 960);
}

// The first tick plays row 0 instead of stepping past it, so the row changes on ticks 7 and 13.
TEST(Replayer, RowsAdvanceEverySpeedTicks) {
  Replay r(one_channel({}));
  ASSERT_NE(r.song, nullptr);
  std::vector<int> rows;
  for (int k = 0; k < 13; ++k) {
    r.ticks(1);
    rows.push_back(r.song->row);
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}));
}

TEST(Replayer, SpeedAndBpmEffects) {
  struct Case {
    const char* what;
    XmCell cell;
    int speed, bpm, frames;
  };
  // Parameters below 0x20 set the speed and the rest set the BPM; 0x1F and 0x20 sit on either side
  // of that border. The frames per tick must follow a new BPM within the same tick.
  const Case cases[] = {
      {"F00: every tick is a row", {0, 0, 0, 15, 0x00}, 0, 125, 882},
      {"F1F: speed 31", {0, 0, 0, 15, 0x1F}, 31, 125, 882},
      {"F20: BPM 32", {0, 0, 0, 15, 0x20}, 6, 32, 3445},
      {"FFF: BPM 255", {0, 0, 0, 15, 0xFF}, 6, 255, 432},
  };
  for (const Case& c : cases) {
    Replay r(one_channel({c.cell}));
    r.ticks(1);
    EXPECT_EQ(r.song->speed, c.speed) << c.what;
    EXPECT_EQ(r.song->bpm, c.bpm) << c.what;
    EXPECT_EQ(r.song->samples_per_tick, c.frames) << c.what;
  }
  // F00 stands on row 0 only, but the speed of 0 lasts: four ticks visit rows 0, 1, 2 and 3.
  Replay zero(one_channel({{0, 0, 0, 15, 0x00}}));
  zero.ticks(4);
  EXPECT_EQ(zero.song->row, 3);
}

// Speed 1 makes each tick a row, so three orders of two rows take six ticks. The seventh goes to
// order 1, the restart position, not to order 0, and counts one loop.
TEST(Replayer, TheSongWrapsToItsRestartPosition) {
  XmModule m = one_channel({}, 1);
  m.patterns[0].rows = 2;
  m.patterns.push_back(m.patterns[0]);
  m.orders = {0, 1, 1};
  m.restart = 1;
  Replay r(m);
  std::vector<std::pair<int, int>> positions;
  for (int k = 0; k < 8; ++k) {
    r.ticks(1);
    positions.push_back({r.song->order, r.song->row});
  }
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {1, 0}, {1, 1}};
  EXPECT_EQ(positions, expected);
  EXPECT_EQ(r.song->loops, 1);
}

// A semitone is 64 period units, so 12 of them make 768. The offset is kept apart from the period,
// which must still be 4608 after the row.
TEST(Replayer, ArpeggioAlternatesOnTheLaterTicks) {
  Replay r(one_channel({{49, 1, 0, 0, 0xC0}}));
  std::vector<int> offsets;
  for (int k = 0; k < 6; ++k) {
    r.ticks(1);
    offsets.push_back(r.ch().period_offset);
  }
  // Base, +12 semitones, base (y = 0), base, +12, base.
  EXPECT_EQ(offsets, (std::vector<int>{0, 768, 0, 0, 768, 0}));
  EXPECT_EQ(r.ch().period, 4608);
}

// Linear periods: 7680 - 64 * (note - 1 + relative) - finetune / 2. For C-4 that is 7680 - 64 * 48
// = 4608.
TEST(Replayer, NotePeriods) {
  struct Case {
    const char* what;
    int note, relative, finetune, period;
  };
  const Case cases[] = {
      {"C-4", 49, 0, 0, 4608},
      {"C-4 an octave up by relative note", 49, 12, 0, 3840},
      {"finetune -16 halves to -8", 49, 0, -16, 4616},
      {"C-0", 1, 0, 0, 7680},
  };
  for (const Case& c : cases) {
    XmSample s = tone();
    s.relative_note = static_cast<int8_t>(c.relative);
    s.finetune = static_cast<int8_t>(c.finetune);
    XmModule m = one_channel({{static_cast<uint8_t>(c.note), 1, 0, 0, 0}});
    m.instruments = {xm_instrument(s)};
    Replay r(m);
    r.ticks(1);
    EXPECT_EQ(r.ch().period, c.period) << c.what;
  }
}

TEST(Replayer, AmigaNotePeriods) {
  struct Case {
    int note, finetune, period;
  };
  // 0-based notes: 48 is C-4.
  const Case cases[] = {
      {48, 0, 1712}, {49, 0, 1616}, {50, 0, 1524}, {51, 0, 1440}, {52, 0, 1356}, {53, 0, 1280},
      {54, 0, 1208}, {55, 0, 1140}, {56, 0, 1076}, {57, 0, 1016}, {58, 0, 960},  {59, 0, 907},
      {60, 0, 856},  {36, 0, 3424}, {0, 0, 27392}, {48, 16, 1700}, {48, -128, 1814}, {48, 127, 1622},
      {48, 8, 1706},  // halfway between the table's finetune steps 0 and 1
      {200, 0, 29},   // beyond B-9: the highest entry
  };
  for (const Case& c : cases) EXPECT_EQ(amiga_note_period(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
  XmModule m = one_channel({{58, 1, 0, 0, 0}});
  // Without flags the module uses Amiga periods instead of linear ones. Cell note 58 is 57 counted
  // from 0, the table's 1016.
  m.flags = 0;
  Replay r(m);
  r.ticks(1);
  EXPECT_EQ(r.ch().period, 1016);  // A-4 plays at 14317056 / 1016 = 14091 Hz
}

TEST(Replayer, VolumeColumnAndSetVolume) {
  struct Case {
    const char* what;
    std::vector<XmCell> rows;
    int ticks;
    int volume;
  };
  // Slides by effect A skip a row's first tick: A0F over three ticks takes 2 * 15 from 32 and
  // leaves 2. In the memory case, row 0 adds 5 and the second tick of row 1 adds 1.
  const Case cases[] = {
      {"0x50 sets 64", {{49, 1, 0x50, 0, 0}}, 1, 64},
      {"0x51 does nothing", {{49, 1, 0x51, 0, 0}}, 1, 32},
      {"0x10 sets 0", {{49, 1, 0x10, 0, 0}}, 1, 0},
      {"0x65 slides down every tick", {{49, 1, 0x65, 0, 0}}, 3, 32 - 15},
      {"0x85 slides down once", {{49, 1, 0x85, 0, 0}}, 3, 27},
      {"C with 80 stores 80", {{49, 1, 0, 12, 80}}, 1, 80},
      {"a later slide up clamps it to 64", {{49, 1, 0, 12, 80}, {0, 0, 0x91, 0, 0}}, 7, 64},
      {"A0F slides down on later ticks", {{49, 1, 0, 10, 0x0F}}, 3, 2},
      {"A remembers its parameter", {{49, 1, 0, 10, 0x10}, {0, 0, 0, 10, 0}}, 8, 32 + 5 + 1},
      {"EB3 slides down once", {{49, 1, 0, 14, 0xB3}}, 3, 29},
  };
  for (const Case& c : cases) {
    Replay r(one_channel(c.rows));
    r.ticks(c.ticks);
    EXPECT_EQ(r.ch().volume, c.volume) << c.what;
  }
}

// Tick 1 plays row 0, tick 7 starts row 1 and tick 13 starts row 2. The slide of 4 then runs on
// all six ticks of row 2, from 32 down to 8.
TEST(Replayer, PanningAndGlobalVolume) {
  Replay r(one_channel({{49, 1, 0xC8, 0, 0}, {0, 0, 0, 8, 0x20}, {0, 0, 0xD4, 16, 0x70}}));
  r.ticks(1);
  EXPECT_EQ(r.ch().panning, 128);
  r.ticks(6);
  EXPECT_EQ(r.ch().panning, 0x20);
  r.ticks(5);
  r.ticks(1);
  EXPECT_EQ(r.ch().panning, 0x20 - 4);  // the slide acts on the first tick too
  r.ticks(5);
  EXPECT_EQ(r.ch().panning, 0x20 - 4 * 6);
  EXPECT_EQ(r.song->global_volume, 64);
}

// Tick 0 is the note's own trigger. The flags are read after every single tick, since a trigger
// shows only on the tick that made it.
TEST(Replayer, RetriggerRestartsOnTicksDivisibleByItsRate) {
  for (int rate : {2, 3}) {
    Replay r(one_channel({{49, 1, 0, 14, static_cast<uint8_t>(0x90 | rate)}}));
    std::vector<int> triggers;
    for (int k = 0; k < 6; ++k) {
      r.ticks(1);
      if (r.ch().update_flags & kUpdateTrigger) triggers.push_back(k);
    }
    std::vector<int> expected = rate == 2 ? std::vector<int>{0, 2, 4} : std::vector<int>{0, 3};
    EXPECT_EQ(triggers, expected) << rate;
  }
}

TEST(Replayer, KeyOff) {
  // Envelope off: the key-off silences the channel at once.
  Replay plain(one_channel({{49, 1, 0, 0, 0}, {255, 0, 0, 0, 0}}));
  plain.ticks(7);
  EXPECT_EQ(plain.ch().envelope_volume, 0);
  EXPECT_EQ(plain.ch().voice->target_left, 0);
  // A sustained envelope: the key-off releases it, and fadeout 128 takes 256 a tick.
  XmInstrument sustained = xm_instrument(tone());
  // Sustain names point 1, so the envelope climbs down to 48 at tick 2 and waits there until the
  // key-off lets it go on towards 0.
  sustained.volume.points = {{0, 64}, {2, 48}, {4, 0}};
  sustained.volume.type = kEnvelopeOn | kEnvelopeSustain;
  sustained.volume.sustain = 1;
  sustained.fadeout = 128;
  XmModule m = one_channel({{49, 1, 0, 0, 0}, {0, 0, 0, 20, 0}});
  m.instruments = {sustained};
  Replay r(m);
  r.ticks(6);
  EXPECT_EQ(r.ch().envelope_volume, 48);
  EXPECT_EQ(r.ch().fadeout_volume, 65536);
  r.ticks(1);  // row 1: K00
  EXPECT_EQ(r.ch().key_released, 1);
  EXPECT_EQ(r.ch().fadeout_volume, 65536 - 256);
  r.ticks(2);
  EXPECT_EQ(r.ch().fadeout_volume, 65536 - 3 * 256);
  EXPECT_LT(r.ch().envelope_volume, 48);
}

// Portamento moves 4 units per parameter step on later ticks: 3 * 4 = 12, twice in three ticks.
// The sample offset counts in 256s, so 2 gives 512; nothing is mixed here, so the position is
// still where the trigger put it.
TEST(Replayer, PortamentoDownAndSampleOffset) {
  Replay r(one_channel({{49, 1, 0, 2, 0x03}}));
  r.ticks(3);
  EXPECT_EQ(r.ch().period, 4608 + 2 * 12);
  Replay offset(one_channel({{49, 1, 0, 9, 0x02}}));
  offset.ticks(1);
  EXPECT_EQ(offset.ch().voice->position, 512);
  Replay beyond(one_channel({{49, 1, 0, 9, 0x10}}));  // 4096 is past the sample
  beyond.ticks(1);
  EXPECT_EQ(beyond.ch().voice->position, 0);
}

// Played as an ordinary note, 61 would give period 3840.
TEST(Replayer, PortamentoRowsKeepThePitch) {
  Replay r(one_channel({{49, 1, 0, 0, 0}, {61, 1, 0, 3, 0x10}}));
  r.ticks(7);
  EXPECT_EQ(r.ch().period, 4608) << "tone portamento is not played: the pitch stays";
  EXPECT_EQ(r.ch().note, 48);
}

TEST(Replayer, AnInstrumentBeyondTheCountPlaysNothing) {
  Replay r(one_channel({{49, 5, 0, 0, 0}}));
  r.ticks(1);
  // This is checked before mixing, because mix_voices drops a voice on the empty sample and clears
  // its pointer.
  EXPECT_EQ(r.ch().voice->sample, &empty_sample);
  float out[64] = {};
  mix_voices(out, 32);
  EXPECT_EQ(r.ch().voice->sample, nullptr);
  for (float v : out) EXPECT_EQ(v, 0.0f);
}

// The offset is taken before the position advances by 8, which is why the second tick still gives
// 0.
TEST(Replayer, VibratoMovesOnLaterTicks) {
  Replay r(one_channel({{49, 1, 0, 4, 0x8F}}));
  std::vector<int> offsets;
  for (int k = 0; k < 4; ++k) {
    r.ticks(1);
    offsets.push_back(r.ch().period_offset);
  }
  // Speed 8, depth 15: positions 0 (first tick, not moved), 0, 8, 16.
  EXPECT_EQ(offsets, (std::vector<int>{0, 0, -84, -116}));
}

}  // namespace
