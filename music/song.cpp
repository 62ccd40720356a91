/*
 * Releases a Song from the inside out, since each table holds the pointers to what is freed before
 * it.
 */
#include "music/song.h"

#include <cstdlib>

Sample empty_sample = {};

bool song_free(Song* song) {
  if (!song) return false;
  if (song->instruments) {
    for (int i = 0; i < song->instrument_count; ++i) {
      Instrument& ins = song->instruments[i];
      for (uint32_t j = 0; j < ins.sample_count; ++j) {
        Sample* s = ins.samples[j];
        // The allocation begins kBodyFrontPad values before body, so free needs that earlier
        // address.
        if (s && s->body) std::free(s->body - kBodyFrontPad);
        std::free(s);
      }
    }
    std::free(song->instruments);
  }
  if (song->patterns) {
    for (int p = 0; p < song->pattern_slots; ++p) std::free(song->patterns[p].cells);
    std::free(song->patterns);
  }
  std::free(song);
  return true;
}
