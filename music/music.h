// The show's one Song: loading it, the run's music controls, and the
// command-line modes built on them.
//
// The module comes from an image (a 32-bit little-endian byte count, then the
// module), or, once music_use_module_file has accepted one, from a module
// file, which is loaded without the synthesis callback since it carries its
// own samples.
#pragma once

#include <cstdint>

#include "music/music_control.h"
#include "music/song.h"

// Module files are read whole up to this size.
constexpr int kModuleFileLimit = 64 * 1024 * 1024;

// Registers the memory stream over the module (the image, or the chosen
// module file), opens the audio output at 44100 Hz and loads the Song with
// `synth` (none for a module file). 1 on success, 0 on failure, with the
// reason on stderr (for a missing sound device: SDL's reason and how to play
// silently). Does not start playback. A Song loaded before is freed first.
int music_init_from_image(const unsigned char* image, SampleSynthCallback synth);

// The run's controls over the loaded Song (music_start, music_is_playing,
// song_position, music_shutdown) are declared in music_control.h.
Song* music_song();  // the loaded Song, or null
// What a user can do about the last failure of music_init_from_image ("Run
// with --no-sound ..." when the sound device is missing), or "".
const char* music_failure_hint();

// Makes FILE the module to play: reads it whole (at most 64 MiB) and checks
// that it loads. On failure prints "FILE: reason" and returns 1 (the exit
// status); 0 on success.
int music_use_module_file(const char* path);
bool music_module_file_chosen();
// Forgets the chosen module file: the image's module plays again.
void music_use_embedded_module();

// From now on the output is the virtual device, advanced by `clock` (seconds,
// called from the output thread; audio_steady_clock serves) or, when null,
// explicitly through virtual_audio_advance.
void music_use_virtual_output(double (*clock)());
// `--no-sound`: the virtual device advanced by the system's monotonic clock
// (the show clock's counter), so that the show plays on without a sound device.
void music_use_silent_output();
// Whether music_start leaves out the output thread, so that its owner runs
// each catch-up step itself (player_catch_up), deterministically.
void music_render_on_main_thread(bool on);

// From now on the output is the sound device again.
void music_use_sound_device();

// The offline modes over an image: each sets up what it needs (arena, the
// virtual device), loads the module, works, and shuts the music down again.
// They print their own one-line errors and return the exit status.
//
// The soundtrack as a 44.1 kHz 16-bit stereo WAV, from order 0 row 0 up to
// the block that reaches end_position (a SongPosition; -1: the show's end),
// or to the module's end when that comes first (wav_render).
int music_render_wav_from_image(const unsigned char* image, const char* path, int end_position);
// The loaded module as a standard XM file, synthesised bodies included. With
// `orders` above 0 the image's module (not a module file) is written to play
// only that many orders.
int music_export_module_from_image(const unsigned char* image, const char* path, int orders = 0);
// The output frames (44.1 kHz) the loaded module plays while its position
// lies in [from_position, end_position) (-1: no end), up to the module's
// end, counted without rendering a sample and no further than past `limit`
// (song_stretch_frames). False after one line "label: reason" when the module
// cannot be loaded.
bool music_stretch_frames_from_image(const unsigned char* image, const char* label, int from_position,
                                     int end_position, uint64_t limit, uint64_t* frames);
