#include "music/replayer.h"

#include "music/channel.h"
#include "music/mixer.h"
#include "music/player.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kLinearBasePeriod = 7680;  // 10 octaves x 12 semitones x 64
constexpr int kPeriodLimit = 1 << 30;     // far below 100 Hz; keeps slides from overflowing
constexpr double kTwoPi = 6.283185307179586;
constexpr int kLowestBpm = 32, kHighestBpm = 255;  // what the format can store

// Periods of one octave in steps of 1/8 semitone, as the Amiga periods go:
// a row holds one semitone at finetunes 0..7 (the first row: C at -8..-1).
constexpr int kAmigaFinePeriods[12 * 8] = {
    907, 900, 894, 887, 881, 875, 868, 862,  // C  at -8..-1
    856, 850, 844, 838, 832, 826, 820, 814,  // C
    808, 802, 796, 791, 785, 779, 774, 768,  // C#
    762, 757, 752, 746, 741, 736, 730, 725,  // D
    720, 715, 709, 704, 699, 694, 689, 684,  // D#
    678, 675, 670, 665, 660, 655, 651, 646,  // E
    640, 636, 632, 628, 623, 619, 614, 610,  // F
    604, 601, 597, 592, 588, 584, 580, 575,  // F#
    570, 567, 563, 559, 555, 551, 547, 543,  // G
    538, 535, 532, 528, 524, 520, 516, 513,  // G#
    508, 505, 502, 498, 494, 491, 487, 484,  // A
    480, 477, 474, 470, 467, 463, 460, 457,  // A#  (B comes from the next octave's first row)
};
constexpr int kAmigaSteps = 10 * 12 * 16;  // 10 octaves, 16 finetune steps per semitone

