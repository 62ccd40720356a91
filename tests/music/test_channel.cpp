/*
 * Checks how a channel's state becomes what the mixer plays. The envelope and vibrato tests call
 * the step functions on a local channel and read the result back from it, so a later expectation
 * continues from the state an earlier one left. The commit tests work on the global channel slots
 * and voices, which the fixture resets first: they set channel fields and update flags, call
 * channel_commit and look at the voice. No frame is mixed here, so positions and gains stay
 * exactly as the commit left them.
 */
#include "music/channel.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/mixer.h"
#include "music/player.h"

namespace {

// The sustain and loop arguments are indices into the points, not tick numbers. The caller must
// keep the number of points within the instrument's envelope array.
Instrument envelope_instrument(std::vector<EnvelopePoint> points, uint8_t type, uint8_t sustain = 0,
                               uint8_t loop_start = 0, uint8_t loop_end = 0) {
  Instrument ins = {};
  for (size_t k = 0; k < points.size(); ++k) ins.volume_envelope[k] = points[k];
  ins.volume_points = static_cast<uint8_t>(points.size());
  ins.volume_type = type;
  ins.volume_sustain = sustain;
  ins.volume_loop_start = loop_start;
  ins.volume_loop_end = loop_end;
  return ins;
}

// A channel freshly given a sample, as a cell with an instrument leaves it.
Channel fresh_channel() {
  Channel ch = {};
  Sample s = {};
  s.volume = 64;
  channel_take_sample(&ch, &s);
  return ch;
}

// Steps the caller's channel itself, so a second call goes on where the first stopped. The volume
// is read after the step, which makes the first entry the value at tick 0.
std::vector<int> envelope_run(Channel& ch, const Instrument& ins, int steps) {
  std::vector<int> volumes;
  for (int k = 0; k < steps; ++k) {
    envelope_step(&ch, &ins);
    volumes.push_back(ch.envelope_volume);
  }
  return volumes;
}

// The line loses 6.4 a tick and is truncated: 64, 57.6 as 57, 51.2 as 51. Steps past the last
// point keep returning its value.
TEST(Envelope, FallsLinearlyToItsLastPoint) {
  Instrument ins = envelope_instrument({{0, 64}, {10, 0}}, kEnvelopeOn);
  Channel ch = fresh_channel();
  EXPECT_EQ(envelope_run(ch, ins, 11), (std::vector<int>{64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0}));
  EXPECT_EQ(ch.envelope_finished, 1);
  EXPECT_EQ(envelope_run(ch, ins, 3), (std::vector<int>{0, 0, 0}));
}

// Sustain index 1 is the point at tick 4, volume 32. The first step after the release still gives
// 32, because the envelope only leaves the point from there on, by 8 a tick.
TEST(Envelope, HoldsAtTheSustainPointUntilTheKeyIsReleased) {
  Instrument ins = envelope_instrument({{0, 64}, {4, 32}, {8, 0}}, kEnvelopeOn | kEnvelopeSustain, 1);
  Channel ch = fresh_channel();
  EXPECT_EQ(envelope_run(ch, ins, 8), (std::vector<int>{64, 56, 48, 40, 32, 32, 32, 32}));
  ch.key_released = 1;
  EXPECT_EQ(envelope_run(ch, ins, 5), (std::vector<int>{32, 24, 16, 8, 0}));
  EXPECT_EQ(ch.envelope_finished, 1);
}

// The loop runs from point 1 (tick 2) to point 2 (tick 4). Reaching tick 4 means being back at
// tick 2, so its 0 is never returned and the envelope never counts as finished.
TEST(Envelope, ALoopEndingOnTheLastPointKeepsLooping) {
  Instrument ins = envelope_instrument({{0, 0}, {2, 64}, {4, 0}}, kEnvelopeOn | kEnvelopeLoop, 0, 1, 2);
  Channel ch = fresh_channel();
  EXPECT_EQ(envelope_run(ch, ins, 9), (std::vector<int>{0, 32, 64, 32, 64, 32, 64, 32, 64}));
  EXPECT_EQ(ch.envelope_finished, 0);
}

// Positions from -32 to 31 make up one cycle, and opposite positions give opposite offsets: 8
// gives -84 and -8 gives 84. Moving the position on is left to the caller.
TEST(Vibrato, OffsetsFollowTheSine) {
  const struct {
    int position, offset;
  } cases[] = {{0, 0}, {8, -84}, {16, -116}, {-16, 116}, {-8, 84}, {31, -8}, {-32, 0}};
  for (const auto& c : cases) {
    Channel ch = {};
    ch.vibrato_depth = 15;
    ch.vibrato_position = static_cast<int8_t>(c.position);
    vibrato_apply(&ch);
    EXPECT_EQ(ch.period_offset, c.offset) << c.position;
    EXPECT_TRUE(ch.update_flags & kUpdateFrequency);
    EXPECT_EQ(ch.vibrato_position, c.position) << "the position does not move";
  }
}

// The samples have no body, only the lengths and loop fields a commit needs. Without a loop,
// loop_length equals the whole length, so the loop end is also the sample's end.
class Commit : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer_reset(44100);
    channels_reset(kChannelCount);
    song.global_volume = 64;
    song.flags = kSongLinearTable;
    old_sample.loop_kind = new_sample.loop_kind = kLoopNone;
    old_sample.length = old_sample.loop_length = 1000;
    new_sample.length = new_sample.loop_length = 500;
  }
  Song song = {};
  Sample old_sample = {}, new_sample = {};
};

