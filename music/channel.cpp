/*
 * Holds the replayer's channels and turns their state into what the mixer's voices play. Within a
 * tick, the envelope and vibrato functions store new values in a Channel and raise update bits;
 * channel_commit then reads those bits and works out the voice's gains, playback step and
 * position. Those functions therefore run before the commit, on flags the caller has cleared for
 * the tick. Voice pointers start out null, so channels_reset must run before a channel is
 * committed.
 */
#include "music/channel.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "music/mixer.h"

const Instrument empty_instrument = {};

namespace {

constexpr float kVolumeScale = 7.4214768e-09f;  // 255 / 2^35: full values give 127
constexpr float kSemitoneScale = 0.0013020834f; // nearest float to 1/768
constexpr int kMiddlePeriod = 4608;             // C-4, which plays at 8363 Hz
constexpr double kMiddleFrequency = 8363.0;
constexpr int64_t kAmigaClock = 14317056;
constexpr int kLowestFrequency = 100;
constexpr double kVibratoAngle = 0.049087375;   // 6.283184 / 128
constexpr int kFullEnvelope = 64 << 16;

struct ChannelState {
  Channel channels[kChannelCount];
};

ChannelState state;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Output frequency in Hz for a period and offset, before the 100 Hz floor.
// With the linear table the offset raises the pitch; with the Amiga table it
// adds to the period.
int64_t period_frequency(int64_t period, int64_t offset, bool linear) {
  // A linear offset of 64 at period 4608 gives an exponent of 1/12, one semitone up: about 8860
  // Hz. With the Amiga table, period 1712 gives 8362 Hz and adding 1712 more halves that.
  if (linear) {
    double exponent = static_cast<double>(kMiddlePeriod - period + offset) * kSemitoneScale;
    double f = kMiddleFrequency * std::pow(2.0, exponent);
    // The cap keeps a very low period from producing a double too large for the integer cast.
    return f >= INT_MAX ? INT_MAX : static_cast<int64_t>(f);
  }
  // The sum must not be 0, which channel_commit checks beforehand. A negative sum gives a negative
  // result, which the 100 Hz floor then replaces.
  return kAmigaClock / (period + offset);
}

}  // namespace

Channel* channel_slots() { return state.channels; }

void channels_reset(int count) {
  count = clamp(count, 0, kChannelCount);
  std::memset(state.channels, 0, sizeof(Channel) * static_cast<size_t>(count));
  // The memset also cleared the voice pointers, so they are set again here. The voices themselves
  // are left as they were.
  for (int k = 0; k < count; ++k) state.channels[k].voice = &mixer_voices()[k];
}

void channel_take_sample(Channel* ch, const Sample* sample) {
  ch->volume = sample->volume;
  ch->panning = sample->panning;
  ch->envelope_volume = 64;
  // With tick and point at 0, an envelope whose first point is at tick 0 loads a fresh value and
  // slope on its next step, so the old running value needs no reset.
  ch->envelope_point = 0;
  ch->envelope_tick = 0;
  ch->envelope_slope = 0;
  ch->envelope_finished = 0;
  ch->key_released = 0;
  ch->fadeout_volume = 65536;
  ch->vibrato_position = 0;
  ch->pan_envelope_point = ch->pan_envelope_tick = ch->pan_envelope_slope = 0;
  ch->pan_envelope_finished = 0;
  ch->pan_envelope_panning = 32;
  ch->update_flags |= kUpdateVolume | kUpdatePanning;
}

namespace {

// One envelope's running state, as references into the Channel.
struct EnvelopeRun {
  int& tick;
  int& point;
  int& value;
  int& out;
  int& slope;
  uint8_t& finished;
};

void step(EnvelopeRun e, const EnvelopePoint* points, int count, uint8_t type, int sustain, int loop_start,
          int loop_end, Channel* ch) {
  int i = e.point;
  if (i < count) {
    if (e.tick != points[i].x) {
      // Between points. 64-bit and clamped so that points whose ticks do not
      // rise cannot run the value away; on a rising envelope it never clamps.
      int64_t value = int64_t{e.value} + e.slope;
      e.value = static_cast<int>(value < 0 ? 0 : value > kFullEnvelope ? kFullEnvelope : value);
    } else {
      // The loop test comes first, so a loop ending on the last point keeps looping.
      if ((type & kEnvelopeLoop) && i == loop_end) {
        i = loop_start;
        e.tick = points[i].x;
      }
      e.point = i;
      if (i == count - 1) {
        e.out = points[i].y;
        e.finished = 1;
        ch->update_flags |= kUpdateVolume;
        return;
      }
      // Neither tick nor point moves during the hold, so the next call meets the same point and
      // tests the key again.
      if ((type & kEnvelopeSustain) && i == sustain && !ch->key_released) {
        e.out = points[i].y;  // holds here until the key is released
        ch->update_flags |= kUpdateVolume;
        return;
      }
      // From (0, 64) to (16, 0) the slope is -4.0 per tick: this call outputs 64, the next 60, and
      // tick 16 meets the second point.
      int dx = points[i + 1].x - points[i].x;
      int dy = points[i + 1].y - points[i].y;
      e.slope = dx == 0 ? 0 : dy * 65536 / dx;
      e.value = points[i].y * 65536;
      e.point = i + 1;
    }
  }
  e.out = e.value >> 16;
  e.tick += 1;
  ch->update_flags |= kUpdateVolume;
}

}  // namespace