// Entry k of the 16-steps-per-semitone table: even entries come from the
// table above scaled to the octave (rounded up), odd ones lie halfway.
int amiga_table_entry(int k) {
  if (k & 1) {
    int next = k + 1 < kAmigaSteps ? k + 1 : k - 1;
    return (amiga_table_entry(k - 1) + amiga_table_entry(next)) / 2;
  }
  int octave = k / 192;
  int fine = (k % 192) / 2;
  return (kAmigaFinePeriods[fine] * 64 + (1 << octave) - 1) >> (octave + 1);
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The instrument and sample a channel's instrument number and note select.
void look_up(const Song* song, const Channel* ch, const Instrument** instrument, const Sample** sample) {
  if (ch->instrument >= song->instrument_count) {
    *instrument = &empty_instrument;
    *sample = &empty_sample;
    return;
  }
  const Instrument* ins = &song->instruments[ch->instrument];
  int k = ins->keymap[ch->note];
  *instrument = ins;
  *sample = k < kMaxSamplesPerInstrument ? ins->samples[k] : &empty_sample;
}

const PatternCell& cell_of(const Song* song, int channel) {
  const Pattern& pattern = song->patterns[song->order_table[song->order]];
  return pattern.cells[song->row * song->channel_count + channel];
}

bool linear(const Song* song) { return (song->flags & kSongLinearTable) != 0; }

void fade_out(Channel* ch, const Instrument* ins) {
  ch->fadeout_volume -= ins->fadeout;
  if (ch->fadeout_volume < 0) ch->fadeout_volume = 0;
  ch->update_flags |= kUpdateVolume;
}

void vibrato_step(Channel* ch) {
  vibrato_apply(ch);
  int position = ch->vibrato_position + ch->vibrato_speed;
  if (position > 31) position -= 64;
  ch->vibrato_position = static_cast<int8_t>(position);
}

void volume_down(Channel* ch, int y) {
  ch->volume -= y;
  if (ch->volume < 0) ch->volume = 0;
  ch->update_flags |= kUpdateVolume;
}

void volume_up(Channel* ch, int y) {
  ch->volume += y;
  if (ch->volume > 64) ch->volume = 64;
  ch->update_flags |= kUpdateVolume;
}

void pan_by(Channel* ch, int delta) {
  ch->panning += delta;
  ch->update_flags |= kUpdatePanning;
}

// ---- Volume column, by the byte's high nibble (y = low nibble) ----

using VolumeColumnAction = void (*)(Channel* ch, int v, int y);

void vc_none(Channel*, int, int) {}
void vc_set_volume(Channel* ch, int v, int) {
  if (v > 0x50) return;  // 0x51..0x5F do nothing
  ch->volume = v - 16;
  ch->update_flags |= kUpdateVolume;
}
void vc_slide_down(Channel* ch, int, int y) { volume_down(ch, y); }
void vc_slide_up(Channel* ch, int, int y) { volume_up(ch, y); }
void vc_vibrato_speed(Channel* ch, int, int y) { ch->vibrato_speed = static_cast<uint8_t>(y); }
void vc_vibrato_depth(Channel* ch, int, int y) { ch->vibrato_depth = static_cast<uint8_t>(y); }
void vc_vibrato(Channel* ch, int, int y) {
  ch->vibrato_depth = static_cast<uint8_t>(y);
  vibrato_step(ch);
}
void vc_set_panning(Channel* ch, int, int y) {
  ch->panning = y * 16;
  ch->update_flags |= kUpdatePanning;
}
void vc_pan_left(Channel* ch, int, int y) { pan_by(ch, -y); }
void vc_pan_right(Channel* ch, int, int y) { pan_by(ch, y); }
void vc_tone_portamento(Channel* ch, int, int) { ch->update_flags &= ~kUpdateTrigger; }

struct VolumeColumnEntry {
  VolumeColumnAction first_tick;
  VolumeColumnAction later_ticks;
};

constexpr VolumeColumnEntry kVolumeColumn[16] = {
    {vc_none, vc_none},                     // 0x00..0x0F nothing
    {vc_set_volume, vc_none},               // 0x10..0x1F set volume v - 16
    {vc_set_volume, vc_none},               // 0x20..0x2F
    {vc_set_volume, vc_none},               // 0x30..0x3F
    {vc_set_volume, vc_none},               // 0x40..0x4F
    {vc_set_volume, vc_none},               // 0x50 volume 64; 0x51..0x5F nothing
    {vc_slide_down, vc_slide_down},         // 0x6y volume slide down
    {vc_slide_up, vc_slide_up},             // 0x7y volume slide up
    {vc_slide_down, vc_none},               // 0x8y fine volume slide down
    {vc_slide_up, vc_none},                 // 0x9y fine volume slide up
    {vc_vibrato_speed, vc_none},            // 0xAy vibrato speed
    {vc_vibrato_depth, vc_vibrato},         // 0xBy vibrato depth, vibrato on later ticks
    {vc_set_panning, vc_none},              // 0xCy panning y x 16
    {vc_pan_left, vc_pan_left},             // 0xDy panning slide left, no limit
    {vc_pan_right, vc_pan_right},           // 0xEy panning slide right, no limit
    {vc_tone_portamento, vc_none},          // 0xFy the note changes the pitch without a restart
};

// ---- Effects (p = parameter, x/y = its nibbles) ----

struct EffectContext {
  Song* song;
  Channel* ch;
  const Sample* sample;
  int p, x, y;
};

using EffectAction = void (*)(EffectContext& e);

void fx_none(EffectContext&) {}

void fx_arpeggio_later(EffectContext& e) {
  if (e.p == 0) return;
  int phase = e.song->tick % 3;
  if (linear(e.song)) {
    if (phase == 1) e.ch->period_offset = e.x * 64;
    if (phase == 2) e.ch->period_offset = e.y * 64;
  }
  e.ch->update_flags |= kUpdateFrequency;
}

void fx_portamento_down_first(EffectContext& e) {
  if (e.p) e.ch->portamento_down_memory = static_cast<uint8_t>(e.p);
}
void fx_portamento_down_later(EffectContext& e) {
  e.ch->period = clamp(e.ch->period + e.ch->portamento_down_memory * 4, -kPeriodLimit, kPeriodLimit);
  e.ch->period_offset = 0;
  e.ch->update_flags |= kUpdateFrequency;
}

void fx_vibrato_first(EffectContext& e) {
  if (e.x) e.ch->vibrato_speed = static_cast<uint8_t>(e.x);
  if (e.y) e.ch->vibrato_depth = static_cast<uint8_t>(e.y);
  vibrato_apply(e.ch);  // the position does not move on the first tick
}
void fx_vibrato_later(EffectContext& e) { vibrato_step(e.ch); }

void fx_set_panning(EffectContext& e) {
  e.ch->panning = e.p;
  e.ch->update_flags |= kUpdatePanning;
}

void fx_sample_offset(EffectContext& e) {
  if (e.p) e.ch->sample_offset_memory = e.p;
  uint32_t offset = static_cast<uint32_t>(e.ch->sample_offset_memory) * 256;
  if (offset >= e.sample->loop_start + e.sample->loop_length) {
    e.ch->update_flags &= ~kUpdateTrigger;
    e.ch->update_flags |= kUpdateRestart;
  } else {
    e.ch->voice->start_offset = offset;
  }
}

void fx_volume_slide_first(EffectContext& e) {
  if (e.p) e.ch->volume_slide_memory = static_cast<uint8_t>(e.p);
}
void fx_volume_slide_later(EffectContext& e) {
  int x = e.ch->volume_slide_memory >> 4, y = e.ch->volume_slide_memory & 15;
  if (x) volume_up(e.ch, x);
  else if (y) volume_down(e.ch, y);
  e.ch->update_flags |= kUpdateVolume;
}

void fx_set_volume(EffectContext& e) {
  e.ch->volume = e.p;  // not clamped: a later slide up brings it back to 64
  e.ch->update_flags |= kUpdateVolume;
}

void fx_extended_first(EffectContext& e) {
  if (e.x != 0xB) return;  // EBy fine volume slide down
  if (e.y) e.ch->fine_volume_slide_down_memory = static_cast<uint8_t>(e.y);
  volume_down(e.ch, e.ch->fine_volume_slide_down_memory);
}
void fx_extended_later(EffectContext& e) {
  if (e.x != 0x9) return;  // E9y retrigger every y ticks
  if (e.y && e.song->tick % e.y == 0) e.ch->update_flags |= kUpdateTrigger | kUpdateFrequency | kUpdateVolume;
}

void fx_speed(EffectContext& e) {
  if (e.p < 32) e.song->speed = e.p;
  else set_bpm(e.song, e.p);
}

void fx_global_volume(EffectContext& e) {
  e.song->global_volume = e.p > 64 ? 64 : e.p;
  e.ch->update_flags |= kUpdateVolume;
}

struct EffectEntry {
  EffectAction first_tick;
  EffectAction later_ticks;
};

constexpr EffectEntry kEffects[] = {
    {fx_none, fx_arpeggio_later},                         // 0  arpeggio
    {fx_none, fx_none},                                   // 1  portamento up: not played
    {fx_portamento_down_first, fx_portamento_down_later}, // 2  portamento down
    {fx_none, fx_none},                                   // 3  tone portamento: only keeps the pitch
    {fx_vibrato_first, fx_vibrato_later},                 // 4  vibrato
    {fx_none, fx_none},                                   // 5  tone portamento + volume slide: likewise
    {fx_none, fx_none},                                   // 6  vibrato + volume slide: not played
    {fx_none, fx_none},                                   // 7  tremolo: not played
    {fx_set_panning, fx_none},                            // 8  set panning
    {fx_sample_offset, fx_none},                          // 9  sample offset
    {fx_volume_slide_first, fx_volume_slide_later},       // 10 A volume slide
    {fx_none, fx_none},                                   // 11 B position jump: not performed
    {fx_set_volume, fx_none},                             // 12 C set volume
    {fx_none, fx_none},                                   // 13 D pattern break: not performed
    {fx_extended_first, fx_extended_later},               // 14 E: EB fine slide down, E9 retrigger
    {fx_speed, fx_none},                                  // 15 F speed (below 32) or BPM
    {fx_global_volume, fx_none},                          // 16 G global volume
    {fx_none, fx_none},                                   // 17 H global volume slide: not played
    {fx_none, fx_none},                                   // 18
    {fx_none, fx_none},                                   // 19
    {fx_none, fx_none},                                   // 20 K key off: handled with the note
};
constexpr int kEffectCount = static_cast<int>(sizeof kEffects / sizeof kEffects[0]);

void run_effect(Song* song, Channel* ch, const Sample* sample, const PatternCell& cell, bool first) {
  if (cell.effect >= kEffectCount) return;
  EffectContext e = {song, ch, sample, cell.parameter, cell.parameter >> 4, cell.parameter & 15};
  const EffectEntry& entry = kEffects[cell.effect];
  (first ? entry.first_tick : entry.later_ticks)(e);
}


// ===========================================================================
// The full effect set, as the tracker the format comes from plays it. Every
// module but the show's own song plays through this part. Periods and speeds
// are in the tracker's units: 64 per semitone with the linear table (where
// our period_offset raises the pitch), 4 x the classic periods with the Amiga
// table (where it lowers it).
// ===========================================================================

constexpr int kLowestPeriod = 1;
constexpr int kHighestPeriod = 31999;

// Half a sine, 0..255, over 32 steps: the vibrato and tremolo waveform.
constexpr uint8_t kVibratoSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                      224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                      212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// A rise of `delta` tracker period units (lower pitch) as our period offset.
int output_offset(const Song* song, int delta) { return linear(song) ? -delta : delta; }

int xm_note_period(const Song* song, int real_note, int finetune) {
  if (linear(song)) return kLinearBasePeriod - real_note * 64 - (finetune >> 3) * 4;
  return amiga_note_period(real_note, finetune);
}

// The period offset that plays the channel's note `semitones` higher.
int semitone_offset(const Song* song, const Channel* ch, int semitones) {
  if (linear(song)) return semitones * 64;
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

// The waveform's size 0..255 at a phase 0..255 for a shape 0..3 (0 sine,
// 1 ramp down, 2 and 3 square); the caller gives the sign by the phase's half.
// The ramp turns at the half of `ramp_phase`.
int wave_value(int phase, int shape, int ramp_phase) {
  int step = (phase >> 2) & 31;
  if (shape == 0) return kVibratoSine[step];
  if (shape == 1) return ramp_phase >= 128 ? (step * 8) ^ 255 : step * 8;
  return 255;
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
  if (linear(song)) {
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

void xm_volume_slide(Channel* ch, int memory) {
  if (memory >> 4) volume_to(ch, ch->volume + (memory >> 4));
  else volume_to(ch, ch->volume - (memory & 15));
}

// ---- Volume column, by the byte's high nibble (y = low nibble) ----

struct XmContext {
  Song* song;
  Channel* ch;
  const PatternCell* cell;
  const Instrument* ins;
  const Sample* sample;  // what a trigger this tick starts
  int p, x, y;
};

using XmAction = void (*)(XmContext& e);

void xm_none(XmContext&) {}
void xv_set_volume(XmContext& e) {
  if (e.cell->volume_column <= 0x50) volume_to(e.ch, e.cell->volume_column - 16);
}
void xv_slide_down(XmContext& e) { volume_to(e.ch, e.ch->volume - e.y); }
void xv_slide_up(XmContext& e) { volume_to(e.ch, e.ch->volume + e.y); }
void xv_vibrato_speed(XmContext& e) {
  if (e.y) e.ch->vibrato_rate = static_cast<uint8_t>(e.y * 4);
}
void xv_vibrato_depth(XmContext& e) {
  if (e.y) e.ch->vibrato_depth = static_cast<uint8_t>(e.y);
  vibrato_offset(e.song, e.ch);  // the first tick holds the phase reached
}
void xv_vibrato(XmContext& e) { xm_vibrato(e.song, e.ch); }
void xv_set_panning(XmContext& e) { e.ch->panning = e.y * 16; }
void xv_pan_left(XmContext& e) { e.ch->panning = clamp(e.ch->panning - e.y, 0, 255); }
void xv_pan_right(XmContext& e) { e.ch->panning = clamp(e.ch->panning + e.y, 0, 255); }
void xv_tone_portamento_speed(XmContext& e) {
  if (e.y) e.ch->tone_portamento_speed = static_cast<uint16_t>(e.y * 64);
  glissando_offset(e.song, e.ch);
}
void xv_tone_portamento(XmContext& e) { xm_tone_portamento(e.song, e.ch); }

struct XmEntry {
  XmAction first_tick;
  XmAction later_ticks;
};

constexpr XmEntry kXmVolumeColumn[16] = {
    {xm_none, xm_none},                                // 0x00..0x0F nothing
    {xv_set_volume, xm_none},                          // 0x10..0x1F set volume v - 16
    {xv_set_volume, xm_none},                          // 0x20..0x2F
    {xv_set_volume, xm_none},                          // 0x30..0x3F
    {xv_set_volume, xm_none},                          // 0x40..0x4F
    {xv_set_volume, xm_none},                          // 0x50 volume 64; 0x51..0x5F nothing
    {xm_none, xv_slide_down},                          // 0x6y volume slide down, later ticks
    {xm_none, xv_slide_up},                            // 0x7y volume slide up, later ticks
    {xv_slide_down, xm_none},                          // 0x8y fine volume slide down
    {xv_slide_up, xm_none},                            // 0x9y fine volume slide up
    {xv_vibrato_speed, xm_none},                       // 0xAy vibrato speed
    {xv_vibrato_depth, xv_vibrato},                    // 0xBy vibrato depth, vibrato on later ticks
    {xv_set_panning, xm_none},                         // 0xCy panning y x 16
    {xm_none, xv_pan_left},                            // 0xDy panning slide left, later ticks
    {xm_none, xv_pan_right},                           // 0xEy panning slide right, later ticks
    {xv_tone_portamento_speed, xv_tone_portamento},    // 0xFy tone portamento, speed y x 16
};

// ---- Effects ----

void xe_arpeggio(XmContext& e) {
  if (e.p == 0) return;
  // The tracker counts its ticks down from the speed: the offsets go base,
  // y, x, base, y, x at speed 6; past 15 ticks a row its table runs out.
  int phase = e.song->speed - e.song->tick;
  phase = phase > 16 ? 2 : phase == 16 ? 0 : phase % 3;
  if (phase) e.ch->period_offset = semitone_offset(e.song, e.ch, phase == 1 ? e.x : e.y);
}

void xe_portamento_up_first(XmContext& e) {
  if (e.p) e.ch->portamento_up_speed = static_cast<uint16_t>(e.p * 4);
}
void xe_portamento_up(XmContext& e) { set_period(e.ch, e.ch->period - e.ch->portamento_up_speed); }
void xe_portamento_down_first(XmContext& e) {
  if (e.p) e.ch->portamento_down_speed = static_cast<uint16_t>(e.p * 4);
}
void xe_portamento_down(XmContext& e) { set_period(e.ch, e.ch->period + e.ch->portamento_down_speed); }

void xe_tone_portamento_first(XmContext& e) {
  if (e.p) e.ch->tone_portamento_speed = static_cast<uint16_t>(e.p * 4);
  glissando_offset(e.song, e.ch);
}
void xe_tone_portamento(XmContext& e) { xm_tone_portamento(e.song, e.ch); }

void xe_vibrato_first(XmContext& e) {
  if (e.x) e.ch->vibrato_rate = static_cast<uint8_t>(e.x * 4);
  if (e.y) e.ch->vibrato_depth = static_cast<uint8_t>(e.y);
  vibrato_offset(e.song, e.ch);  // the first tick holds the phase reached
}
void xe_vibrato(XmContext& e) { xm_vibrato(e.song, e.ch); }

void xe_volume_slide_first(XmContext& e) {
  if (e.p) e.ch->volume_slide_memory = static_cast<uint8_t>(e.p);
}
void xe_volume_slide(XmContext& e) { xm_volume_slide(e.ch, e.ch->volume_slide_memory); }
void xe_tone_portamento_slide_first(XmContext& e) {
  xe_volume_slide_first(e);
  glissando_offset(e.song, e.ch);
}
void xe_vibrato_slide_first(XmContext& e) {
  xe_volume_slide_first(e);
  vibrato_offset(e.song, e.ch);
}
void xe_tone_portamento_slide(XmContext& e) {
  xm_tone_portamento(e.song, e.ch);
  xe_volume_slide(e);
}
void xe_vibrato_slide(XmContext& e) {
  xm_vibrato(e.song, e.ch);
  xe_volume_slide(e);
}

void xe_tremolo_first(XmContext& e) {
  if (e.x) e.ch->tremolo_rate = static_cast<uint8_t>(e.x * 4);
  if (e.y) e.ch->tremolo_depth = static_cast<uint8_t>(e.y);
  tremolo_offset(e.ch);  // the first tick holds the phase reached
}
void xe_tremolo(XmContext& e) { xm_tremolo(e.ch); }

void xe_set_panning(XmContext& e) { e.ch->panning = e.p; }

void xe_set_volume(XmContext& e) { volume_to(e.ch, e.p); }

void xe_position_jump(XmContext& e) {
  e.song->next_order = e.p;
  if (e.song->next_row < 0 || e.song->jump_kind != kJumpPosition) e.song->next_row = 0;
  e.song->jump_kind = kJumpPosition;
}

void xe_pattern_break(XmContext& e) {
  if (e.song->next_order < 0 || e.song->jump_kind != kJumpPosition) e.song->next_order = e.song->order + 1;
  e.song->next_row = e.x * 10 + e.y;  // decimal, as the tracker shows it
  e.song->jump_kind = kJumpPosition;
}

void xe_speed(XmContext& e) {
  // Parameters 1..31 set the speed, 32..255 the BPM: inside the format's ranges by construction.
  if (e.p == 0) return;  // F00 changes nothing, as in the tracker
  if (e.p < 32) e.song->speed = e.p;
  else set_bpm(e.song, e.p);
}

void xe_global_volume(XmContext& e) { e.song->global_volume = e.p > 64 ? 64 : e.p; }

void xe_global_volume_slide_first(XmContext& e) {
  if (e.p) e.ch->global_volume_slide_memory = static_cast<uint8_t>(e.p);
}
void xe_global_volume_slide(XmContext& e) {
  int m = e.ch->global_volume_slide_memory;
  if (m >> 4) e.song->global_volume = clamp(e.song->global_volume + (m >> 4), 0, 64);
  else e.song->global_volume = clamp(e.song->global_volume - (m & 15), 0, 64);
}

void xe_key_off_first(XmContext& e) {
  if (e.p == 0) key_off(e.ch, e.ins);
}
void xe_key_off(XmContext& e) {
  if (e.song->tick == e.p) key_off(e.ch, e.ins);
}

// Lxx: the volume envelope continues from tick xx (this tick's step lands
// on it). The tracker moves the panning envelope too only when the volume
// envelope has a sustain: kept on purpose.
void set_envelope_position(int p, const EnvelopePoint* points, int count, int& tick, int& point, int& value,
                           int& slope, uint8_t& finished) {
  if (count < 1) return;
  int i = 0;
  while (i < count && points[i].x <= p) ++i;
  finished = 0;
  if (i == 0 || i >= count) {
    point = i == 0 ? 0 : count - 1;
    tick = points[point].x;
    return;
  }
  int dx = points[i].x - points[i - 1].x;
  slope = dx == 0 ? 0 : (points[i].y - points[i - 1].y) * 65536 / dx;
  value = points[i - 1].y * 65536 + slope * (p - points[i - 1].x) - slope;
  tick = p - 1;
  point = i;
}
void xe_envelope_position(XmContext& e) {
  Channel* ch = e.ch;
  const Instrument* ins = e.ins;
  if (ins->volume_type & kEnvelopeOn)
    set_envelope_position(e.p, ins->volume_envelope, ins->volume_points, ch->envelope_tick, ch->envelope_point,
                          ch->envelope_value, ch->envelope_slope, ch->envelope_finished);
  if (ins->volume_type & kEnvelopeSustain)
    set_envelope_position(e.p, ins->panning_envelope, ins->panning_points, ch->pan_envelope_tick,
                          ch->pan_envelope_point, ch->pan_envelope_value, ch->pan_envelope_slope,
                          ch->pan_envelope_finished);
}

void xe_panning_slide_first(XmContext& e) {
  if (e.p) e.ch->panning_slide_memory = static_cast<uint8_t>(e.p);
}
void xe_panning_slide(XmContext& e) {
  int m = e.ch->panning_slide_memory;
  if (m >> 4) e.ch->panning = clamp(e.ch->panning + (m >> 4), 0, 255);
  else e.ch->panning = clamp(e.ch->panning - (m & 15), 0, 255);
}

// Rxy: every y ticks the note restarts and its volume changes by x.
void multi_retrigger_step(XmContext& e) {
  Channel* ch = e.ch;
  if (++ch->retrigger_count < ch->retrigger_speed) return;
  ch->retrigger_count = 0;
  int v = ch->volume;
  static constexpr int8_t kAdd[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
  switch (ch->retrigger_volume) {
    case 6: v = (v >> 1) + (v >> 3) + (v >> 4); break;  // x 11/16
    case 7: v >>= 1; break;
    case 14: v += v >> 1; break;
    case 15: v += v; break;
    default: v += kAdd[ch->retrigger_volume & 15];
  }
  ch->volume = clamp(v, 0, 64);
  int vc = e.cell->volume_column;
  if (vc >= 0x10 && vc <= 0x50) ch->volume = vc - 16;  // the volume column wins, as in the tracker
  if ((vc >> 4) == 0xC) ch->panning = (vc & 15) * 16;
  ch->update_flags |= kUpdateTrigger;
}
void xe_multi_retrigger_first(XmContext& e) {
  if (e.x) e.ch->retrigger_volume = static_cast<uint8_t>(e.x);
  if (e.y) e.ch->retrigger_speed = static_cast<uint8_t>(e.y);
  if (e.cell->note == 0) multi_retrigger_step(e);
  else e.ch->retrigger_count = 0;
}

// Txy: x + 1 ticks on, y + 1 ticks off, on the later ticks.
void xe_tremor_first(XmContext& e) {
  if (e.p) e.ch->tremor_memory = static_cast<uint8_t>(e.p);
}
void xe_tremor(XmContext& e) {
  Channel* ch = e.ch;
  int on = ch->tremor_position & 0x80, left = (ch->tremor_position & 0x7F) - 1;
  if (left < 0) {
    on ^= 0x80;
    left = on ? ch->tremor_memory >> 4 : ch->tremor_memory & 15;
  }
  ch->tremor_position = static_cast<uint8_t>(on | left);
  ch->tremor_muted = !on;
}

void xe_extra_fine_portamento(XmContext& e) {
  Channel* ch = e.ch;
  if (e.x == 1) {
    if (e.y) ch->extra_fine_up_memory = static_cast<uint8_t>(e.y);
    set_period(ch, ch->period - ch->extra_fine_up_memory);
  } else if (e.x == 2) {
    if (e.y) ch->extra_fine_down_memory = static_cast<uint8_t>(e.y);
    set_period(ch, ch->period + ch->extra_fine_down_memory);
  }
}

// ---- E sub-effects (y = the low nibble) ----

void xs_fine_portamento_up(XmContext& e) {
  if (e.y) e.ch->fine_portamento_up_memory = static_cast<uint8_t>(e.y * 4);
  set_period(e.ch, e.ch->period - e.ch->fine_portamento_up_memory);
}
void xs_fine_portamento_down(XmContext& e) {
  if (e.y) e.ch->fine_portamento_down_memory = static_cast<uint8_t>(e.y * 4);
  set_period(e.ch, e.ch->period + e.ch->fine_portamento_down_memory);
}
void xs_glissando(XmContext& e) { e.ch->glissando = static_cast<uint8_t>(e.y != 0); }
void xs_vibrato_waveform(XmContext& e) { e.ch->wave_control = static_cast<uint8_t>((e.ch->wave_control & 0xF0) | e.y); }
void xs_tremolo_waveform(XmContext& e) {
  e.ch->wave_control = static_cast<uint8_t>((e.ch->wave_control & 0x0F) | e.y << 4);
}
void forget_played(Song* song, int order, int row) {
  int k = (order & 255) * 256 + (row & 255);
  song->played[k >> 3] = static_cast<uint8_t>(song->played[k >> 3] & ~(1 << (k & 7)));
}

void xs_pattern_loop(XmContext& e) {
  Channel* ch = e.ch;
  Song* song = e.song;
  if (e.y == 0) {
    ch->loop_row = static_cast<uint8_t>(song->row);
    return;
  }
  if (ch->loop_count == 0) ch->loop_count = static_cast<uint8_t>(e.y);
  else if (--ch->loop_count == 0) return;
  if (song->jump_kind == kJumpNone) {
    song->next_order = song->order;
    song->next_row = ch->loop_row;
    song->jump_kind = kJumpLoop;
    for (int r = ch->loop_row; r <= song->row; ++r) forget_played(song, song->order, r);  // played again, not a loop of the song
  }
}
void xs_retrigger(XmContext& e) {
  if (e.y && e.song->tick % e.y == 0) {
    e.ch->update_flags |= kUpdateTrigger;
    restart_envelopes(e.ch, e.ins);
  }
}
void xs_fine_volume_up(XmContext& e) {
  if (e.y) e.ch->fine_volume_slide_up_memory = static_cast<uint8_t>(e.y);
  volume_to(e.ch, e.ch->volume + e.ch->fine_volume_slide_up_memory);
}
void xs_fine_volume_down(XmContext& e) {
  if (e.y) e.ch->fine_volume_slide_down_memory = static_cast<uint8_t>(e.y);
  volume_to(e.ch, e.ch->volume - e.ch->fine_volume_slide_down_memory);
}
void xs_note_cut_first(XmContext& e) {
  if (e.y == 0) e.ch->volume = 0;
}
void xs_note_cut(XmContext& e) {
  if (e.song->tick == e.y) e.ch->volume = 0;
}
void read_note(Song* song, Channel* ch, const PatternCell& cell, XmContext& e);
void xs_note_delay(XmContext& e) {
  if (e.y && e.song->tick == e.y) read_note(e.song, e.ch, *e.cell, e);
}
void xs_pattern_delay(XmContext& e) {
  if (e.song->pattern_delay == 0) e.song->pattern_delay = e.y;
}

constexpr XmEntry kXmExtended[16] = {
    {xm_none, xm_none},                           // E0 (filter on the original hardware): nothing
    {xs_fine_portamento_up, xm_none},             // E1 fine portamento up
    {xs_fine_portamento_down, xm_none},           // E2 fine portamento down
    {xs_glissando, xm_none},                      // E3 glissando control
    {xs_vibrato_waveform, xm_none},               // E4 vibrato waveform
    {xm_none, xm_none},                           // E5 finetune: read with the note
    {xs_pattern_loop, xm_none},                   // E6 pattern loop
    {xs_tremolo_waveform, xm_none},               // E7 tremolo waveform
    {xm_none, xm_none},                           // E8 nothing in this format
    {xm_none, xs_retrigger},                      // E9 retrigger on the later ticks that are multiples of y
    {xs_fine_volume_up, xm_none},                 // EA fine volume slide up
    {xs_fine_volume_down, xm_none},               // EB fine volume slide down
    {xs_note_cut_first, xs_note_cut},             // EC note cut at tick y
    {xm_none, xs_note_delay},                     // ED note delay to tick y
    {xs_pattern_delay, xm_none},                  // EE pattern delay by y rows
    {xm_none, xm_none},                           // EF nothing in this format
};

void xe_extended_first(XmContext& e) { kXmExtended[e.x].first_tick(e); }
void xe_extended(XmContext& e) { kXmExtended[e.x].later_ticks(e); }

constexpr XmEntry kXmEffects[36] = {
    {xm_none, xe_arpeggio},                                  // 0  arpeggio
    {xe_portamento_up_first, xe_portamento_up},              // 1  portamento up
    {xe_portamento_down_first, xe_portamento_down},          // 2  portamento down
    {xe_tone_portamento_first, xe_tone_portamento},          // 3  tone portamento
    {xe_vibrato_first, xe_vibrato},                          // 4  vibrato
    {xe_tone_portamento_slide_first, xe_tone_portamento_slide},  // 5  tone portamento + volume slide
    {xe_vibrato_slide_first, xe_vibrato_slide},              // 6  vibrato + volume slide
    {xe_tremolo_first, xe_tremolo},                          // 7  tremolo
    {xe_set_panning, xm_none},                               // 8  set panning
    {xm_none, xm_none},                                      // 9  sample offset: read with the note
    {xe_volume_slide_first, xe_volume_slide},                // 10 A volume slide
    {xe_position_jump, xm_none},                             // 11 B position jump
    {xe_set_volume, xm_none},                                // 12 C set volume
    {xe_pattern_break, xm_none},                             // 13 D pattern break
    {xe_extended_first, xe_extended},                        // 14 E sub-effects
    {xe_speed, xm_none},                                     // 15 F speed or BPM
    {xe_global_volume, xm_none},                             // 16 G global volume
    {xe_global_volume_slide_first, xe_global_volume_slide},  // 17 H global volume slide
    {xm_none, xm_none},                                      // 18 I
    {xm_none, xm_none},                                      // 19 J
    {xe_key_off_first, xe_key_off},                          // 20 K key off at tick xx
    {xe_envelope_position, xm_none},                         // 21 L envelope position
    {xm_none, xm_none},                                      // 22 M
    {xm_none, xm_none},                                      // 23 N
    {xm_none, xm_none},                                      // 24 O
    {xe_panning_slide_first, xe_panning_slide},              // 25 P panning slide
    {xm_none, xm_none},                                      // 26 Q
    {xe_multi_retrigger_first, multi_retrigger_step},        // 27 R multi retrigger
    {xm_none, xm_none},                                      // 28 S
    {xe_tremor_first, xe_tremor},                            // 29 T tremor
    {xm_none, xm_none},                                      // 30 U
    {xm_none, xm_none},                                      // 31 V
    {xm_none, xm_none},                                      // 32 W
    {xe_extra_fine_portamento, xm_none},                     // 33 X extra fine portamento
    {xm_none, xm_none},                                      // 34 Y
    {xm_none, xm_none},                                      // 35 Z
};

bool tone_portamento_row(const PatternCell& cell) {
  return cell.effect == 3 || cell.effect == 5 || (cell.volume_column >> 4) == 0xF;
}

// The cell's note and instrument (on the row's first tick, or at the tick
// a note delay names), then its volume column's first-tick action.
void read_note(Song* song, Channel* ch, const PatternCell& cell, XmContext& e) {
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
      if (cell.effect == 9) {
        if (cell.parameter) ch->sample_offset_memory = cell.parameter;
        uint32_t offset = static_cast<uint32_t>(ch->sample_offset_memory) * 256;
        // An offset past the sample's end plays nothing, as in the tracker.
        if (offset >= e.sample->loop_start + e.sample->loop_length) past_end = true;
        else ch->voice->start_offset = offset;
      }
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
  XmContext v = e;
  v.y = cell.volume_column & 15;
  kXmVolumeColumn[cell.volume_column >> 4].first_tick(v);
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

void xm_row(Song* song, bool again) {
  Channel* channels = channel_slots();
  for (int c = 0; c < song->channel_count; ++c) {
    Channel* ch = &channels[c];
    const PatternCell& cell = cell_of(song, c);
    XmContext e = {song, ch, &cell, nullptr, nullptr, cell.parameter, cell.parameter >> 4, cell.parameter & 15};
    ch->update_flags = 0;
    ch->period_offset = ch->volume_offset = 0;
    const bool delayed = cell.effect == 14 && e.x == 0xD && e.y != 0;
    if (!again && !delayed) {
      read_note(song, ch, cell, e);
    } else {
      look_up(song, ch, &e.ins, &e.sample);
      if (again && !delayed) {
        XmContext v = e;
        v.y = cell.volume_column & 15;
        kXmVolumeColumn[cell.volume_column >> 4].first_tick(v);
      }
    }
    // A repeated row (EE) runs its first-tick effects again, but not the ones that move the song.
    const bool moves = cell.effect == 11 || cell.effect == 13 || (cell.effect == 14 && (e.x == 6 || e.x == 0xE));
    if (cell.effect < 36 && !(again && moves)) kXmEffects[cell.effect].first_tick(e);
    finish_tick(song, ch, e.ins, e.sample);
  }
}

void xm_later_tick(Song* song) {
  Channel* channels = channel_slots();
  for (int c = 0; c < song->channel_count; ++c) {
    Channel* ch = &channels[c];
    const PatternCell& cell = cell_of(song, c);
    XmContext e = {song, ch, &cell, nullptr, nullptr, cell.parameter, cell.parameter >> 4, cell.parameter & 15};
    look_up(song, ch, &e.ins, &e.sample);
    ch->update_flags = 0;
    ch->period_offset = ch->volume_offset = 0;
    XmContext v = e;
    v.y = cell.volume_column & 15;
    kXmVolumeColumn[cell.volume_column >> 4].later_ticks(v);
    if (cell.effect < 36) kXmEffects[cell.effect].later_ticks(e);
    finish_tick(song, ch, e.ins, e.sample);
  }
}

// ---- Song position ----

bool played(const Song* song, int order, int row) {
  int k = (order & 255) * 256 + (row & 255);
  return (song->played[k >> 3] >> (k & 7)) & 1;
}

void mark_played(Song* song, int order, int row) {
  int k = (order & 255) * 256 + (row & 255);
  song->played[k >> 3] = static_cast<uint8_t>(song->played[k >> 3] | 1 << (k & 7));
}

void count_loop(Song* song) {
  song->loops += 1;
  std::memset(song->played, 0, sizeof song->played);
}

// Moves to the position planned on the last row read: the row after, or
// where a jump leads. Passing the last order, or coming onto a position
// already played (a B/D jump back, or the rows after a jump forward into
// played ground), counts one loop of the song: from there on it repeats.
// Rows a pattern loop (E6) plays again do not count.
void enter_next_position(Song* song) {
  const bool loop = song->jump_kind == kJumpLoop;
  if (song->next_order >= 0) song->order = song->next_order;
  if (song->next_row >= 0) song->row = song->next_row;
  if (song->wrap_pending) {
    count_loop(song);
    song->wrap_pending = 0;
  } else if (!loop && played(song, song->order, song->row)) {
    count_loop(song);
  }
  mark_played(song, song->order, song->row);
}

int pattern_rows(const Song* song, int order) {
  return static_cast<int>(song->patterns[song->order_table[order]].rows);
}

// After a row's first tick: where the song goes next.
void plan_next_position(Song* song) {
  if (song->jump_kind != kJumpNone) {
    int order = song->next_order;
    bool wraps = order >= song->song_length;
    if (wraps) order = song->restart_position;
    song->next_order = order;
    if (song->next_row >= pattern_rows(song, order)) song->next_row = 0;
    song->wrap_pending = wraps;
    return;
  }
  song->next_row = song->row + 1;
  if (song->next_row >= pattern_rows(song, song->order)) {
    bool wraps = song->order + 1 >= song->song_length;
    song->next_order = wraps ? song->restart_position : song->order + 1;
    song->wrap_pending = wraps;
    song->next_row = 0;
  }
}

}  // namespace

int amiga_note_period(int note, int finetune) {
  int k = note * 16 + ((finetune >> 3) + 16);
  return amiga_table_entry(clamp(k, 0, kAmigaSteps - 1));
}

int frames_per_tick(int bpm, int rate) {
  if (bpm < 1) bpm = 1;
  if (rate < 1) rate = 1;
  double frames = double{1000.0f} / (bpm * double{0.4f}) * rate * double{0.001f};
  if (frames >= INT_MAX) return INT_MAX;
  return frames < 1 ? 1 : static_cast<int>(frames);  // a tick always renders something
}

void set_bpm(Song* song, int bpm) {
  song->bpm = clamp(bpm, kLowestBpm, kHighestBpm);
  song->samples_per_tick = frames_per_tick(song->bpm, player_output_rate());
}

void volume_column_first_tick(Channel* ch, int value) {
  kVolumeColumn[(value >> 4) & 15].first_tick(ch, value, value & 15);
}

void replay_row(Song* song) {
  if (!song->designed_subset) {
    xm_row(song, false);
    return;
  }
  song->next_order = -1;
  song->next_row = -1;
  Channel* channels = channel_slots();
  for (int c = 0; c < song->channel_count; ++c) {
    Channel* ch = &channels[c];
    const PatternCell& cell = cell_of(song, c);
    const bool portamento = cell.effect == 3 || cell.effect == 5;
    const bool note_on = cell.note != 0 && cell.note != kNoteKeyOff;
    if (cell.instrument != 0 && !portamento) ch->instrument = static_cast<uint8_t>(cell.instrument - 1);
    if (note_on && !portamento) ch->note = static_cast<uint8_t>(cell.note - 1);
    const Instrument* ins;
    const Sample* sample;
    look_up(song, ch, &ins, &sample);
    ch->update_flags = 0;
    if (note_on) {
      int real_note = (cell.note - 1 + sample->relative_note) & 255;
      if (linear(song)) ch->note_period = kLinearBasePeriod - real_note * 64 - sample->finetune / 2;
      else ch->note_period = amiga_note_period(real_note, sample->finetune);
      if (!portamento) ch->period = ch->note_period;
      ch->update_flags = kUpdateTrigger;
    }
    ch->period_offset = 0;
    ch->update_flags |= kUpdateFrequency | kUpdateVolume;  // every row recomputes pitch and volume
    if (cell.instrument != 0) channel_take_sample(ch, sample);
    if (cell.volume_column != 0) volume_column_first_tick(ch, cell.volume_column);
    if (cell.note == kNoteKeyOff || cell.effect == 20) ch->key_released = 1;
    if (ins->volume_type & kEnvelopeOn) {
      if (!ch->envelope_finished) envelope_step(ch, ins);
    } else if (ch->key_released) {
      ch->envelope_volume = 0;
    }
    if (ch->key_released) fade_out(ch, ins);
    run_effect(song, ch, sample, cell, true);
    channel_commit(ch, sample, song);
  }
}

void replay_tick_effects(Song* song) {
  if (!song->designed_subset) {
    xm_later_tick(song);
    return;
  }
  Channel* channels = channel_slots();
  for (int c = 0; c < song->channel_count; ++c) {
    Channel* ch = &channels[c];
    const PatternCell& cell = cell_of(song, c);
    const Instrument* ins;
    const Sample* sample;
    look_up(song, ch, &ins, &sample);
    ch->period_offset = 0;
    ch->update_flags = 0;
    if ((ins->volume_type & kEnvelopeOn) && !ch->envelope_finished) envelope_step(ch, ins);
    if (ch->key_released) fade_out(ch, ins);
    if (cell.volume_column != 0) kVolumeColumn[cell.volume_column >> 4].later_ticks(ch, cell.volume_column, cell.volume_column & 15);
    run_effect(song, ch, sample, cell, false);
    channel_commit(ch, sample, song);
  }
}

void replay_start(Song* song) {
  song->global_volume = song->initial_global_volume;
  song->next_order = song->next_row = -1;
  song->speed = song->default_speed;
  song->row = song->order = 0;
  song->samples_left = 0;
  song->tick = 0;
  song->time = 0;
  song->loops = song->wrap_pending = 0;
  song->jump_kind = kJumpNone;
  song->pattern_delay = 0;
  std::memset(song->played, 0, sizeof song->played);
  set_bpm(song, song->default_bpm);
  channels_reset(song->channel_count);
}

void replay_tick(Song* song) {
  if (song->tick == 0) {
    if (song->pattern_delay > 0) {
      song->pattern_delay -= 1;
      xm_row(song, true);  // only the full effect set delays rows
    } else {
      enter_next_position(song);
      song->next_order = song->next_row = -1;
      song->jump_kind = kJumpNone;
      replay_row(song);
      plan_next_position(song);
    }
  } else {
    replay_tick_effects(song);
  }
  song->tick += 1;
  if (song->tick >= song->speed) song->tick = 0;
}
