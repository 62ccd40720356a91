#include "music/embedded_effects.h"

#include "music/channel.h"
#include "music/periods.h"
#include "music/replay_common.h"
#include "music/song.h"

namespace {

constexpr int kPeriodLimit = 1 << 30;  // far below 100 Hz; keeps slides from overflowing

void vibrato_step(Channel* ch) {
  vibrato_apply(ch);
  int position = ch->vibrato_position + ch->vibrato_speed;
  if (position > 31) position -= 64;
  ch->vibrato_position = static_cast<int8_t>(position);
}

// Slides stop at 0 and at 64, but a volume set above 64 stays there on the way down.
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

void vc_slide_down(EffectContext& e) { volume_down(e.ch, e.y); }
void vc_slide_up(EffectContext& e) { volume_up(e.ch, e.y); }
void vc_vibrato_speed(EffectContext& e) { e.ch->vibrato_speed = static_cast<uint8_t>(e.y); }
void vc_vibrato_depth(EffectContext& e) { e.ch->vibrato_depth = static_cast<uint8_t>(e.y); }
void vc_vibrato(EffectContext& e) {
  e.ch->vibrato_depth = static_cast<uint8_t>(e.y);
  vibrato_step(e.ch);
}
void vc_pan_left(EffectContext& e) { pan_by(e.ch, -e.y); }
void vc_pan_right(EffectContext& e) { pan_by(e.ch, e.y); }
void vc_tone_portamento(EffectContext& e) { e.ch->update_flags &= ~kUpdateTrigger; }

constexpr EffectEntry kVolumeColumn[16] = {
    {effect_none, effect_none},                // 0x00..0x0F nothing
    {volume_column_set_volume, effect_none},   // 0x10..0x1F set volume v - 16
    {volume_column_set_volume, effect_none},   // 0x20..0x2F
    {volume_column_set_volume, effect_none},   // 0x30..0x3F
    {volume_column_set_volume, effect_none},   // 0x40..0x4F
    {volume_column_set_volume, effect_none},   // 0x50 volume 64; 0x51..0x5F nothing
    {vc_slide_down, vc_slide_down},            // 0x6y volume slide down, every tick
    {vc_slide_up, vc_slide_up},                // 0x7y volume slide up, every tick
    {vc_slide_down, effect_none},              // 0x8y fine volume slide down
    {vc_slide_up, effect_none},                // 0x9y fine volume slide up
    {vc_vibrato_speed, effect_none},           // 0xAy vibrato speed
    {vc_vibrato_depth, vc_vibrato},            // 0xBy vibrato depth, vibrato on later ticks
    {volume_column_set_panning, effect_none},  // 0xCy panning y x 16
    {vc_pan_left, vc_pan_left},                // 0xDy panning slide left, no limit
    {vc_pan_right, vc_pan_right},              // 0xEy panning slide right, no limit
    {vc_tone_portamento, effect_none},         // 0xFy the note changes the pitch without a restart
};

// ---- Effects (p = parameter, x/y = its nibbles) ----

void fx_arpeggio(EffectContext& e) {
  if (e.p == 0) return;
  int phase = e.song->tick % 3;
  if (linear_table(e.song)) {
    if (phase == 1) e.ch->period_offset = e.x * 64;
    if (phase == 2) e.ch->period_offset = e.y * 64;
  }
  e.ch->update_flags |= kUpdateFrequency;
}

void fx_portamento_down_first(EffectContext& e) {
  if (e.p) e.ch->portamento_down_memory = static_cast<uint8_t>(e.p);
}
void fx_portamento_down(EffectContext& e) {
  e.ch->period = clamp(e.ch->period + e.ch->portamento_down_memory * 4, -kPeriodLimit, kPeriodLimit);
  e.ch->period_offset = 0;
  e.ch->update_flags |= kUpdateFrequency;
}

void fx_vibrato_first(EffectContext& e) {
  if (e.x) e.ch->vibrato_speed = static_cast<uint8_t>(e.x);
  if (e.y) e.ch->vibrato_depth = static_cast<uint8_t>(e.y);
  vibrato_apply(e.ch);  // the position does not move on the first tick
}
void fx_vibrato(EffectContext& e) { vibrato_step(e.ch); }

void fx_sample_offset(EffectContext& e) {
  if (!take_sample_offset(e.ch, e.sample, e.p)) {
    e.ch->update_flags &= ~kUpdateTrigger;  // past the end: the voice goes back to 0 instead
    e.ch->update_flags |= kUpdateRestart;
  }
}

void fx_volume_slide(EffectContext& e) {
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
void fx_extended(EffectContext& e) {
  if (e.x != 0x9) return;  // E9y retrigger every y ticks
  if (e.y && e.song->tick % e.y == 0) e.ch->update_flags |= kUpdateTrigger | kUpdateFrequency | kUpdateVolume;
}

void fx_speed(EffectContext& e) { set_speed_or_bpm(e.song, e.p); }

constexpr EffectEntry kEffects[kEffectNumbers] = {
    {effect_none, fx_arpeggio},                            // 0  arpeggio
    {effect_none, effect_none},                            // 1  portamento up: not played
    {fx_portamento_down_first, fx_portamento_down},        // 2  portamento down
    {effect_none, effect_none},                            // 3  tone portamento: only keeps the pitch
    {fx_vibrato_first, fx_vibrato},                        // 4  vibrato
    {effect_none, effect_none},                            // 5  tone portamento + volume slide: likewise
    {effect_none, effect_none},                            // 6  vibrato + volume slide: not played
    {effect_none, effect_none},                            // 7  tremolo: not played
    {effect_set_panning, effect_none},                     // 8  set panning
    {fx_sample_offset, effect_none},                       // 9  sample offset
    {effect_volume_slide_memory, fx_volume_slide},         // 10 A volume slide
    {effect_none, effect_none},                            // 11 B position jump: not performed
    {fx_set_volume, effect_none},                          // 12 C set volume
    {effect_none, effect_none},                            // 13 D pattern break: not performed
    {fx_extended_first, fx_extended},                      // 14 E: EB fine slide down, E9 retrigger
    {fx_speed, effect_none},                               // 15 F speed (below 32) or BPM
    {effect_global_volume, effect_none},                   // 16 G global volume
    {effect_none, effect_none},                            // 17 H global volume slide: not played
    {effect_none, effect_none},                            // 18 I
    {effect_none, effect_none},                            // 19 J
    {effect_none, effect_none},                            // 20 K key off: read with the note
    {effect_none, effect_none},                            // 21 L
    {effect_none, effect_none},                            // 22 M
    {effect_none, effect_none},                            // 23 N
    {effect_none, effect_none},                            // 24 O
    {effect_none, effect_none},                            // 25 P
    {effect_none, effect_none},                            // 26 Q
    {effect_none, effect_none},                            // 27 R
    {effect_none, effect_none},                            // 28 S
    {effect_none, effect_none},                            // 29 T
    {effect_none, effect_none},                            // 30 U
    {effect_none, effect_none},                            // 31 V
    {effect_none, effect_none},                            // 32 W
    {effect_none, effect_none},                            // 33 X
    {effect_none, effect_none},                            // 34 Y
    {effect_none, effect_none},                            // 35 Z
};

void run_effect(EffectContext& e, bool first) {
  if (e.cell->effect >= kEffectNumbers) return;
  const EffectEntry& entry = kEffects[e.cell->effect];
  (first ? entry.first_tick : entry.later_ticks)(e);
}

}  // namespace

void embedded_row(Song* song) {
  for (int c = 0; c < song->channel_count; ++c) {
    Channel* ch = &channel_slots()[c];
    const PatternCell& cell = cell_of(song, c);
    const bool portamento = cell.effect == 3 || cell.effect == 5;
    const bool note_on = cell.note != 0 && cell.note != kNoteKeyOff;
    if (cell.instrument != 0 && !portamento) ch->instrument = static_cast<uint8_t>(cell.instrument - 1);
    if (note_on && !portamento) ch->note = static_cast<uint8_t>(cell.note - 1);
    EffectContext e = effect_context(song, c);
    ch->update_flags = 0;
    if (note_on) {
      int real_note = (cell.note - 1 + e.sample->relative_note) & 255;
      if (linear_table(song)) ch->note_period = kLinearBasePeriod - real_note * 64 - e.sample->finetune / 2;
      else ch->note_period = amiga_note_period(real_note, e.sample->finetune);
      if (!portamento) ch->period = ch->note_period;
      ch->update_flags = kUpdateTrigger;
    }
    ch->period_offset = 0;
    ch->update_flags |= kUpdateFrequency | kUpdateVolume;  // every row recomputes pitch and volume
    if (cell.instrument != 0) channel_take_sample(ch, e.sample);
    EffectContext v = volume_column_context(e);
    kVolumeColumn[cell.volume_column >> 4].first_tick(v);
    if (cell.note == kNoteKeyOff || cell.effect == 20) ch->key_released = 1;
    if (e.ins->volume_type & kEnvelopeOn) {
      if (!ch->envelope_finished) envelope_step(ch, e.ins);
    } else if (ch->key_released) {
      ch->envelope_volume = 0;
    }
    if (ch->key_released) fade_out(ch, e.ins);
    run_effect(e, true);
    channel_commit(ch, e.sample, song);
  }
}

void embedded_later_tick(Song* song) {
  for (int c = 0; c < song->channel_count; ++c) {
    EffectContext e = effect_context(song, c);
    Channel* ch = e.ch;
    ch->period_offset = 0;
    ch->update_flags = 0;
    if ((e.ins->volume_type & kEnvelopeOn) && !ch->envelope_finished) envelope_step(ch, e.ins);
    if (ch->key_released) fade_out(ch, e.ins);
    EffectContext v = volume_column_context(e);
    kVolumeColumn[e.cell->volume_column >> 4].later_ticks(v);
    run_effect(e, false);
    channel_commit(ch, e.sample, song);
  }
}
