// The whole XM effect set, as every module but the embedded song plays it:
// tiny one-channel modules stepped one tick at a time, each compared with a
// row of values worked out by hand from the format's rules (speed 6 unless a
// case says otherwise; C-4 = period 4608 with the linear table, the test
// sample has volume 32 and panning 128, 1000 values, looping).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "music/channel.h"
#include "music/mixer.h"
#include "music/replayer.h"
#include "music/xm_loader.h"
#include "xm_fixture.h"

namespace {

// Notes are numbered in semitones from 1 to 96, and 97 is the key-off. D4 is two semitones above
// C4, which is 128 units on the linear table (4608 to 4480).
constexpr uint8_t C4 = 49, D4 = 51, kOff = 97;
// Effects above 9 are numbered by their letter as a base-36 digit: A is 10, so E is 14 and X is
// 33.
constexpr uint8_t kE = 14, kX = 33, kR = 27, kT = 29, kP = 25, kL = 21, kK = 20, kH = 17, kG = 16, kB = 11, kD = 13;

// The length of 1000 lies between 3 x 256 = 768 and 4 x 256 = 1024, so the 9xx cases can start
// both inside the sample and past its end. The volume of 32 leaves room to slide either way before
// 0 or 64 is reached.
XmSample tone() {
  XmSample s;
  s.values.assign(1000, 1000);
  s.loop = 1;
  s.loop_length = 1000;
  s.volume = 32;
  return s;
}

// Owns a loaded song and frees it at the end of the scope. Loading and starting are separate steps
// so that a test can check song for null and change its instruments before replay_start runs.
// Channels and voices are global, so two of these must not be played side by side.
struct Replay {
  explicit Replay(const XmModule& m) : bytes(xm_build(m)) {
    song = xm_load(bytes);
    mixer_reset(44100);
  }
  void start() { replay_start(song); }
  ~Replay() { song_free(song); }
  Channel& ch(int c = 0) { return channel_slots()[c]; }
  std::vector<uint8_t> bytes;
  Song* song;
};

// Builds a module with one channel, one instrument and one pattern, with rows[r] in row r. Flags 1
// selects the linear period table and 0 the Amiga table, which also decides whether heard_period
// or amiga_period fits the case.
XmModule rows_module(const std::vector<XmCell>& rows, int speed = 6, uint16_t flags = 1) {
  XmModule m;
  m.channels = 1;
  m.speed = speed;
  m.flags = flags;
  m.instruments = {xm_instrument(tone())};
  XmPattern p;
  for (size_t r = 0; r < rows.size(); ++r) xm_set(p, 1, static_cast<int>(r), 0, rows[r]);
  m.patterns = {p};
  return m;
}

using Observe = int (*)(Replay& r);
int heard_period(Replay& r) { return r.ch().period - r.ch().period_offset; }  // linear: the offset raises the pitch
// On the Amiga table the offset adds to the period, so a positive one lowers the pitch. In both
// helpers a smaller result is a higher note.
int amiga_period(Replay& r) { return r.ch().period + r.ch().period_offset; }
int heard_volume(Replay& r) { return r.ch().volume + r.ch().volume_offset; }
int heard_panning(Replay& r) { return r.ch().panning + r.ch().panning_offset; }
int global_volume(Replay& r) { return r.song->global_volume; }
int envelope(Replay& r) { return r.ch().envelope_volume; }
// A trigger flag is still set after the tick that raised it and gone after the next tick without
// one, so reading it once a tick counts the note starts.
int triggered(Replay& r) { return (r.ch().update_flags & kUpdateTrigger) ? 1 : 0; }
// A result of -1 stands for a voice put on the empty sample, which cannot be confused with a real
// position.
int voice_position(Replay& r) { return r.ch().voice->sample == &empty_sample ? -1 : r.ch().voice->position; }

// Instrument changes made after loading, for what the fixture writer does not write.
using Prepare = void (*)(Instrument& ins);
// The default for Case::prepare, so that run can call the pointer without a null check.
void no_change(Instrument&) {}
void auto_vibrato(Instrument& ins) {
  ins.vibrato_type = 0;  // sine
  ins.vibrato_depth = 8;
  ins.vibrato_rate = 64;  // a quarter cycle a tick
}
// 32 is the middle of a panning envelope. The value climbs by 8 a tick, and at channel panning 128
// each unit is worth 4, so the heard panning grows by 32 a tick: 128, 160, 192, 224, 256.
void panning_envelope(Instrument& ins) {
  ins.panning_envelope[0] = {0, 32};
  ins.panning_envelope[1] = {4, 64};
  ins.panning_points = 2;
  ins.panning_type = kEnvelopeOn;
}
// Loses 6.4 a tick. Entered at tick 5 it gives 32, then 25.6 as 25 and 19.2 as 19, which are the
// values of the Lxx case.
void falling_envelope(Instrument& ins) {
  ins.volume_envelope[0] = {0, 64};
  ins.volume_envelope[1] = {10, 0};
  ins.volume_points = 2;
  ins.volume_type = kEnvelopeOn;
}

// One module and the values expected from it. The last three fields have defaults, so a case that
// changes only the table must still spell out the speed before it. At speed 6, entry 6 of ticks
// belongs to tick 0 of row 1.
struct Case {
  const char* what;
  std::vector<XmCell> rows;
  Observe observe;
  std::vector<int> ticks;  // the observed value after each tick, from tick 0 of row 0
  int speed = 6;
  uint16_t flags = 1;
  Prepare prepare = no_change;
};

// The order matters: prepare edits the loaded instrument before replay_start, so the first note
// already sees the change. A failed load ends only this case, since the assertion returns from run
// and the calling loop goes on.
void run(const Case& c) {
  Replay r(rows_module(c.rows, c.speed, c.flags));
  ASSERT_NE(r.song, nullptr) << c.what;
  c.prepare(r.song->instruments[0]);
  r.start();
  std::vector<int> seen;
  // The length of the expected list decides how many ticks are played. Nothing is mixed in
  // between, so a voice's position moves only when a note sets it.
  for (size_t k = 0; k < c.ticks.size(); ++k) {
    replay_tick(r.song);
    seen.push_back(c.observe(r));
  }
  EXPECT_EQ(seen, c.ticks) << c.what;
}

// Slides work on the ticks after the first, so a row of speed 6 moves five times: 1xx with 02
// takes 5 x 8 = 40 off 4608 and the next row begins at 4568. Fine slides act on tick 0 alone.
TEST(Effects, Pitch) {
  // Vibrato 4F has speed 4 and depth 15. Tick 1 plays phase 0, and the phase then grows by 16 a
  // tick: the sine at 16 is 97, and 97 x 15 / 32 = 45 gives 4653. The row ends at phase 80, which
  // the next row holds on tick 0 and plays again on tick 1, hence 4718 twice. The glissando slides
  // by 24 but is heard in steps of 64: 4560 sounds as 4544, and so does 4512, which lies exactly
  // halfway to 4480.
  const Case cases[] = {
      {"1xx: portamento up by 4 x xx a later tick, then from its memory",
       {{C4, 1, 0, 1, 0x02}, {0, 0, 0, 1, 0x00}},
       heard_period,
       {4608, 4600, 4592, 4584, 4576, 4568, 4568, 4560, 4552, 4544, 4536, 4528}},
      {"2xx: portamento down", {{C4, 1, 0, 2, 0x02}}, heard_period, {4608, 4616, 4624, 4632, 4640, 4648}},
      {"1xx and 2xx keep memories of their own",
       {{C4, 1, 0, 1, 0x01}, {0, 0, 0, 2, 0x02}, {0, 0, 0, 1, 0x00}},
       heard_period,
       {4608, 4604, 4600, 4596, 4592, 4588, 4588, 4596, 4604, 4612, 4620, 4628, 4628, 4624, 4620, 4616, 4612, 4608}},
      {"3xx: slides to D-4 (4480) by 32 a tick and stops there",
       {{C4, 1, 0, 0, 0}, {D4, 0, 0, 3, 0x08}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4576, 4544, 4512, 4480, 4480}},
      {"volume column Fy: tone portamento by y x 64",
       {{C4, 1, 0, 0, 0}, {D4, 0, 0xF2, 0, 0}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4480, 4480, 4480, 4480, 4480}},
      {"4xy: vibrato, a 32-step half sine x depth / 32, phase + 4x a tick",
       {{C4, 1, 0, 4, 0x4F}},
       heard_period,
       {4608, 4608, 4653, 4692, 4718, 4727}},
      {"E42: square vibrato (the first tick holds the phase reached, here 0)",
       {{C4, 1, 0, kE, 0x42}, {0, 0, 0, 4, 0x4F}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4727, 4727, 4727, 4727, 4727, 4727}},
      {"E41: ramp vibrato, 8 x depth / 32 more every 4 of phase",
       {{C4, 1, 0, kE, 0x41}, {0, 0, 0, 4, 0x4F}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4623, 4638, 4653, 4668}},
      {"E44: a new note keeps the vibrato's phase (here 80 of 256)",
       {{C4, 1, 0, kE, 0x44}, {0, 0, 0, 4, 0x4F}, {C4, 1, 0, 4, 0x00}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4653, 4692, 4718, 4727, 4718, 4718, 4692, 4653, 4608, 4563}},
      {"5xy: the tone portamento goes on from 3xx's speed while the volume slides",
       {{C4, 1, 0, 0, 0}, {D4, 0, 0, 3, 0x04}, {0, 0, 0, 5, 0x02}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4592, 4576, 4560, 4544, 4528, 4528, 4512, 4496, 4480, 4480, 4480}},
      {"6xy: the vibrato goes on from its memory (the first tick holds the phase)",
       {{C4, 1, 0, 4, 0x4F}, {0, 0, 0, 6, 0x00}},
       heard_period,
       {4608, 4608, 4653, 4692, 4718, 4727, 4718, 4718, 4692, 4653, 4608, 4563}},
      {"volume column Ay then By: vibrato speed and depth",
       {{C4, 1, 0xA4, 0, 0}, {0, 0, 0xBF, 0, 0}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4653, 4692, 4718, 4727}},
      {"volume column B0 continues the vibrato, holding its phase on the first tick",
       {{C4, 1, 0xA4, 0, 0}, {0, 0, 0xBF, 0, 0}, {0, 0, 0xB0, 0, 0}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4653, 4692, 4718, 4727, 4718, 4718, 4692, 4653, 4608, 4563}},
      {"E31: a glissando is heard in semitones, halfway as the lower one",
       {{C4, 1, 0, kE, 0x31}, {56, 0, 0, 3, 0x06}},
       heard_period,
       {4608, 4608, 4608, 4608, 4608, 4608, 4608, 4608, 4544, 4544, 4544, 4480}},
      {"E31 on the Amiga table: C-4 (1712) to C#-4 (1616) by 64 a tick, heard in semitones, on the first tick too",
       {{C4, 1, 0, kE, 0x31}, {50, 0, 0, 3, 0x10}, {0, 0, 0, 3, 0x00}},
       amiga_period,
       {1712, 1712, 1712, 1616, 1616, 1616},
       2,
       0},
      {"0xy: arpeggio goes base, y, x as the tracker counts its ticks down",
       {{C4, 1, 0, 0, 0x47}},
       heard_period,
       {4608, 4160, 4352, 4608, 4160, 4352}},
      {"E1y and E2y: fine portamento by 4y on the first tick only",
       {{C4, 1, 0, kE, 0x12}, {0, 0, 0, kE, 0x23}},
       heard_period,
       {4600, 4600, 4600, 4600, 4600, 4600, 4612, 4612, 4612, 4612, 4612, 4612}},
      {"X1y and X2y: extra fine portamento by y",
       {{C4, 1, 0, kX, 0x12}, {0, 0, 0, kX, 0x23}},
       heard_period,
       {4606, 4606, 4606, 4606, 4606, 4606, 4609, 4609, 4609, 4609, 4609, 4609}},
      {"E5F: finetune +112 for the row's note, 4 x (112 >> 3) lower", {{C4, 1, 0, kE, 0x5F}}, heard_period,
       {4552, 4552}},
      {"Amiga table: C-4 is 1712 and 1xx slides it by 4 x xx",
       {{C4, 1, 0, 1, 0x02}},
       amiga_period,
       {1712, 1704, 1696},
       3,
       0},
      {"auto-vibrato: sine, depth 8, rate 64 (a quarter cycle a tick), falling first",
       {{C4, 1, 0, 0, 0}},
       heard_period,
       {4600, 4608, 4616, 4608},
       6,
       1,
       auto_vibrato},
  };
  for (const Case& c : cases) run(c);
}

// Observes the channel volume plus its temporary offset, because tremolo changes only the offset
// while slides, cuts and retriggers change the volume itself. The global volume and the envelope
// have observers of their own.
TEST(Effects, Volume) {
  // Tremolo 44 uses the vibrato's sine divided by 64: 97 x 4 / 64 = 6 gives 38. R61 adds a half,
  // an eighth and a sixteenth, each truncated on its own, so 22 becomes 11 + 2 + 1 = 14 and not
  // 15. In the RF1 case the volume column of row 1 sets 16, and the retriggers of that row then
  // leave it there. T12 sounds for 2 ticks and is silent for 3, counted from tick 1.
  const Case cases[] = {
      {"Axy: slide down by y a later tick, then from its memory",
       {{C4, 1, 0, 10, 0x02}, {0, 0, 0, 10, 0x00}},
       heard_volume,
       {32, 30, 28, 26, 24, 22, 22, 20, 18, 16, 14, 12}},
      {"Ax0: slide up", {{C4, 1, 0, 10, 0x20}}, heard_volume, {32, 34, 36, 38, 40, 42}},
      {"Axy with both: up wins", {{C4, 1, 0, 10, 0x21}}, heard_volume, {32, 34, 36, 38, 40, 42}},
      {"A0F: stops at 0", {{C4, 1, 0, 10, 0x0F}}, heard_volume, {32, 17, 2, 0, 0, 0}},
      {"Cxx: at most 64", {{C4, 1, 0, 12, 0x50}, {0, 0, 0, 12, 0x20}}, heard_volume, {64, 64, 64, 64, 64, 64, 32}},
      {"EAy / EA0: fine slide up, then from its memory",
       {{C4, 1, 0, kE, 0xA3}, {0, 0, 0, kE, 0xA0}},
       heard_volume,
       {35, 35, 35, 35, 35, 35, 38}},
      {"EBy / EB0: fine slide down", {{C4, 1, 0, kE, 0xB3}, {0, 0, 0, kE, 0xB0}}, heard_volume,
       {29, 29, 29, 29, 29, 29, 26}},
      {"volume column 6y: slide down on the later ticks", {{C4, 1, 0x62, 0, 0}}, heard_volume,
       {32, 30, 28, 26, 24, 22}},
      {"volume column 7y: slide up on the later ticks", {{C4, 1, 0x72, 0, 0}}, heard_volume,
       {32, 34, 36, 38, 40, 42}},
      {"volume column 8y and 9y: fine slides", {{C4, 1, 0x82, 0, 0}, {0, 0, 0x93, 0, 0}}, heard_volume,
       {30, 30, 30, 30, 30, 30, 33}},
      {"volume column 0x10..0x50: set v - 16", {{C4, 1, 0x30, 0, 0}, {0, 0, 0x50, 0, 0}, {0, 0, 0x51, 0, 0}},
       heard_volume, {32, 32, 32, 32, 32, 32, 64, 64, 64, 64, 64, 64, 64}},
      {"7xy: tremolo, the half sine x depth / 64", {{C4, 1, 0, 7, 0x44}}, heard_volume,
       {32, 32, 38, 43, 46, 47}},
      {"Txy: on x + 1 ticks, off y + 1; the first tick keeps the last state",
       {{C4, 1, 0, kT, 0x12}, {0, 0, 0, kT, 0x00}},
       heard_volume,
       {32, 32, 32, 0, 0, 0, 0, 32, 32, 0, 0, 0}},
      {"Txy: the silence it leaves outlasts it, until a volume is set",
       {{C4, 1, 0, kT, 0x12}, {0, 0, 0, 0, 0}, {0, 0, 0, 12, 0x20}},
       heard_volume,
       {32, 32, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32}},
      {"5xy: the volume slides by xy on the later ticks", {{C4, 1, 0, 0, 0}, {D4, 0, 0, 3, 0x04}, {0, 0, 0, 5, 0x02}},
       heard_volume, {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 30, 28, 26, 24, 22}},
      {"E71: ramp tremolo (the ramp turns with the vibrato's phase, 0 here)",
       {{C4, 1, 0, kE, 0x71}, {0, 0, 0, 7, 0x44}},
       heard_volume,
       {32, 32, 32, 32, 32, 32, 32, 32, 34, 36, 38, 40}},
      {"E72: square tremolo, depth x 255 / 64 from the first tick",
       {{C4, 1, 0, kE, 0x72}, {0, 0, 0, 7, 0x44}},
       heard_volume,
       {32, 32, 32, 32, 32, 32, 47, 47, 47, 47, 47, 47}},
      {"E74: a new note keeps the tremolo's phase (here 80 of 256)",
       {{C4, 1, 0, kE, 0x74}, {0, 0, 0, 7, 0x44}, {C4, 1, 0, 7, 0x00}},
       heard_volume,
       {32, 32, 32, 32, 32, 32, 32, 32, 38, 43, 46, 47, 46, 46, 43, 38, 32, 26}},
      {"7xy: a continued tremolo holds its phase on the first tick", {{C4, 1, 0, 7, 0x44}, {0, 0, 0, 7, 0x00}},
       heard_volume, {32, 32, 38, 43, 46, 47, 46, 46, 43, 38, 32, 26}},
      {"ECy: note cut at tick y", {{C4, 1, 0, kE, 0xC2}}, heard_volume, {32, 32, 0, 0, 0, 0}},
      {"EC0: cut at once", {{C4, 1, 0, kE, 0xC0}}, heard_volume, {0, 0}},
      {"Kxx: key off at tick xx silences an instrument without envelope",
       {{C4, 1, 0, kK, 0x02}}, heard_volume, {32, 32, 0, 0, 0, 0}},
      {"a key-off note does the same", {{C4, 1, 0, 0, 0}, {kOff, 0, 0, 0, 0}}, heard_volume,
       {32, 32, 32, 32, 32, 32, 0}},
      {"R12: every 2 ticks a restart and volume - 1", {{C4, 1, 0, kR, 0x12}}, heard_volume,
       {32, 32, 31, 31, 30, 30}},
      {"R61: every tick volume x 11/16", {{C4, 1, 0, kR, 0x61}}, heard_volume, {32, 22, 14, 8, 5, 2}},
      {"R71: every tick volume / 2", {{C4, 1, 0, kR, 0x71}}, heard_volume, {32, 16, 8, 4, 2, 1}},
      {"RE2: every 2 ticks volume x 3/2, at most 64", {{C4, 1, 0, kR, 0xE2}}, heard_volume,
       {32, 32, 48, 48, 64, 64}},
      {"RF1: every tick volume x 2, at most 64", {{C4, 1, 0, kR, 0xF1}, {0, 0, 0x20, kR, 0xF1}}, heard_volume,
       {32, 64, 64, 64, 64, 64, 16, 16, 16, 16, 16, 16}},
      {"Gxx then Hxy: global volume set, slid down and up",
       {{C4, 1, 0, kG, 0x20}, {0, 0, 0, kH, 0x02}, {0, 0, 0, kH, 0x20}},
       global_volume,
       {32, 32, 32, 32, 32, 32, 32, 30, 28, 26, 24, 22, 22, 24, 26, 28, 30, 32}},
      {"Lxx: the volume envelope continues from tick 5 of (0,64)-(10,0)",
       {{C4, 1, 0, kL, 0x05}},
       envelope,
       {32, 25, 19, 12, 6, 0},
       6,
       1,
       falling_envelope},
  };
  for (const Case& c : cases) run(c);
}

// Adds the envelope's offset to the channel's panning, so slides and envelope are read on one
// scale, where 0 is left, 128 the middle and 256 fully right.
TEST(Effects, Panning) {
  // In the P0F case 8xx first sets 16; the slide waits for tick 1, takes 15 off to leave 1, and
  // then stops at 0 instead of going negative.
  const Case cases[] = {
      {"8xx: set", {{C4, 1, 0, 8, 0x40}}, heard_panning, {64}},
      {"P0y: slide left by y a later tick", {{C4, 1, 0, kP, 0x04}}, heard_panning, {128, 124, 120, 116, 112, 108}},
      {"Px0: slide right", {{C4, 1, 0, kP, 0x40}}, heard_panning, {128, 132, 136, 140, 144, 148}},
      {"P0F: stops at 0", {{C4, 1, 0, 8, 0x10}, {0, 0, 0, kP, 0x00F}}, heard_panning,
       {16, 16, 16, 16, 16, 16, 16, 1, 0, 0, 0, 0}},
      {"volume column Cy: y x 16", {{C4, 1, 0xC4, 0, 0}}, heard_panning, {64}},
      {"volume column Dy and Ey: slides on the later ticks", {{C4, 1, 0xD4, 0, 0}, {0, 0, 0xE2, 0, 0}},
       heard_panning, {128, 124, 120, 116, 112, 108, 108, 110, 112, 114, 116, 118}},
      {"panning envelope (0,32)-(4,64): from the middle to fully right",
       {{C4, 1, 0, 0, 0}},
       heard_panning,
       {128, 160, 192, 224, 256, 256},
       6,
       1,
       panning_envelope},
  };
  for (const Case& c : cases) run(c);
}

// Separates three things a note cell can do: trigger the voice, set the pitch and volume, and
// choose the start position. A delayed note holds back trigger and pitch together, while a tone
// portamento changes the pitch without any trigger.
TEST(Effects, NotesAndSamplePosition) {
  // The retrigger counts from tick 0 of its own row: E92 on row 1 fires on ticks 2 and 4, entries
  // 8 and 10. The ED7 list has a seventh entry to show that the delay does not spill into the next
  // row. The 900 case stays at 512 because its second note starts at the remembered offset again.
  const Case cases[] = {
      {"9xx: the note starts at xx x 256", {{C4, 1, 0, 9, 0x03}}, voice_position, {768}},
      {"900: from its memory", {{C4, 1, 0, 9, 0x02}, {C4, 0, 0, 9, 0x00}}, voice_position,
       {512, 512, 512, 512, 512, 512, 512}},
      {"9xx past the sample's end: the note plays nothing", {{C4, 1, 0, 9, 0x04}}, voice_position, {-1}},
      {"9xx past the end: the instrument still sets the volume", {{C4, 1, 0, 9, 0x04}}, heard_volume, {32}},
      {"E93: restarts on tick 3 (tick 0 is the note)", {{C4, 1, 0, kE, 0x93}}, triggered, {1, 0, 0, 1, 0, 0}},
      {"E92 without a note: not on tick 0", {{C4, 1, 0, 0, 0}, {0, 0, 0, kE, 0x92}}, triggered,
       {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
      {"ED2: the note starts on tick 2", {{C4, 1, 0, kE, 0xD2}}, triggered, {0, 0, 1, 0, 0, 0}},
      {"ED2: its pitch arrives with it", {{C4, 1, 0, kE, 0xD2}}, heard_period, {0, 0, 4608, 4608}},
      {"ED7 at speed 6: never", {{C4, 1, 0, kE, 0xD7}}, triggered, {0, 0, 0, 0, 0, 0, 0}},
      {"R12: restarts every 2 ticks", {{C4, 1, 0, kR, 0x12}}, triggered, {1, 0, 1, 0, 1, 0}},
      {"3xx with a note: no restart", {{C4, 1, 0, 0, 0}, {D4, 0, 0, 3, 0x08}}, triggered,
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) run(c);
}

// ---- Song position: B, D, E6, EE and the song's end ----

struct PositionCase {
  const char* what;
  std::vector<uint8_t> orders;
  // The pattern is an index into the three patterns of the module, not a place in the order list,
  // so one cell is met wherever an order names its pattern.
  struct At {
    int pattern, row, channel;
    XmCell cell;
  };
  std::vector<At> cells;
  std::vector<std::pair<int, int>> positions;  // (order, row) after each tick, at speed 1
  int loops;                                   // counted after the last of them
};

// At speed 1 each tick is a row, so the list of positions reads as the path through the song. The
// three patterns have 16 empty rows apart from the given cells, and two channels allow a B and a D
// on the same row in either channel order.
void run(const PositionCase& c) {
  XmModule m;
  m.channels = 2;
  m.speed = 1;
  m.orders = c.orders;
  m.instruments = {xm_instrument(tone())};
  XmPattern p;
  p.rows = 16;
  m.patterns = {p, p, p};
  for (const auto& a : c.cells) xm_set(m.patterns[a.pattern], 2, a.row, a.channel, a.cell);
  Replay r(m);
  ASSERT_NE(r.song, nullptr) << c.what;
  r.start();
  std::vector<std::pair<int, int>> seen;
  for (size_t k = 0; k < c.positions.size(); ++k) {
    replay_tick(r.song);
    // Order and row are read after the tick and name the row just played, so a jump shows up one
    // entry after the row that holds it.
    seen.push_back({r.song->order, r.song->row});
  }
  EXPECT_EQ(seen, c.positions) << c.what;
  EXPECT_EQ(r.song->loops, c.loops) << c.what;
}

// Both ends are included: rows_of(1, 12, 15) is four entries, the ticks left in a 16-row pattern
// entered at row 12.
std::vector<std::pair<int, int>> rows_of(int order, int from, int to) {
  std::vector<std::pair<int, int>> v;
  for (int r = from; r <= to; ++r) v.push_back({order, r});
  return v;
}

// Takes the left side by value and appends to that copy, so chains of pieces in the case table
// read as the path played.
std::vector<std::pair<int, int>> operator+(std::vector<std::pair<int, int>> a,
                                           const std::vector<std::pair<int, int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A loop of the song is counted on arrival at a row already played, not on a jump backward as
// such. Repeats made by E6y and EEy return to played rows too but leave the count at 0.
TEST(Effects, PositionJumpsAndTheSongsEnd) {
  // The D parameter is read as two decimal digits: 0x12 is row 12, while 0x20 is row 20, beyond
  // the 16 rows, and falls back to row 0. E62 asks for two repeats, so rows 1 and 2 are heard
  // three times. In the case with a jump to new ground, order 2 leads back to order 1, which is
  // new; only running on from there into order 2, row 0 makes the loop.
  const PositionCase cases[] = {
      {"Dxy: to row 10x + y (decimal) of the next order", {0, 1, 2}, {{0, 1, 0, {0, 0, 0, kD, 0x12}}},
       rows_of(0, 0, 1) + rows_of(1, 12, 15) + rows_of(2, 0, 0), 0},
      {"Dxy past the next pattern's rows: its row 0", {0, 1, 2}, {{0, 1, 0, {0, 0, 0, kD, 0x20}}},
       rows_of(0, 0, 1) + rows_of(1, 0, 0), 0},
      {"Bxx: to order xx, row 0", {0, 1, 2}, {{0, 1, 0, {0, 0, 0, kB, 0x02}}}, rows_of(0, 0, 1) + rows_of(2, 0, 1),
       0},
      {"B and D on one row: B's order, D's row", {0, 1, 2},
       {{0, 1, 0, {0, 0, 0, kB, 0x02}}, {0, 1, 1, {0, 0, 0, kD, 0x03}}}, rows_of(0, 0, 1) + rows_of(2, 3, 3), 0},
      {"D before B in channel order: the same", {0, 1, 2},
       {{0, 1, 0, {0, 0, 0, kD, 0x03}}, {0, 1, 1, {0, 0, 0, kB, 0x02}}}, rows_of(0, 0, 1) + rows_of(2, 3, 3), 0},
      {"E60 / E62: rows 1 and 2 three times; a pattern loop is no loop of the song", {0},
       {{0, 1, 0, {0, 0, 0, kE, 0x60}}, {0, 2, 0, {0, 0, 0, kE, 0x62}}},
       rows_of(0, 0, 2) + rows_of(0, 1, 2) + rows_of(0, 1, 3), 0},
      {"EE2: the row lasts 3 rows", {0}, {{0, 1, 0, {0, 0, 0, kE, 0xE2}}},
       rows_of(0, 0, 1) + rows_of(0, 1, 1) + rows_of(0, 1, 2), 0},
      {"B back to a played position: one loop", {0, 1}, {{1, 0, 0, {0, 0, 0, kB, 0x00}}},
       rows_of(0, 0, 15) + rows_of(1, 0, 0) + rows_of(0, 0, 0), 1},
      {"Bxx past the song's end: the restart position, one loop", {0, 1, 2}, {{0, 1, 0, {0, 0, 0, kB, 0x05}}},
       rows_of(0, 0, 1) + rows_of(0, 0, 0), 1},
      {"D on the last order: wraps, one loop", {0}, {{0, 1, 0, {0, 0, 0, kD, 0x00}}},
       rows_of(0, 0, 1) + rows_of(0, 0, 0), 1},
      {"a jump forward, a jump back to new ground, then onto played rows: one loop", {0, 1, 2},
       {{0, 1, 0, {0, 0, 0, kB, 0x02}}, {2, 1, 0, {0, 0, 0, kB, 0x01}}},
       rows_of(0, 0, 1) + rows_of(2, 0, 1) + rows_of(1, 0, 15) + rows_of(2, 0, 0), 1},
      {"the last order passed: one loop, as before", {0}, {}, rows_of(0, 0, 15) + rows_of(0, 0, 0), 1},
  };
  for (const PositionCase& c : cases) run(c);
}

// ---- Any parameter ----

// Every effect with parameters of every shape, and every volume-column byte,
// on notes, key-offs and empty rows, with an envelope, a panning envelope and
// auto-vibrato in play: the channel stays inside its ranges and the mixer
// plays whatever the voices are given (under the sanitizers: no fault).
TEST(Effects, EveryEffectAndVolumeColumnValueStaysInRange) {
  const uint8_t parameters[] = {0x00, 0x01, 0x0F, 0x10, 0x1F, 0x20, 0x3F, 0x40, 0x80, 0xA5, 0xF0, 0xFF};
  // 72 passes are the 36 effect numbers played once with each period table; effect % 36 below
  // gives the number for the cells.
  for (int effect = 0; effect < 72; ++effect) {
    XmModule m;
    m.flags = effect < 36 ? 1 : 0;  // the linear table, then the Amiga table
    m.channels = 2;
    m.speed = 3;
    // Pattern 0 comes round again after pattern 1, so its effects also run on memories and phases
    // left by both patterns.
    m.orders = {0, 1, 0};
    m.instruments = {xm_instrument(tone())};
    XmPattern p[2];
    for (int k = 0; k < 2; ++k)
      for (int row = 0; row < 64; ++row) {
        // Every fifth row has a note from 1 to 96. Other rows get a key-off when row % 11 is 3,
        // such as row 3; row 25 meets both conditions and the note wins.
        const uint8_t note = row % 5 == 0 ? static_cast<uint8_t>(1 + (row * 7 + effect) % 96) : row % 11 == 3 ? kOff : 0;
        // 37 is odd, so the 64 rows of a pattern get 64 different bytes, and the effect and
        // pattern terms shift that set from pass to pass.
        const uint8_t volume = static_cast<uint8_t>((row * 37 + effect * 11 + k * 101) & 255);
        // Adding k pairs the same row with the next parameter in the second pattern.
        const uint8_t parameter = parameters[(row + k) % 12];
        const uint8_t fx = static_cast<uint8_t>(effect % 36);
        // Only every seventh row names the instrument, so most notes here come without one and
        // must use what the channel already has.
        xm_set(p[k], 2, row, 0, {note, static_cast<uint8_t>(row % 7 == 0), volume, fx, parameter});
        // Channel 1 always names the instrument and leaves the volume column empty. The exclusive
        // or gives it a different parameter from channel 0 on the same row, for example 0x5A
        // against 0x00.
        xm_set(p[k], 2, row, 1, {note, 1, 0, fx, static_cast<uint8_t>(parameter ^ 0x5A)});
      }
    m.patterns = {p[0], p[1]};
    Replay r(m);
    ASSERT_NE(r.song, nullptr);
    // These go in before start, so the first notes already play with both envelopes and the
    // auto-vibrato.
    falling_envelope(r.song->instruments[0]);
    panning_envelope(r.song->instruments[0]);
    auto_vibrato(r.song->instruments[0]);
    r.song->instruments[0].vibrato_sweep = 3;
    r.start();
    float mix[2 * 64];
    // Three orders of 64 rows at speed 3 make 576 ticks. Effects that jump or change the speed
    // alter the path, so this is a fixed amount of work and not one exact pass through the song.
    for (int tick = 0; tick < 3 * 64 * 3; ++tick) {
      replay_tick(r.song);
      for (int c = 0; c < 2; ++c) {
        const Channel& ch = r.ch(c);
        ASSERT_GE(ch.volume + ch.volume_offset, 0) << effect;
        ASSERT_LE(ch.volume + ch.volume_offset, 64) << effect;
        ASSERT_GE(ch.panning + ch.panning_offset, 0) << effect;
        // 256 is allowed here because a panning envelope can reach it, as the panning test shows;
        // channel_commit clamps the value for the voice.
        ASSERT_LE(ch.panning + ch.panning_offset, 256) << effect;
        // A period of 0 means that the channel has no pitch yet; otherwise it must lie between 1
        // and 31999 with either table.
        ASSERT_TRUE(ch.period == 0 || (ch.period >= 1 && ch.period <= 31999)) << effect << " " << ch.period;
      }
      ASSERT_TRUE(r.song->global_volume >= 0 && r.song->global_volume <= 64) << effect;
      ASSERT_TRUE(r.song->speed >= 1 && r.song->speed <= 31) << effect;
      ASSERT_TRUE(r.song->bpm >= 32 && r.song->bpm <= 255) << effect;
      // 64 frames are far fewer than the 882 of a tick at 125 BPM; they move the voices enough to
      // read their samples while keeping the test short.
      mix_voices(mix, 64);
    }
  }
}

// ---- Tempo ----

TEST(Effects, SpeedAndBpmStayInTheFormatsRanges) {
  // Parameters below 0x20 set the speed and those from 0x20 up the BPM. A tick lasts rate x 5 / (2
  // x BPM) frames, truncated: 110250 / 125 = 882, 110250 / 32 = 3445 and 110250 / 255 = 432.
  const struct {
    const char* what;
    uint8_t parameter;
    int speed, bpm, frames;
  } cases[] = {
      {"F01: the lowest speed", 0x01, 1, 125, 882},   {"F1F: the highest speed", 0x1F, 31, 125, 882},
      {"F20: the lowest BPM", 0x20, 6, 32, 3445},      {"FFF: the highest BPM", 0xFF, 6, 255, 432},
      {"F00: changes nothing, as in the tracker", 0x00, 6, 125, 882},
  };
  for (const auto& c : cases) {
    Replay r(rows_module({{0, 0, 0, 15, c.parameter}}));
    ASSERT_NE(r.song, nullptr);
    r.start();
    replay_tick(r.song);
    EXPECT_EQ(r.song->speed, c.speed) << c.what;
    EXPECT_EQ(r.song->bpm, c.bpm) << c.what;
    EXPECT_EQ(r.song->samples_per_tick, c.frames) << c.what;
  }
}

TEST(Effects, SetBpmClampsAnyValueAndFramesPerTickTakesAnyInput) {
  Replay r(rows_module({}));
  ASSERT_NE(r.song, nullptr);
  // One song takes all the values in turn, so the stored BPM and the tick length must both be
  // replaced by each call.
  const struct {
    int bpm, stored, frames;
  } bpms[] = {{INT_MIN, 32, 3445}, {0, 32, 3445}, {31, 32, 3445}, {32, 32, 3445},
              {255, 255, 432},     {256, 255, 432}, {3000, 255, 432}, {INT_MAX, 255, 432}};
  for (const auto& c : bpms) {
    set_bpm(r.song, c.bpm);
    EXPECT_EQ(r.song->bpm, c.stored) << c.bpm;
    EXPECT_EQ(r.song->samples_per_tick, c.frames) << c.bpm;
  }
  // A BPM or rate below 1 counts as 1, and the result is held between 1 and INT_MAX. So BPM 0 at
  // 44100 gives 110250, the INT_MIN pair gives 5 / 2 = 2, and INT_MAX as rate with BPM 1 would
  // exceed an int and stops at INT_MAX.
  const struct {
    int bpm, rate, frames;
  } ticks[] = {{INT_MAX, 44100, 1}, {0, 44100, 110250}, {125, 0, 1}, {125, -5, 1},
               {1, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, 2}};
  // Unlike set_bpm, this function does not hold the BPM to 32..255; it takes the raw number, which
  // is why a BPM of 1 is meaningful here.
  for (const auto& c : ticks) EXPECT_EQ(frames_per_tick(c.bpm, c.rate), c.frames) << c.bpm << " " << c.rate;
}

TEST(Effects, AHeaderBpmOutOfRangeStartsClamped) {
  // The loader takes every one of them, held to the format's 32..255.
  const struct {
    // stored is the value written to the module's header and bpm the one expected once the song
    // has started. Both sides of the range are covered, up to 65535, the largest 16-bit number.
    int stored, bpm;
  } cases[] = {{0, 32}, {1, 32}, {31, 32}, {256, 255}, {2451, 255}, {65535, 255}};
  for (const auto& c : cases) {
    XmModule m = rows_module({});
    m.bpm = c.stored;
    Replay r(m);
    ASSERT_NE(r.song, nullptr) << c.stored << ": " << song_load_error();
    r.start();
    EXPECT_EQ(r.song->bpm, c.bpm) << c.stored;
    // The tick length must follow the clamped BPM, not the header's: a stored 0 gives the 3445
    // frames of BPM 32.
    EXPECT_EQ(r.song->samples_per_tick, frames_per_tick(c.bpm, 44100)) << c.stored;
  }
}

}  // namespace