void envelope_step(Channel* ch, const Instrument* ins) {
  step({ch->envelope_tick, ch->envelope_point, ch->envelope_value, ch->envelope_volume, ch->envelope_slope,
        ch->envelope_finished},
       ins->volume_envelope, ins->volume_points, ins->volume_type, ins->volume_sustain, ins->volume_loop_start,
       ins->volume_loop_end, ch);
}

void panning_envelope_step(Channel* ch, const Instrument* ins) {
  step({ch->pan_envelope_tick, ch->pan_envelope_point, ch->pan_envelope_value, ch->pan_envelope_panning,
        ch->pan_envelope_slope, ch->pan_envelope_finished},
       ins->panning_envelope, ins->panning_points, ins->panning_type, ins->panning_sustain,
       ins->panning_loop_start, ins->panning_loop_end, ch);
  // The shared step raises only the volume bit, so the panning bit is added here.
  ch->update_flags |= kUpdatePanning;
}

void vibrato_apply(Channel* ch) {
  int position = ch->vibrato_position;
  // Positions 0 to 31 lower the offset and -32 to -1 raise it. At position 16 and depth 8, w is
  // 255, 8 * 255 >> 5 is 63, and clearing the low two bits leaves an offset of -60.
  int w = static_cast<int>(std::fabs(std::sin(position * 2 * kVibratoAngle) * 256.0));
  int delta = ((ch->vibrato_depth * w) >> 5) & ~3;
  ch->period_offset = position >= 0 ? -delta : delta;
  ch->update_flags |= kUpdateFrequency;
}

void channel_commit(Channel* ch, const Sample* sample, const Song* song) {
  Voice* v = ch->voice;
  // A sum of 0 would divide by zero with the Amiga table; dropping the bit leaves the voice at its
  // previous step.
  if (int64_t{ch->period} + ch->period_offset == 0) ch->update_flags &= ~kUpdateFrequency;
  const uint8_t flags = ch->update_flags;

  if (flags & kUpdateTrigger) {
    if (v->sample) {
      // The old note fades out on this voice; the new one starts on its twin.
      int twin = v->index < kVoiceTwinOffset ? v->index + kVoiceTwinOffset : v->index - kVoiceTwinOffset;
      Voice* t = &mixer_voices()[twin];
      *t = *v;
      // The copy brought the old index along. It must name the new slot, because the next trigger
      // finds its twin from it: voice 3 goes to 35, then back to 3.
      t->index = twin;
      v->volume = 0;
      v->target_left = 0;
      v->target_right = 0;
      v = t;
      ch->voice = t;
    }
    v->sample = sample;
    // An offset at or past the loop's end would start outside the sample, so the note starts from
    // the beginning.
    if (v->start_offset >= sample->loop_start + sample->loop_length) v->start_offset = 0;
    v->position = static_cast<int32_t>(v->start_offset);
    v->position_fraction = 0;
    v->direction = kForward;
    v->start_offset = 0;
    v->current_left = v->current_right = 0;
    v->ramp_frames_left = 0;
  }

  if (flags & kUpdateVolume) {
    // Full values multiply to 2^34, too large for an int, so the product is formed in double.
    double product = static_cast<double>(ch->volume + ch->volume_offset) * ch->envelope_volume * ch->fadeout_volume * song->global_volume;
    int volume = static_cast<int>(product * kVolumeScale);
    v->volume = volume;
    // Volume 127 at panning 128 gives 63 on each side. This uses the voice's previous panning; the
    // panning step below recomputes both gains from the volume stored here.
    v->target_left = (255 - v->panning) * volume / 255;
    v->target_right = volume * v->panning / 255;
  }

  if (flags & kUpdatePanning) {
    // Only the sum is limited, not the channel's own value: a panning that slid to 300 plays as
    // 255 until it slides back below that.
    int p = clamp(ch->panning + ch->panning_offset, 0, 255);
    v->panning = p;
    v->target_left = (255 - p) * v->volume / 255;
    v->target_right = v->volume * p / 255;
  }

  if (flags & kUpdateFrequency) {
    int64_t f = period_frequency(ch->period, ch->period_offset, (song->flags & kSongLinearTable) != 0);
    if (f < kLowestFrequency) f = kLowestFrequency;
    const int64_t rate = mixer_output_rate();
    v->step_integer = static_cast<uint32_t>(f / rate);
    // The remainder becomes a 32-bit fraction: 66150 Hz at an output rate of 44100 gives a step of
    // 1 and a fraction of 2^31, or 1.5 sample frames per output frame.
    v->step_fraction = static_cast<uint32_t>(((f % rate) << 32) / rate);
  }

  // Coming last, this overrides a position set by a trigger, and clearing the start offset keeps
  // it from reaching a later note.
  if (flags & kUpdateRestart) {
    v->position = 0;
    v->position_fraction = 0;
    v->start_offset = 0;
  }
}
