// The whole XM effect set, as the tracker the format comes from plays it
// (where trackers disagree, that one is followed and the code says so); every
// module but the embedded song plays with it:
// 0 arpeggio, 1/2 portamento, 3 tone portamento, 4 vibrato, 5/6 with volume
// slide, 7 tremolo, 8 panning, 9 sample offset, A volume slide, B position
// jump, C volume, D pattern break, E1..EE (fine portamento, glissando,
// waveforms, finetune, pattern loop, retrigger, fine volume slides, note
// cut, note delay, pattern delay), F speed (1..31) or BPM (32..255; F00
// changes nothing), G global volume, H global volume slide, K key off at a
// tick, L envelope position, P panning slide, R multi retrigger, T tremor,
// X extra fine portamento; the whole volume column; instrument auto-vibrato
// and panning envelopes.
#pragma once

struct Song;

// The first tick of the current row; `again` for a row that a pattern delay
// (EE) repeats: its notes are not read again, nor do its jumps move the song.
void xm_row(Song* song, bool again);
// Any later tick of the current row.
void xm_later_tick(Song* song);
