// The loader: an Extended Module (XM) into a Song.
//
// It reads the format's patterns, instruments and samples through the
// module stream, expands packed pattern data into five-field cells and turns
// every sample body into 16-bit values with a guard value behind the loop end,
// so that the mixer may always read one value past its position. Every body is
// first offered to a SampleSynthCallback, so bodies can be made by code
// instead of stored.
//
// The loader is safe on any bytes, and as forgiving as the players people
// use: every read is checked, and a module cut short loads as far as it goes
// (patterns not there play empty, sample data not there is silence). Header
// and pattern header sizes are followed; counts beyond what can play (orders
// past 256, patterns past 256, instruments past 128, samples past 16 in an
// instrument, rows past 256) are cut, a pattern of 0 rows has 64, and the
// header's tempo and speed are clamped to BPM 32..255 and speed 1..31. Only a
// wrong ID text, a file shorter than its header promises (the fixed fields,
// the orders and 4 bytes for each pattern and instrument) and a channel count
// outside 1..32 are refused, with a one-line reason (song_load_error).
#pragma once

#include "music/song.h"

struct StreamHandle;

// Opens the stream `name`, parses it, closes the stream. Null when the stream
// cannot be opened or the data is rejected (nothing stays allocated then).
// The Song plays through replay_tick.
Song* song_load(const char* name, SampleSynthCallback synth);
// Fills a zeroed Song from an open stream; false on rejection.
bool song_parse(Song* song, StreamHandle* handle);
// Why the last song_load or song_parse failed, as a short phrase ("" after success).
const char* song_load_error();
