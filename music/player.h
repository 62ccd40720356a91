// Output and playback position.
//
// The player hands the audio device one ring of 100 blocks (about two seconds)
// that it plays over and over. An output thread polls the device every 5 ms
// and, each time the device has finished a block, renders the next stretch of
// the song into that block: the replayer runs its ticks, the mixer fills a
// float block, which becomes 16-bit. With every block it records the song's
// order, row and rendered time as of the block's end; the record of the block
// now being played is the song position the show follows. Start renders the
// whole ring in advance.
//
// Threads: the main thread opens, starts, stops, closes and reads positions;
// the output thread renders. They share the current Song pointer, the
// records, and the stop, busy and finished flags and published index, all
// atomic; the Song, channels, voices and buffers belong to the output thread
// while it runs. No locks.
#pragma once
#include <cstdint>

#include "music/mixer.h"  // kOutputRate

struct AudioDevice;
struct Song;

constexpr int kRingBlocks = 100;

// Order, row and rendered time (ms) of one block, as of its end, and how often
// the song had wrapped to its restart position by then.
struct PositionRecord {
  uint8_t order;
  uint8_t row;
  int32_t time;
  uint16_t loops;
};

// The device player_open_output uses from now on (default: SDL audio; null
// selects it again). Choose it while no output is open.
void player_select_device(const AudioDevice* device);
const AudioDevice* player_selected_device();

// Opens the device at `rate` (8000..192000): false when it cannot be opened
// or when the module stream callbacks are not all registered.
bool player_open_output(int rate);
// Resets and closes the device (harmless when none is open).
void player_close_output();

// False for null; otherwise (re)starts `song` from order 0, row 0: the ring
// is rendered in full, handed to the device, and the output thread started.
bool player_start(Song* song);
// The same without the output thread: its owner calls player_catch_up.
bool player_start_without_thread(Song* song);
// False for null; otherwise ends the output thread and releases the
// playback buffers; nothing is released twice. True.
bool player_stop(Song* song);

// Renders the block at the write index for the current Song.
void render_block();
// One step of the output thread: polls the device once, renders every block
// it has finished, and advances the published index with each.
void player_catch_up();
// The output thread's body: player_catch_up every 5 ms until stopped.
void output_thread();

// Order, row and time of the record at the published index; 0 for a null
// Song or while nothing plays.
int player_order(const Song* song);
int player_row(const Song* song);
int player_time(const Song* song);
// How often the song had ended by the record at the published index: passed
// its last order or jumped back to a position it had played. Above 0, what
// is heard is past the module's end.
int player_loops(const Song* song);

// Frames rendered since the current song started (the pre-fill included);
// 0 while nothing plays. Grows with every block at any tempo.
uint64_t player_rendered_frames();

// The Song now playing, or null.
Song* player_song();
// Returns once the output thread is not inside render_block.
void player_wait_idle();

// Output settings (valid once opened; the rate is 44100 before that).
int player_output_rate();
int player_block_length();  // frames: 884 at 44100 Hz
int player_ring_length();   // frames: 100 blocks
int player_write_index();
int player_published_index();

// Record and 16-bit frames of one ring block (while playing).
PositionRecord player_record(int block);
const int16_t* player_block_pcm(int block);
