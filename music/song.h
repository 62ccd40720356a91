// Song: an Extended Module (XM) as flat tables (patterns of five-field
// cells, instruments with their envelopes and keymaps, 16-bit sample bodies
// with a guard value behind the loop end), with the playback state of the one
// song that plays. The loader (xm_loader.h) fills it; the replayer plays it.
#pragma once
#include <cstdint>

struct Song;

constexpr int kMaxChannels = 32;
constexpr int kMaxSamplesPerInstrument = 16;
constexpr int kEnvelopePoints = 12;
constexpr int kKeymapNotes = 96;
constexpr uint8_t kNoteKeyOff = 255;

struct PatternCell {
  uint8_t note;           // 0 none, 1..96 (1 = C-0, 49 = C-4), 255 key off
  uint8_t instrument;     // 0 none, 1..128
  uint8_t volume_column;  // raw volume-column byte
  uint8_t effect;
  uint8_t parameter;
};

struct Pattern {
  uint32_t rows;
  PatternCell* cells;  // rows x channel count, row after row
};

struct EnvelopePoint {
  uint16_t x;  // tick
  uint16_t y;  // value 0..64
};

struct Sample {
  int16_t* body;         // length + 8 values (guard value at the loop end); null when length is 0
  uint32_t length;       // in values
  uint32_t loop_start;   // in values
  uint32_t loop_length;  // in values; loop end = start + length, never past `length`
  uint8_t volume;        // 0..64
  int8_t finetune;
  int panning;           // 0..255
  uint8_t bits;          // 8 or 16 while loading, 16 once the body is loaded
  uint8_t loop_kind;     // 1 none, 2 forward, 4 ping-pong (0 only in empty_sample)
  int8_t relative_note;
};

enum SampleLoopKind : uint8_t { kLoopNone = 1, kLoopForward = 2, kLoopPingPong = 4 };

struct Instrument {
  uint32_t sample_count;  // 0..16
  Sample* samples[kMaxSamplesPerInstrument];  // slots from sample_count on point at empty_sample
  uint8_t keymap[kKeymapNotes];               // sample slot per note 0..95
  EnvelopePoint volume_envelope[kEnvelopePoints];
  EnvelopePoint panning_envelope[kEnvelopePoints];
  uint8_t volume_points, panning_points;  // at most 12
  uint8_t volume_sustain, volume_loop_start, volume_loop_end;  // below the point count
  uint8_t panning_sustain, panning_loop_start, panning_loop_end;
  uint8_t volume_type;   // bit 0 on, bit 1 sustain, bit 2 loop
  uint8_t panning_type;  // same bits
  uint8_t vibrato_type, vibrato_sweep, vibrato_depth, vibrato_rate;  // auto-vibrato
  uint16_t fadeout;  // twice the stored value
};

enum EnvelopeType : uint8_t { kEnvelopeOn = 1, kEnvelopeSustain = 2, kEnvelopeLoop = 4 };

// Called as callback(buffer, byte count, bits, instrument index, sample index).
// The buffer is zero-filled, 2 x length + 16 bytes; byte count = bits x length
// / 8. Nonzero: the buffer now holds final (not delta-coded) values in the
// sample's stored width. Zero: declined, buffer untouched.
using SampleSynthCallback = int (*)(void* buffer, int bytes, int bits, int instrument, int sample);

using SongTickHandler = void (*)(Song* song);

struct Song {
  Pattern* patterns;        // one per pattern slot
  Instrument* instruments;  // one per instrument
  int samples_left;         // output frames still to render in the current tick
  int samples_per_tick;
  int16_t song_length;       // 1..256 order entries that play
  int16_t restart_position;  // below song_length
  int16_t channel_count;     // 1..32
  int referenced_patterns;   // 1 + the largest pattern number among the played orders
  int pattern_slots;         // max(stored patterns, referenced patterns)
  int16_t instrument_count;
  uint16_t flags;            // bit 0: linear frequency table
  int16_t default_speed;    // 1..31
  int16_t default_bpm;      // 32..255
  uint8_t order_table[256];
  uint8_t initial_global_volume;  // 64
  int global_volume;              // 0..64
  int tick;
  int speed;
  int bpm;
  int row;
  int order;
  int next_row;    // -1: none pending
  int next_order;  // -1: none pending
  int time;        // ms of audio rendered since start
  SongTickHandler tick_handler;
  SampleSynthCallback synth;
  // How often the song has wrapped from its last order back to the restart
  // position since playback started, and whether such a wrap is pending.
  int loops;
  int wrap_pending;
  // 1: play the embedded song's effect set (the effects it was written with,
  // each with its own arithmetic; embedded_effects.h); set for the embedded
  // song only. 0, every other module: the whole XM effect set (xm_effects.h).
  uint8_t embedded_effects;
  // How the pending next order and row were set on the row just read:
  // kJumpNone (the row after), kJumpPosition (B and/or D) or kJumpLoop (E6).
  uint8_t jump_kind;
  int pattern_delay;  // rows still to repeat (EE), without reading their notes
  // One bit per (order, row) played since the start or the last loop count,
  // order x 256 + row; a B/D jump onto a set bit counts as a loop.
  uint8_t played[256 * 256 / 8];
};

enum SongJump : uint8_t { kJumpNone = 0, kJumpPosition = 1, kJumpLoop = 2 };

constexpr uint16_t kSongLinearTable = 1;

// Stands in wherever a keymap slot or instrument number leads nowhere: every
// field 0, so a voice started on it stops at once.
extern Sample empty_sample;

// Values before body[0] that are allocated and zero: a forward loop that
// starts at 0 may be entered a few 2^-32 short of its end, at position -1.
constexpr int kBodyFrontPad = 8;

// False for null; otherwise releases everything, true. It stops nothing: a
// Song that plays is stopped first (player_stop).
bool song_free(Song* song);

