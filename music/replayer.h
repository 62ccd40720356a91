// Replayer: the Song's tick handler.
//
// Called once at the start of every tick, before that tick's frames are
// mixed. On a row's first tick it reads the row's cells and applies notes,
// instruments, volume-column commands and effects; on the other ticks it runs
// the effects that act over time. Every tick steps the envelopes and the
// fadeout, then commits every channel to its voice.
//
// A Song plays with one of two effect sets: the embedded song with the set it
// was written with (embedded_effects.h), every other module with the whole XM
// effect set (xm_effects.h). Both share replay_common.h; periods.h holds the
// note periods. This file keeps the tick and the song position.
//
// The song never stops: after its last order it continues at the restart
// position. Song::loops counts each time playback passes the last order or
// comes onto an (order, row) already played since the last count (rows a
// pattern loop repeats excepted): from there on the song repeats itself.
#pragma once

#include "music/replay_common.h"  // frames_per_tick, set_bpm
#include "music/song.h"

// Puts the song at its start: order 0, row 0, tick 0, default speed and BPM,
// global volume 64, nothing rendered, and the channels zeroed (channel k on
// voice k). The next replay_tick processes row 0 of order 0.
void replay_start(Song* song);

void replay_tick(Song* song);
// The first tick of the current row.
void replay_row(Song* song);
// Any other tick of the current row.
void replay_tick_effects(Song* song);
