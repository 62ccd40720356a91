// Writes a score and the song's instruments as an Extended Module (XM).
//
// Layout: the 336-byte header (linear frequency table), the patterns packed
// cell by cell (a mask byte and the fields present), then the 31 instruments
// of data/song_instruments.h, each with its one sample header and its body
// delta-coded in 8 or 16 bits. An instrument without a sample is written as
// the 33-byte short form. Synthesised instruments carry zero bytes of their
// listed length: the player's synthesis fills them while loading.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/song_instruments.h"
#include "tools/sample_forge.h"
#include "tools/score.h"

using SongBodies = std::array<ForgedBody, kSongInstruments.size()>;

// The bodies of every instrument of the table: formulas forged, synthesised
// ones zero-filled with their loops, sample-less ones empty.
bool song_bodies(SongBodies* bodies, std::string* error);

// Relative note and finetune that make a body made at `rate_hz`, sounding
// `pitch_hz` there, play in tune (A-4 = 440 Hz) on the linear table.
void song_tuning(double rate_hz, double pitch_hz, int* relative_note, int* finetune);

// Appends the module to `out`. False with a reason when the score does not
// fit the format (more than 256 patterns or orders, a pattern that packs to
// more than 65535 bytes).
bool xm_write(const Score& score, const SongBodies& bodies, std::vector<uint8_t>* out, std::string* error);
