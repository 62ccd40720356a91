#include "music/xm_channel.h"

#include <cmath>

#include "music/periods.h"
#include "music/song.h"

namespace {

constexpr int kLowestPeriod = 1;
constexpr int kHighestPeriod = 31999;
constexpr double kTwoPi = 6.283185307179586;

// Half a sine, 0..255, over 32 steps: the vibrato and tremolo waveform.
constexpr uint8_t kVibratoSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                      224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                      212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// A rise of `delta` tracker period units (lower pitch) as our period offset.
int output_offset(const Song* song, int delta) { return linear_table(song) ? -delta : delta; }

int xm_note_period(const Song* song, int real_note, int finetune) {
  if (linear_table(song)) return linear_note_period(real_note, finetune);
  return amiga_note_period(real_note, finetune);
}

// The waveform's size 0..255 at a phase 0..255 for a shape 0..3 (0 sine,
// 1 ramp down, 2 and 3 square); the caller gives the sign by the phase's half.
// The ramp turns at the half of `ramp_phase`.
int wave_value(int phase, int shape, int ramp_phase) {
  int step = (phase >> 2) & 31;
  if (shape == 0) return kVibratoSine[step];
  if (shape == 1) return ramp_phase >= 128 ? (step * 8) ^ 255 : step * 8;
  return 255;
}

bool tone_portamento_row(const PatternCell& cell) {
  return cell.effect == 3 || cell.effect == 5 || (cell.volume_column >> 4) == 0xF;
}

}  // namespace

// The period offset that plays the channel's note `semitones` higher.
int semitone_offset(const Song* song, const Channel* ch, int semitones) {
  if (linear_table(song)) return semitones * 64;
  return amiga_note_period(ch->real_note + semitones, ch->finetune) - amiga_note_period(ch->real_note, ch->finetune);
}

// Every volume the row sets or slides to is heard at once; it also ends a
// silence that tremor left behind (which, as in the tracker, outlasts the effect).
void volume_to(Channel* ch, int volume) {
  ch->volume = clamp(volume, 0, 64);
  ch->tremor_muted = 0;
}

void set_period(Channel* ch, int period) { ch->period = clamp(period, kLowestPeriod, kHighestPeriod); }

// What a retrigger restarts besides the sample: envelopes, fadeout, release
// and the waveforms' phases (unless E4/E7 asked to keep them).
void restart_envelopes(Channel* ch, const Instrument* ins) {
  ch->envelope_volume = 64;
  ch->envelope_point = ch->envelope_tick = ch->envelope_slope = 0;
  ch->envelope_finished = 0;
  ch->pan_envelope_point = ch->pan_envelope_tick = ch->pan_envelope_slope = 0;
  ch->pan_envelope_finished = 0;
  ch->pan_envelope_panning = 32;
  ch->key_released = 0;
  ch->fadeout_volume = 65536;
  if (!(ch->wave_control & 4)) ch->vibrato_phase = 0;
  if (!(ch->wave_control & 0x40)) ch->tremolo_phase = 0;
  ch->auto_vibrato_phase = 0;
  if (ins->vibrato_sweep) {
    ch->auto_vibrato_amplitude = 0;
    ch->auto_vibrato_sweep = (ins->vibrato_depth << 8) / ins->vibrato_sweep;
  } else {
    ch->auto_vibrato_amplitude = ins->vibrato_depth << 8;
    ch->auto_vibrato_sweep = 0;
  }
}

// Key off: the sustain is released; without a volume envelope the note is
// silenced at once (its volume becomes 0, so a later volume brings it back).
void key_off(Channel* ch, const Instrument* ins) {
  ch->key_released = 1;
  if (!(ins->volume_type & kEnvelopeOn)) ch->volume = 0;
}

// The vibrato at its current phase; a later tick then moves the phase on.
void vibrato_offset(Song* song, Channel* ch) {
  int delta = wave_value(ch->vibrato_phase, ch->wave_control & 3, ch->vibrato_phase) * ch->vibrato_depth >> 5;
  ch->period_offset = output_offset(song, ch->vibrato_phase >= 128 ? -delta : delta);
}

void xm_vibrato(Song* song, Channel* ch) {
  vibrato_offset(song, ch);
  ch->vibrato_phase = static_cast<uint8_t>(ch->vibrato_phase + ch->vibrato_rate);
}

// The tremolo at its current phase; a later tick then moves the phase on.
void tremolo_offset(Channel* ch) {
  // The ramp reads the vibrato's phase for its direction: the tracker does so, kept on purpose.
  int delta = wave_value(ch->tremolo_phase, (ch->wave_control >> 4) & 3, ch->vibrato_phase) * ch->tremolo_depth >> 6;
  int volume = ch->tremolo_phase >= 128 ? ch->volume - delta : ch->volume + delta;
  ch->volume_offset = clamp(volume, 0, 64) - ch->volume;
}

