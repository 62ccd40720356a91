#include "music/replayer.h"

#include "music/channel.h"
#include "music/mixer.h"
#include "music/player.h"

namespace {

constexpr int kLinearBasePeriod = 7680;  // 10 octaves x 12 semitones x 64
constexpr int kPeriodLimit = 1 << 30;     // far below 100 Hz; keeps slides from overflowing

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

}  // namespace

int amiga_note_period(int note, int finetune) {
  int k = note * 16 + ((finetune >> 3) + 16);
  return amiga_table_entry(clamp(k, 0, kAmigaSteps - 1));
}

int frames_per_tick(int bpm, int rate) {
  if (bpm < 1) bpm = 1;
  int frames = static_cast<int>(double{1000.0f} / (bpm * double{0.4f}) * rate * double{0.001f});
  return frames < 1 ? 1 : frames;  // a tick always renders something
}

void set_bpm(Song* song, int bpm) {
  song->bpm = bpm;
  song->samples_per_tick = frames_per_tick(bpm, player_output_rate());
}

void volume_column_first_tick(Channel* ch, int value) {
  kVolumeColumn[(value >> 4) & 15].first_tick(ch, value, value & 15);
}

void replay_row(Song* song) {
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
  set_bpm(song, song->default_bpm);
  channels_reset(song->channel_count);
}

void replay_tick(Song* song) {
  if (song->tick == 0) {
    if (song->next_order >= 0) {
      song->order = song->next_order;
      if (song->wrap_pending) {
        song->loops += 1;
        song->wrap_pending = 0;
      }
    }
    if (song->next_row >= 0) song->row = song->next_row;
    replay_row(song);
    song->next_row = song->row + 1;
    if (song->next_row >= static_cast<int>(song->patterns[song->order_table[song->order]].rows)) {
      bool wraps = song->order + 1 >= song->song_length;
      song->next_order = wraps ? song->restart_position : song->order + 1;
      song->wrap_pending = wraps;
      song->next_row = 0;
    }
  } else {
    replay_tick_effects(song);
  }
  song->tick += 1;
  if (song->tick >= song->speed) song->tick = 0;
}
