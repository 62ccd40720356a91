// Replayer: the Song's tick handler.
//
// Called once at the start of every tick, before that tick's frames are
// mixed. On a row's first tick it reads the row's cells and applies notes,
// instruments, volume-column commands and effects; on the other ticks it runs
// the effects that act over time. Every tick steps the envelopes and the
// fadeout, then commits every channel to its voice.
//
// Every module plays with the whole effect set of the format, as the tracker
// the format comes from plays it (where trackers disagree, that one is
// followed and the code says so): 0 arpeggio, 1/2 portamento, 3 tone
// portamento, 4 vibrato, 5/6 with volume slide, 7 tremolo, 8 panning,
// 9 sample offset, A volume slide, B position jump, C volume, D pattern break,
// E1..EE (fine portamento, glissando, waveforms, finetune, pattern loop,
// retrigger, fine volume slides, note cut, note delay, pattern delay),
// F speed (1..31) or BPM (32..255; F00 changes nothing), G global volume,
// H global volume slide, K key off at a tick, L envelope position, P panning
// slide, R multi retrigger, T tremor, X extra fine portamento; the whole
// volume column; instrument auto-vibrato and panning envelopes.
//
// The show's own song (Song::designed_subset) keeps the smaller set it was
// written for, each with its original arithmetic: 0 arpeggio, 2 portamento
// down, 3 and 5 only keep a note from changing the pitch, 4 vibrato,
// 8 panning, 9 sample offset, A volume slide, C volume, E9 retrigger, EB fine
// volume slide down, F speed/BPM, G global volume, K key off; every other
// effect is ignored.
//
// The song never stops: after its last order it continues at the restart
// position. Song::loops counts each time playback passes the last order or
// comes onto an (order, row) already played since the last count (rows a
// pattern loop repeats excepted): from there on the song repeats itself.
#pragma once

#include "music/song.h"

struct Channel;

// Puts the song at its start: order 0, row 0, tick 0, default speed and BPM,
// global volume 64, nothing rendered, and the channels zeroed (channel k on
// voice k). The next replay_tick processes row 0 of order 0.
void replay_start(Song* song);

void replay_tick(Song* song);
// The first tick of the current row.
void replay_row(Song* song);
// Any other tick of the current row.
void replay_tick_effects(Song* song);
// A nonzero volume-column byte on a row's first tick.
void volume_column_first_tick(Channel* channel, int value);

// Output frames per tick: trunc(1000 / (bpm x 0.4) x rate x 0.001) with the
// constants as 32-bit floats and double arithmetic (787 at 140 BPM and
// 44100 Hz). A BPM or rate below 1 counts as 1; the result is 1..INT_MAX.
int frames_per_tick(int bpm, int rate);
// Stores the BPM, limited to the format's 32..255, and recomputes the song's
// frames per tick at the output rate.
void set_bpm(Song* song, int bpm);

// The period of a 0-based note with the Amiga frequency table, in the units
// of the frequency formula 14317056 / period (C-4 at finetune 0: 1712),
// following the tracker's table of 8 finetune steps per semitone with the
// steps between interpolated. Notes beyond B-9 play as B-9.
int amiga_note_period(int note, int finetune);