// Voice 3 has its twin 32 places further on, at 35. Switching voices lets the old note fade while
// the new one starts, instead of cutting it off with a click.
TEST_F(Commit, ATriggerWhileTheVoicePlaysMovesToTheTwin) {
  Channel& ch = channel_slots()[3];
  Voice* voices = mixer_voices();
  voices[3].sample = &old_sample;
  voices[3].position = 400;
  voices[3].target_left = voices[3].target_right = 50;
  // Current gains are held in 1/256 of a target unit, so this voice is at its target with no ramp
  // due.
  voices[3].current_left = voices[3].current_right = 50 * 256;
  ch.update_flags = kUpdateTrigger;
  channel_commit(&ch, &new_sample, &song);
  EXPECT_EQ(ch.voice, &voices[35]);
  EXPECT_EQ(voices[35].index, 35);
  EXPECT_EQ(voices[35].sample, &new_sample);
  EXPECT_EQ(voices[35].position, 0);
  EXPECT_EQ(voices[35].current_left, 0) << "the new note ramps up from silence";
  // The old note fades out where it was.
  EXPECT_EQ(voices[3].sample, &old_sample);
  EXPECT_EQ(voices[3].position, 400);
  // Only the targets drop to 0; the current gains stay, which gives the mixer a level to ramp down
  // from.
  EXPECT_EQ(voices[3].target_left, 0);
  EXPECT_EQ(voices[3].target_right, 0);
  EXPECT_EQ(voices[3].current_left, 50 * 256);
  // The next trigger moves the note back onto voice 3.
  ch.update_flags = kUpdateTrigger;
  channel_commit(&ch, &old_sample, &song);
  EXPECT_EQ(ch.voice, &voices[3]);
  EXPECT_EQ(voices[3].index, 3);
  EXPECT_EQ(voices[3].sample, &old_sample);
  EXPECT_EQ(voices[3].position, 0);
}

TEST_F(Commit, ATriggerOnASilentVoiceReusesIt) {
  Channel& ch = channel_slots()[0];
  ch.update_flags = kUpdateTrigger;
  // The offset serves one trigger: the commit moves it into the position and clears it, so the
  // next note does not inherit it.
  mixer_voices()[0].start_offset = 256;
  channel_commit(&ch, &new_sample, &song);
  EXPECT_EQ(ch.voice, &mixer_voices()[0]);
  EXPECT_EQ(mixer_voices()[0].position, 256);
  EXPECT_EQ(mixer_voices()[0].start_offset, 0u);
  // A start offset at or beyond the loop end starts the note at 0.
  mixer_voices()[0].sample = nullptr;
  // The loop end is 0 + 500, so 500 is the first offset that is refused.
  mixer_voices()[0].start_offset = 500;
  ch.update_flags = kUpdateTrigger;
  channel_commit(&ch, &new_sample, &song);
  EXPECT_EQ(mixer_voices()[0].position, 0);
}

