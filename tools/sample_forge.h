// Sample bodies of the song's own instruments, made from formulas.
//
// Every body is a deterministic function of its instrument's row in
// data/song_instruments.h: the formula, the rate it is made at and the pitch
// it sounds at that rate. The noise comes from the show's one random
// sequence, which each formula seeds itself, so a build always yields the
// same bytes. Values are signed 16-bit; a body stored with 8 bits keeps its
// values in steps of 256 (only the high byte carries sound).
#pragma once
#include <cstdint>
#include <vector>

#include "data/song_instruments.h"

struct ForgedBody {
  std::vector<int16_t> values;
  BodyLoop loop = BodyLoop::None;
  uint32_t loop_start = 0;  // values
  uint32_t loop_end = 0;    // values; loop_start..loop_end repeats
  int bits = 16;            // 8 or 16: the width the module stores
};

// Makes the body of a Formula instrument; false for any other source or
// formula.
bool forge_body(const SongInstrument& instrument, ForgedBody* body);
