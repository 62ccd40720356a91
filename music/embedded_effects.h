// The embedded song's effect set: the effects the show's own song was written
// with, each with the arithmetic it was written for (Song::embedded_effects).
//
// 0 arpeggio (linear table only), 2 portamento down, 3 and 5 only keep a note
// from changing the pitch, 4 vibrato, 8 panning, 9 sample offset, A volume
// slide, C volume (not limited), E9 retrigger, EB fine volume slide down,
// F speed (F00 included) or BPM, G global volume, K key off; the volume
// column's whole range, with its slides on every tick. Every other effect is
// ignored, and no effect moves the song: rows follow one another.
#pragma once

struct Song;

// The first tick of the current row: notes, instruments, the volume column,
// envelopes and effects, every channel committed to its voice.
void embedded_row(Song* song);
// Any later tick of the current row.
void embedded_later_tick(Song* song);
