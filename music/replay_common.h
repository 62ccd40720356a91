// What the replayer's two effect sets and its tick share: the context an
// effect runs in, the dispatch table row, the look-ups of a channel's cell,
// instrument and sample, the effect bodies both sets play alike, the tempo,
// and the record of the rows played.
//
// An effect set is one table of kEffectNumbers rows, row k the effect with
// number k (0..9, then A..Z as 10..35), each row the effect's work on a
// row's first tick and on the later ticks; numbers a set does not play have
// a row of effect_none.
#pragma once

#include "music/channel.h"
#include "music/song.h"

constexpr int kEffectNumbers = 36;

struct EffectContext {
  Song* song;
  Channel* ch;
  const PatternCell* cell;
  const Instrument* ins;
  const Sample* sample;  // what a trigger this tick starts
  int p, x, y;           // the parameter and its nibbles (the volume column: y its low nibble)
};

using EffectAction = void (*)(EffectContext& e);

struct EffectEntry {
  EffectAction first_tick;
  EffectAction later_ticks;
};

inline int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

inline bool linear_table(const Song* song) { return (song->flags & kSongLinearTable) != 0; }

// The cell of `channel` in the current row.
const PatternCell& cell_of(const Song* song, int channel);
// The instrument and sample a channel's instrument number and note select.
void look_up(const Song* song, const Channel* ch, const Instrument** instrument, const Sample** sample);
// The context of channel `c` in the current row, instrument and sample looked up.
EffectContext effect_context(Song* song, int c);
// The same with the volume-column byte's low nibble as y.
EffectContext volume_column_context(const EffectContext& e);

// One tick of the fadeout of a released note.
void fade_out(Channel* ch, const Instrument* ins);

// ---- Effect bodies both sets play alike ----
void effect_none(EffectContext& e);
// 8xx: panning xx.
void effect_set_panning(EffectContext& e);
// Gxx: global volume xx, at most 64.
void effect_global_volume(EffectContext& e);
// Axy, 5xy, 6xy on the first tick: a nonzero parameter becomes the slide's memory.
void effect_volume_slide_memory(EffectContext& e);
// Volume column 0x10..0x50: volume v - 16 (0x51..0x5F do nothing).
void volume_column_set_volume(EffectContext& e);
// Volume column 0xCy: panning y x 16.
void volume_column_set_panning(EffectContext& e);
// 9xx with a note: the sample starts xx x 256 values in (xx 0: the last
// offset). False when that lies at or past the sample's end (nothing set).
bool take_sample_offset(Channel* ch, const Sample* sample, int parameter);
// Fxx: speed xx below 32, BPM from 32 on.
void set_speed_or_bpm(Song* song, int parameter);

// Output frames per tick: trunc(1000 / (bpm x 0.4) x rate x 0.001) with the
// constants as 32-bit floats and double arithmetic (787 at 140 BPM and
// 44100 Hz). A BPM or rate below 1 counts as 1; the result is 1..INT_MAX.
int frames_per_tick(int bpm, int rate);
// Stores the BPM, limited to the format's 32..255, and recomputes the song's
// frames per tick at the mixer's output rate.
void set_bpm(Song* song, int bpm);

// One bit per (order, row) played since the start or the last loop count.
bool row_played(const Song* song, int order, int row);
void mark_row_played(Song* song, int order, int row);
void forget_row_played(Song* song, int order, int row);
