// The music's entry points bound to the module image embedded in the program.
#pragma once

#include <cstdint>

// InitRoutine 0: registers the memory stream over the embedded module (or the
// module file chosen with music_use_module_file), opens the audio output at
// 44100 Hz and loads the song, synthesising its samples. 1 on success, 0 on
// failure (the reason is on stderr). Does not start playback.
int music_init();

// `invite --wav FILE [--to ORDER:ROW]`: renders the soundtrack to FILE up to
// end_position (a SongPosition; -1: no bound) or the module's end,
// whichever comes first. Needs no window and no sound device. Returns the
// exit status.
int music_render_wav(const char* path, int end_position);

// `invite --export-module FILE`: writes the loaded module as a standard XM
// with the synthesised sample bodies in place; the embedded song is cut to
// its first `orders` orders (a module file is written whole). Returns the
// exit status.
int music_export_module(const char* path, int orders);

// The output frames (44.1 kHz) the song plays while its position lies in
// [from_position, end_position), counted before anything is rendered, no
// further than past `limit` (music_stretch_frames_from_image).
bool music_stretch_frames(const char* label, int from_position, int end_position, uint64_t limit, uint64_t* frames);