void xm_tremolo(Channel* ch) {
  tremolo_offset(ch);
  ch->tremolo_phase = static_cast<uint8_t>(ch->tremolo_phase + ch->tremolo_rate);
}

// With glissando on (E31) the pitch heard moves in semitones, from the note's
// finetune; halfway between two semitones the lower one is heard.
void glissando_offset(Song* song, Channel* ch) {
  if (!ch->glissando) return;
  int heard;
  if (linear_table(song)) {
    int base = xm_note_period(song, 0, ch->finetune);
    heard = base - ((base - ch->period + 31) / 64) * 64;
  } else {
    heard = amiga_note_period(0, ch->finetune);
    for (int n = 1; n < 120; ++n) {
      int p = amiga_note_period(n, ch->finetune);
      if (2 * ch->period >= heard + p) break;  // nearer the lower note, or halfway
      heard = p;
    }
  }
  ch->period_offset = output_offset(song, heard - ch->period);
}

void xm_tone_portamento(Song* song, Channel* ch) {
  int target = ch->portamento_target, speed = ch->tone_portamento_speed;
  if (target == 0) return;  // no note to slide to yet
  if (ch->period < target) ch->period = ch->period + speed > target ? target : ch->period + speed;
  else if (ch->period > target) ch->period = ch->period - speed < target ? target : ch->period - speed;
  glissando_offset(song, ch);
}

int slide_step(int memory) { return memory >> 4 ? memory >> 4 : -(memory & 15); }

void xm_volume_slide(Channel* ch, int memory) { volume_to(ch, ch->volume + slide_step(memory)); }

// ---- Volume column, by the byte's high nibble (y = low nibble) ----

namespace {

void xv_slide_down(EffectContext& e) { volume_to(e.ch, e.ch->volume - e.y); }
void xv_slide_up(EffectContext& e) { volume_to(e.ch, e.ch->volume + e.y); }
void xv_vibrato_speed(EffectContext& e) {
  if (e.y) e.ch->vibrato_rate = static_cast<uint8_t>(e.y * 4);
}
void xv_vibrato_depth(EffectContext& e) {
  if (e.y) e.ch->vibrato_depth = static_cast<uint8_t>(e.y);
  vibrato_offset(e.song, e.ch);  // the first tick holds the phase reached
}
void xv_vibrato(EffectContext& e) { xm_vibrato(e.song, e.ch); }
void xv_pan_left(EffectContext& e) { e.ch->panning = clamp(e.ch->panning - e.y, 0, 255); }
void xv_pan_right(EffectContext& e) { e.ch->panning = clamp(e.ch->panning + e.y, 0, 255); }
void xv_tone_portamento_speed(EffectContext& e) {
  if (e.y) e.ch->tone_portamento_speed = static_cast<uint16_t>(e.y * 64);
  glissando_offset(e.song, e.ch);
}
void xv_tone_portamento(EffectContext& e) { xm_tone_portamento(e.song, e.ch); }

constexpr EffectEntry kXmVolumeColumn[16] = {
    {effect_none, effect_none},                   // 0x00..0x0F nothing
    {volume_column_set_volume, effect_none},      // 0x10..0x1F set volume v - 16
    {volume_column_set_volume, effect_none},      // 0x20..0x2F
    {volume_column_set_volume, effect_none},      // 0x30..0x3F
    {volume_column_set_volume, effect_none},      // 0x40..0x4F
    {volume_column_set_volume, effect_none},      // 0x50 volume 64; 0x51..0x5F nothing
    {effect_none, xv_slide_down},                 // 0x6y volume slide down, later ticks
    {effect_none, xv_slide_up},                   // 0x7y volume slide up, later ticks
    {xv_slide_down, effect_none},                 // 0x8y fine volume slide down
    {xv_slide_up, effect_none},                   // 0x9y fine volume slide up
    {xv_vibrato_speed, effect_none},              // 0xAy vibrato speed
    {xv_vibrato_depth, xv_vibrato},               // 0xBy vibrato depth, vibrato on later ticks
    {volume_column_set_panning, effect_none},     // 0xCy panning y x 16
    {effect_none, xv_pan_left},                   // 0xDy panning slide left, later ticks
    {effect_none, xv_pan_right},                  // 0xEy panning slide right, later ticks
    {xv_tone_portamento_speed, xv_tone_portamento}, // 0xFy tone portamento, speed y x 16
};

}  // namespace

void xm_volume_column(const EffectContext& e, bool first) {
  EffectContext v = volume_column_context(e);
  const EffectEntry& entry = kXmVolumeColumn[e.cell->volume_column >> 4];
  (first ? entry.first_tick : entry.later_ticks)(v);
}

