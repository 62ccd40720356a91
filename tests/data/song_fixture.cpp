/*
 * Loads the embedded module through the memory stream, then answers questions about its pattern
 * cells; the trigger queries scan a row's channels through song_cell.
 */
#include "song_fixture.h"

#include "data/module_image.h"
#include "music/stream.h"
#include "music/xm_loader.h"
#include "runtime/arena.h"

uint32_t song_image_count() {
  // Little-endian: bytes 10 02 00 00 (hex) give 528. Widening before the shift keeps a high top
  // byte out of the sign bit.
  return static_cast<uint32_t>(module_image[0]) | static_cast<uint32_t>(module_image[1]) << 8 |
         static_cast<uint32_t>(module_image[2]) << 16 | static_cast<uint32_t>(module_image[3]) << 24;
}

Song* song_fixture_load(SampleSynthCallback synth) {
  if (!arena_init(8 << 20)) return nullptr;
  // Skips the four count bytes, so offset 0 is the module's first byte.
  stream_set_image(module_image + 4, static_cast<int>(song_image_count()));
  set_stream_callbacks(mem_open, mem_close, mem_read, mem_seek, mem_tell);
  return song_load("song", synth);
}

const PatternCell& song_cell(const Song* song, int order, int row, int channel) {
  const Pattern& p = song->patterns[song->order_table[order]];
  // Cells lie row by row: with 14 channels, row 2 channel 3 is cell 31.
  return p.cells[row * song->channel_count + channel];
}

int song_trigger_volume(const Song* song, int order, int row, int instrument) {
  for (int c = 0; c < song->channel_count; ++c) {
    const PatternCell& cell = song_cell(song, order, row, c);
    // Key-offs lie above 96 and don't count; the lowest matching channel wins.
    if (cell.note < 1 || cell.note > 96 || cell.instrument != instrument) continue;
    // 0x10 to 0x50 set volume 0 to 64: 0x30 gives 32.
    if (cell.volume_column >= 0x10 && cell.volume_column <= 0x50) return cell.volume_column - 0x10;
    return song->instruments[instrument - 1].samples[0]->volume;
  }
  return -1;
}

bool song_triggers(const Song* song, int order, int row, int instrument) {
  // A trigger at volume 0 still counts.
  return song_trigger_volume(song, order, row, instrument) >= 0;
}
