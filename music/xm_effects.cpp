#include "music/xm_effects.h"

#include "music/song.h"
#include "music/xm_channel.h"

namespace {

// ---- Effects (p = parameter, x/y = its nibbles) ----

void xe_arpeggio(EffectContext& e) {
  if (e.p == 0) return;
  // The tracker counts its ticks down from the speed: the offsets go base,
  // y, x, base, y, x at speed 6; past 15 ticks a row its table runs out.
  int phase = e.song->speed - e.song->tick;
  phase = phase > 16 ? 2 : phase == 16 ? 0 : phase % 3;
  if (phase) e.ch->period_offset = semitone_offset(e.song, e.ch, phase == 1 ? e.x : e.y);
}

void xe_portamento_up_first(EffectContext& e) {
  if (e.p) e.ch->portamento_up_speed = static_cast<uint16_t>(e.p * 4);
}
void xe_portamento_up(EffectContext& e) { set_period(e.ch, e.ch->period - e.ch->portamento_up_speed); }
void xe_portamento_down_first(EffectContext& e) {
  if (e.p) e.ch->portamento_down_speed = static_cast<uint16_t>(e.p * 4);
}
void xe_portamento_down(EffectContext& e) { set_period(e.ch, e.ch->period + e.ch->portamento_down_speed); }

void xe_tone_portamento_first(EffectContext& e) {
  if (e.p) e.ch->tone_portamento_speed = static_cast<uint16_t>(e.p * 4);
  glissando_offset(e.song, e.ch);
}
void xe_tone_portamento(EffectContext& e) { xm_tone_portamento(e.song, e.ch); }

void xe_vibrato_first(EffectContext& e) {
  if (e.x) e.ch->vibrato_rate = static_cast<uint8_t>(e.x * 4);
  if (e.y) e.ch->vibrato_depth = static_cast<uint8_t>(e.y);
  vibrato_offset(e.song, e.ch);  // the first tick holds the phase reached
}
void xe_vibrato(EffectContext& e) { xm_vibrato(e.song, e.ch); }

void xe_volume_slide(EffectContext& e) { xm_volume_slide(e.ch, e.ch->volume_slide_memory); }
void xe_tone_portamento_slide_first(EffectContext& e) {
  effect_volume_slide_memory(e);
  glissando_offset(e.song, e.ch);
}
void xe_vibrato_slide_first(EffectContext& e) {
  effect_volume_slide_memory(e);
  vibrato_offset(e.song, e.ch);
}
void xe_tone_portamento_slide(EffectContext& e) {
  xm_tone_portamento(e.song, e.ch);
  xe_volume_slide(e);
}
void xe_vibrato_slide(EffectContext& e) {
  xm_vibrato(e.song, e.ch);
  xe_volume_slide(e);
}

void xe_tremolo_first(EffectContext& e) {
  if (e.x) e.ch->tremolo_rate = static_cast<uint8_t>(e.x * 4);
  if (e.y) e.ch->tremolo_depth = static_cast<uint8_t>(e.y);
  tremolo_offset(e.ch);  // the first tick holds the phase reached
}
void xe_tremolo(EffectContext& e) { xm_tremolo(e.ch); }

void xe_set_volume(EffectContext& e) { volume_to(e.ch, e.p); }

void xe_position_jump(EffectContext& e) {
  e.song->next_order = e.p;
  if (e.song->next_row < 0 || e.song->jump_kind != kJumpPosition) e.song->next_row = 0;
  e.song->jump_kind = kJumpPosition;
}

void xe_pattern_break(EffectContext& e) {
  if (e.song->next_order < 0 || e.song->jump_kind != kJumpPosition) e.song->next_order = e.song->order + 1;
  e.song->next_row = e.x * 10 + e.y;  // decimal, as the tracker shows it
  e.song->jump_kind = kJumpPosition;
}

void xe_speed(EffectContext& e) {
  // Parameters 1..31 set the speed, 32..255 the BPM: inside the format's ranges by construction.
  if (e.p) set_speed_or_bpm(e.song, e.p);  // F00 changes nothing, as in the tracker
}

void xe_global_volume_slide_first(EffectContext& e) {
  if (e.p) e.ch->global_volume_slide_memory = static_cast<uint8_t>(e.p);
}
void xe_global_volume_slide(EffectContext& e) {
  e.song->global_volume = clamp(e.song->global_volume + slide_step(e.ch->global_volume_slide_memory), 0, 64);
}

void xe_key_off_first(EffectContext& e) {
  if (e.p == 0) key_off(e.ch, e.ins);
}
void xe_key_off(EffectContext& e) {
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
void xe_envelope_position(EffectContext& e) {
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

void xe_panning_slide_first(EffectContext& e) {
  if (e.p) e.ch->panning_slide_memory = static_cast<uint8_t>(e.p);
}
void xe_panning_slide(EffectContext& e) {
  e.ch->panning = clamp(e.ch->panning + slide_step(e.ch->panning_slide_memory), 0, 255);
}

// Rxy: every y ticks the note restarts and its volume changes by x.
void multi_retrigger_step(EffectContext& e) {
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
void xe_multi_retrigger_first(EffectContext& e) {
  if (e.x) e.ch->retrigger_volume = static_cast<uint8_t>(e.x);
  if (e.y) e.ch->retrigger_speed = static_cast<uint8_t>(e.y);
  if (e.cell->note == 0) multi_retrigger_step(e);
  else e.ch->retrigger_count = 0;
}

// Txy: x + 1 ticks on, y + 1 ticks off, on the later ticks.
void xe_tremor_first(EffectContext& e) {
  if (e.p) e.ch->tremor_memory = static_cast<uint8_t>(e.p);
}
void xe_tremor(EffectContext& e) {
  Channel* ch = e.ch;
  int on = ch->tremor_position & 0x80, left = (ch->tremor_position & 0x7F) - 1;
  if (left < 0) {
    on ^= 0x80;
    left = on ? ch->tremor_memory >> 4 : ch->tremor_memory & 15;
  }
  ch->tremor_position = static_cast<uint8_t>(on | left);
  ch->tremor_muted = !on;
}

void xe_extra_fine_portamento(EffectContext& e) {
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

void xs_fine_portamento_up(EffectContext& e) {
  if (e.y) e.ch->fine_portamento_up_memory = static_cast<uint8_t>(e.y * 4);
  set_period(e.ch, e.ch->period - e.ch->fine_portamento_up_memory);
}
void xs_fine_portamento_down(EffectContext& e) {
  if (e.y) e.ch->fine_portamento_down_memory = static_cast<uint8_t>(e.y * 4);
  set_period(e.ch, e.ch->period + e.ch->fine_portamento_down_memory);
}
void xs_glissando(EffectContext& e) { e.ch->glissando = static_cast<uint8_t>(e.y != 0); }
void xs_vibrato_waveform(EffectContext& e) { e.ch->wave_control = static_cast<uint8_t>((e.ch->wave_control & 0xF0) | e.y); }
void xs_tremolo_waveform(EffectContext& e) {
  e.ch->wave_control = static_cast<uint8_t>((e.ch->wave_control & 0x0F) | e.y << 4);
}


void xs_pattern_loop(EffectContext& e) {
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
    // Played again, not a loop of the song.
    for (int r = ch->loop_row; r <= song->row; ++r) forget_row_played(song, song->order, r);
  }
}
void xs_retrigger(EffectContext& e) {
  if (e.y && e.song->tick % e.y == 0) {
    e.ch->update_flags |= kUpdateTrigger;
    restart_envelopes(e.ch, e.ins);
  }
}
void xs_fine_volume_up(EffectContext& e) {
  if (e.y) e.ch->fine_volume_slide_up_memory = static_cast<uint8_t>(e.y);
  volume_to(e.ch, e.ch->volume + e.ch->fine_volume_slide_up_memory);
}
void xs_fine_volume_down(EffectContext& e) {
  if (e.y) e.ch->fine_volume_slide_down_memory = static_cast<uint8_t>(e.y);
  volume_to(e.ch, e.ch->volume - e.ch->fine_volume_slide_down_memory);
}
void xs_note_cut_first(EffectContext& e) {
  if (e.y == 0) e.ch->volume = 0;
}
void xs_note_cut(EffectContext& e) {
  if (e.song->tick == e.y) e.ch->volume = 0;
}
void xs_note_delay(EffectContext& e) {
  if (e.y && e.song->tick == e.y) read_note(e.song, e.ch, *e.cell, e);
}
void xs_pattern_delay(EffectContext& e) {
  if (e.song->pattern_delay == 0) e.song->pattern_delay = e.y;
}

constexpr EffectEntry kXmExtended[16] = {
    {effect_none, effect_none},                               // E0 (filter on the original hardware): nothing
    {xs_fine_portamento_up, effect_none},                     // E1 fine portamento up
    {xs_fine_portamento_down, effect_none},                   // E2 fine portamento down
    {xs_glissando, effect_none},                              // E3 glissando control
    {xs_vibrato_waveform, effect_none},                       // E4 vibrato waveform
    {effect_none, effect_none},                               // E5 finetune: read with the note
    {xs_pattern_loop, effect_none},                           // E6 pattern loop
    {xs_tremolo_waveform, effect_none},                       // E7 tremolo waveform
    {effect_none, effect_none},                               // E8 nothing in this format
    {effect_none, xs_retrigger},                              // E9 retrigger on the later ticks that are multiples of y
    {xs_fine_volume_up, effect_none},                         // EA fine volume slide up
    {xs_fine_volume_down, effect_none},                       // EB fine volume slide down
    {xs_note_cut_first, xs_note_cut},                         // EC note cut at tick y
    {effect_none, xs_note_delay},                             // ED note delay to tick y
    {xs_pattern_delay, effect_none},                          // EE pattern delay by y rows
    {effect_none, effect_none},                               // EF nothing in this format
};

void xe_extended_first(EffectContext& e) { kXmExtended[e.x].first_tick(e); }
void xe_extended(EffectContext& e) { kXmExtended[e.x].later_ticks(e); }

constexpr EffectEntry kXmEffects[kEffectNumbers] = {
    {effect_none, xe_arpeggio},                               // 0  arpeggio
    {xe_portamento_up_first, xe_portamento_up},               // 1  portamento up
    {xe_portamento_down_first, xe_portamento_down},           // 2  portamento down
    {xe_tone_portamento_first, xe_tone_portamento},           // 3  tone portamento
    {xe_vibrato_first, xe_vibrato},                           // 4  vibrato
    {xe_tone_portamento_slide_first, xe_tone_portamento_slide}, // 5  tone portamento + volume slide
    {xe_vibrato_slide_first, xe_vibrato_slide},               // 6  vibrato + volume slide
    {xe_tremolo_first, xe_tremolo},                           // 7  tremolo
    {effect_set_panning, effect_none},                        // 8  set panning
    {effect_none, effect_none},                               // 9  sample offset: read with the note
    {effect_volume_slide_memory, xe_volume_slide},            // 10 A volume slide
    {xe_position_jump, effect_none},                          // 11 B position jump
    {xe_set_volume, effect_none},                             // 12 C set volume
    {xe_pattern_break, effect_none},                          // 13 D pattern break
    {xe_extended_first, xe_extended},                         // 14 E sub-effects
    {xe_speed, effect_none},                                  // 15 F speed or BPM
    {effect_global_volume, effect_none},                      // 16 G global volume
    {xe_global_volume_slide_first, xe_global_volume_slide},   // 17 H global volume slide
    {effect_none, effect_none},                               // 18 I
    {effect_none, effect_none},                               // 19 J
    {xe_key_off_first, xe_key_off},                           // 20 K key off at tick xx
    {xe_envelope_position, effect_none},                      // 21 L envelope position
    {effect_none, effect_none},                               // 22 M
    {effect_none, effect_none},                               // 23 N
    {effect_none, effect_none},                               // 24 O
    {xe_panning_slide_first, xe_panning_slide},               // 25 P panning slide
    {effect_none, effect_none},                               // 26 Q
    {xe_multi_retrigger_first, multi_retrigger_step},         // 27 R multi retrigger
    {effect_none, effect_none},                               // 28 S
    {xe_tremor_first, xe_tremor},                             // 29 T tremor
    {effect_none, effect_none},                               // 30 U
    {effect_none, effect_none},                               // 31 V
    {effect_none, effect_none},                               // 32 W
    {xe_extra_fine_portamento, effect_none},                  // 33 X extra fine portamento
    {effect_none, effect_none},                               // 34 Y
    {effect_none, effect_none},                               // 35 Z
};

// A channel at the start of a tick's work: nothing to update yet, no offsets.
EffectContext tick_start(Song* song, int c) {
  EffectContext e = effect_context(song, c);
  e.ch->update_flags = 0;
  e.ch->period_offset = e.ch->volume_offset = 0;
  return e;
}

}  // namespace

void xm_row(Song* song, bool again) {
  for (int c = 0; c < song->channel_count; ++c) {
    EffectContext e = tick_start(song, c);
    const PatternCell& cell = *e.cell;
    const bool delayed = cell.effect == 14 && e.x == 0xD && e.y != 0;
    if (!again && !delayed) read_note(song, e.ch, cell, e);
    else if (again && !delayed) xm_volume_column(e, true);
    // A repeated row (EE) runs its first-tick effects again, but not the ones that move the song.
    const bool moves = cell.effect == 11 || cell.effect == 13 || (cell.effect == 14 && (e.x == 6 || e.x == 0xE));
    if (cell.effect < kEffectNumbers && !(again && moves)) kXmEffects[cell.effect].first_tick(e);
    finish_tick(song, e.ch, e.ins, e.sample);
  }
}

void xm_later_tick(Song* song) {
  for (int c = 0; c < song->channel_count; ++c) {
    EffectContext e = tick_start(song, c);
    xm_volume_column(e, false);
    if (e.cell->effect < kEffectNumbers) kXmEffects[e.cell->effect].later_ticks(e);
    finish_tick(song, e.ch, e.ins, e.sample);
  }
}
