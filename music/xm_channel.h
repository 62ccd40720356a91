// The whole XM effect set, channel by channel: what a note, the volume column
// and the effects do to one channel's pitch and volume, and the end of every
// tick (envelopes, fadeout, auto-vibrato, the voice). The effect table that
// drives them is in xm_effects.h.
//
// Periods and speeds are in the tracker's units: 64 per semitone with the
// linear table (where our period_offset raises the pitch), 4 x the classic
// periods with the Amiga table (where it lowers it).
#pragma once

#include "music/replay_common.h"

// The period offset that plays the channel's note `semitones` higher.
int semitone_offset(const Song* song, const Channel* ch, int semitones);
// Every volume the row sets or slides to is heard at once (limited to 0..64);
// it also ends a silence that tremor left behind (which, as in the tracker,
// outlasts the effect).
void volume_to(Channel* ch, int volume);
// The period, limited to the format's 1..31999.
void set_period(Channel* ch, int period);
// What a retrigger restarts besides the sample: envelopes, fadeout, release
// and the waveforms' phases (unless E4/E7 asked to keep them).
void restart_envelopes(Channel* ch, const Instrument* ins);
// Key off: the sustain is released; without a volume envelope the note is
// silenced at once (its volume becomes 0, so a later volume brings it back).
void key_off(Channel* ch, const Instrument* ins);

// The vibrato and tremolo at their current phase (the first tick), and with
// the phase moved on (xm_vibrato, xm_tremolo: the later ticks).
void vibrato_offset(Song* song, Channel* ch);
void xm_vibrato(Song* song, Channel* ch);
void tremolo_offset(Channel* ch);
void xm_tremolo(Channel* ch);
// With glissando on (E31) the pitch heard moves in semitones.
void glissando_offset(Song* song, Channel* ch);
// One tick's slide toward the target note.
void xm_tone_portamento(Song* song, Channel* ch);
// What one tick of a slide with memory xy adds: x, or else -y.
int slide_step(int memory);
// One tick's volume slide by a slide memory xy: up x, or else down y.
void xm_volume_slide(Channel* ch, int memory);

// The volume column of the context's cell, on the first tick or a later one.
void xm_volume_column(const EffectContext& e, bool first);
// The cell's note and instrument (on the row's first tick, or at the tick a
// note delay names), then its volume column's first-tick action; e.ins and
// e.sample become what the channel now plays.
void read_note(Song* song, Channel* ch, const PatternCell& cell, EffectContext& e);
// Every tick's end: envelopes, fadeout, auto-vibrato, then the voice.
void finish_tick(Song* song, Channel* ch, const Instrument* ins, const Sample* sample);