// The cell's note and instrument (on the row's first tick, or at the tick
// a note delay names), then its volume column's first-tick action.
void read_note(Song* song, Channel* ch, const PatternCell& cell, EffectContext& e) {
  const bool porta = tone_portamento_row(cell);
  const bool note_on = cell.note != 0 && cell.note != kNoteKeyOff;
  if (cell.instrument != 0 && !porta) ch->instrument = static_cast<uint8_t>(cell.instrument - 1);
  const int old_note = ch->note;
  bool past_end = false;
  if (note_on) ch->note = static_cast<uint8_t>(cell.note - 1);
  look_up(song, ch, &e.ins, &e.sample);
  if (note_on) {
    int finetune = e.sample->finetune;
    if (cell.effect == 14 && (cell.parameter >> 4) == 5) finetune = (cell.parameter & 15) * 16 - 128;
    int real_note = clamp(cell.note - 1 + e.sample->relative_note, 0, 118);
    int period = xm_note_period(song, real_note, finetune);
    if (porta) {
      ch->portamento_target = period;  // the note is the slide's goal; nothing restarts
      ch->note = static_cast<uint8_t>(old_note);
      look_up(song, ch, &e.ins, &e.sample);
    } else {
      ch->real_note = real_note;
      ch->finetune = finetune;
      ch->period = ch->note_period = ch->portamento_target = period;
      ch->update_flags |= kUpdateTrigger;
      ch->retrigger_count = 0;
      ch->tremor_position = ch->tremor_muted = 0;
      if (!(ch->wave_control & 4)) ch->vibrato_phase = 0;
      if (!(ch->wave_control & 0x40)) ch->tremolo_phase = 0;
      // An offset past the sample's end plays nothing, as in the tracker.
      if (cell.effect == 9 && !take_sample_offset(ch, e.sample, cell.parameter)) past_end = true;
    }
  }
  if (cell.instrument != 0) {
    if (cell.note == kNoteKeyOff) {
      ch->volume = e.sample->volume;  // a key off with an instrument resets only volume and panning
      ch->panning = e.sample->panning;
    } else {
      channel_take_sample(ch, e.sample);
      restart_envelopes(ch, e.ins);
      ch->tremor_muted = 0;
    }
  }
  if (cell.note == kNoteKeyOff) key_off(ch, e.ins);
  if (past_end) e.sample = &empty_sample;  // the trigger starts nothing
  xm_volume_column(e, true);
}

// Every tick's end: envelopes, fadeout, auto-vibrato, then the voice.
void finish_tick(Song* song, Channel* ch, const Instrument* ins, const Sample* sample) {
  if (ch->tremor_muted) ch->volume_offset = -ch->volume;
  if ((ins->volume_type & kEnvelopeOn) && !ch->envelope_finished) envelope_step(ch, ins);
  if (ch->key_released) fade_out(ch, ins);
  ch->panning_offset = 0;
  if (ins->panning_type & kEnvelopeOn) {
    if (!ch->pan_envelope_finished) panning_envelope_step(ch, ins);
    int pan = clamp(ch->panning, 0, 255);
    int room = 128 - (pan < 128 ? 128 - pan : pan - 128);
    ch->panning_offset = (ch->pan_envelope_panning - 32) * room / 32;
  }
  if (ins->vibrato_depth) {
    int amplitude = ch->auto_vibrato_amplitude;
    if (ch->auto_vibrato_sweep && !ch->key_released) {
      amplitude += ch->auto_vibrato_sweep;
      if ((amplitude >> 8) > ins->vibrato_depth) {
        amplitude = ins->vibrato_depth << 8;
        ch->auto_vibrato_sweep = 0;
      }
      ch->auto_vibrato_amplitude = amplitude;
    }
    ch->auto_vibrato_phase = static_cast<uint8_t>(ch->auto_vibrato_phase + ins->vibrato_rate);
    int phase = ch->auto_vibrato_phase, value;
    switch (ins->vibrato_type) {
      case 1: value = phase > 127 ? 64 : -64; break;                    // square
      case 2: value = (((phase >> 1) + 64) & 127) - 64; break;          // ramp up
      case 3: value = (((-(phase >> 1)) + 64) & 127) - 64; break;       // ramp down
      default: value = -static_cast<int>(std::lround(64 * std::sin(phase * kTwoPi / 256)));  // sine, falling first
    }
    ch->period_offset += output_offset(song, (value * amplitude) >> 14);
  }
  ch->update_flags |= kUpdateFrequency | kUpdateVolume | kUpdatePanning;  // G and H reach every channel
  channel_commit(ch, sample, song);
}
