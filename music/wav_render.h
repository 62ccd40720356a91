// The soundtrack as a WAV file: the song rendered through the same
// render_block path as live playback, without a sound device.
#pragma once

#include <cstdint>

struct Song;

// Renders `song` (its output already opened) from order 0, row 0 into a
// 16-bit stereo WAV at the output rate, block by block, up to and including
// the first block whose record reaches `end_position` (a SongPosition; -1
// for none) or in which the module ends (it passes its last order or jumps
// back to a position it has played); a module that ends before
// `end_position` is told in one line. Returns the exit status: 0, or 1 after
// one line "path: reason" (the file cannot be written, or the soundtrack
// would pass the 4 GiB the WAV format can count, which is found out before
// the file is opened), with no file left behind.
int wav_render(Song* song, const char* path, int end_position);

// The output frames (at the output rate) the song plays while its position
// lies in [from_position, end_position), from its start up to the block that
// reaches end_position (-1: none) or in which the module ends, found by
// running its ticks without mixing. Counting stops once past `limit`, so a
// song that never gets there is answered at once. It puts the song back at
// its start: the song must not be playing.
uint64_t song_stretch_frames(Song* song, int from_position, int end_position, uint64_t limit);