TEST_F(Commit, GainsFromVolumeAndPanning) {
  struct Case {
    int volume, envelope, fadeout, global, panning;
    int voice_volume, left, right;
  };
  // The voice volume is volume x 255 / 128, scaled by envelope / 64, fadeout / 65536 and global /
  // 64, then truncated: 64 with both envelope and fadeout at half gives 31.9, so 31. Panning then
  // divides that between the sides.
  const Case cases[] = {
      {64, 64, 65536, 64, 128, 127, 63, 63},
      {64, 64, 65536, 64, 0, 127, 127, 0},
      {64, 64, 65536, 64, 255, 127, 0, 127},
      {32, 64, 65536, 64, 128, 63, 31, 31},
      {64, 32, 32768, 64, 128, 31, 15, 15},
      {64, 64, 65536, 0, 128, 0, 0, 0},
      {80, 64, 65536, 64, 300, 159, 0, 159},  // set volume may exceed 64; panning clamps
  };
  for (const Case& c : cases) {
    Channel& ch = channel_slots()[0];
    ch.volume = c.volume;
    ch.envelope_volume = c.envelope;
    ch.fadeout_volume = c.fadeout;
    ch.panning = c.panning;
    song.global_volume = c.global;
    ch.update_flags = kUpdatePanning | kUpdateVolume;
    channel_commit(&ch, &new_sample, &song);
    channel_commit(&ch, &new_sample, &song);  // once more: volume uses the panning set before
    EXPECT_EQ(ch.voice->volume, c.voice_volume) << c.volume << "/" << c.panning;
    EXPECT_EQ(ch.voice->target_left, c.left) << c.volume << "/" << c.panning;
    EXPECT_EQ(ch.voice->target_right, c.right) << c.volume << "/" << c.panning;
  }
}

TEST_F(Commit, PeriodsBecomeSteps) {
  struct Case {
    const char* what;
    bool linear;
    int period, offset;
    int64_t frequency;
  };
  // On the linear table 768 period units are one octave, so 4608 - 768 doubles 8363 to 16726.
  const Case cases[] = {
      {"C-4 plays at 8363 Hz", true, 4608, 0, 8363},
      {"an octave up", true, 4608 - 768, 0, 16726},
      {"a positive offset raises the pitch", true, 4608, 768, 16726},
      {"far too low plays at 100 Hz", true, 20000, 0, 100},
      {"far too high stays finite", true, -100000000, 0, 2147483647},
      {"Amiga C-4", false, 1712, 0, 8362},
      {"Amiga below 100 Hz", false, 300000, 0, 100},
  };
  const int64_t rate = player_output_rate();
  for (const Case& c : cases) {
    song.flags = c.linear ? kSongLinearTable : 0;
    Channel& ch = channel_slots()[0];
    ch.period = c.period;
    ch.period_offset = c.offset;
    ch.update_flags = kUpdateFrequency;
    channel_commit(&ch, &new_sample, &song);
    EXPECT_EQ(ch.voice->step_integer, static_cast<uint32_t>(c.frequency / rate)) << c.what;
    // The step is frequency / rate as a 32.32 fixed-point number. The remainder is shifted up by
    // 32 bits before the division, which needs the 64-bit types.
    EXPECT_EQ(ch.voice->step_fraction, static_cast<uint32_t>(((c.frequency % rate) << 32) / rate)) << c.what;
  }
}

TEST_F(Commit, ZeroPeriodLeavesTheStepAndRestartKeepsTheSample) {
  Channel& ch = channel_slots()[0];
  ch.voice->step_integer = 3;
  ch.period = 100;
  // Period and offset add up to 0, which counts as no pitch: the step keeps its 3, yet the
  // frequency flag is still cleared.
  ch.period_offset = -100;
  ch.update_flags = kUpdateFrequency;
  channel_commit(&ch, &new_sample, &song);
  EXPECT_EQ(ch.voice->step_integer, 3u);
  EXPECT_FALSE(ch.update_flags & kUpdateFrequency);
  ch.voice->sample = &old_sample;
  ch.voice->position = 77;
  ch.voice->start_offset = 12;
  // A restart rewinds the voice but ignores the sample passed in, and it drops the waiting start
  // offset of 12 instead of applying it.
  ch.update_flags = kUpdateRestart;
  channel_commit(&ch, &new_sample, &song);
  EXPECT_EQ(ch.voice->position, 0);
  EXPECT_EQ(ch.voice->start_offset, 0u);
  EXPECT_EQ(ch.voice->sample, &old_sample);
}

}  // namespace
