// A tiny Extended Module writer for test fixtures, and helpers to load and
// play what it writes.
//
// Fields default to a small valid module; a test sets what it is about. A
// pattern's cells are packed the format's way (all five fields as they are,
// otherwise a flag byte and the fields present) unless raw packed bytes are
// given. Sample values are given as the final values and delta-coded here,
// unless raw stored bytes are given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "music/song.h"

struct XmCell {
  uint8_t note, instrument, volume, effect, parameter;
};

struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;         // rows x channels; missing cells are empty
  std::vector<uint8_t> raw;          // packed data stored as is, when use_raw
  bool use_raw = false;
};

struct XmSample {
  std::vector<int16_t> values;  // final values; 8-bit samples use -128..127
  std::vector<uint8_t> raw;     // stored body bytes as is, when use_raw
  bool use_raw = false;
  int bits = 16;
  uint32_t loop_start = 0, loop_length = 0;  // in values
  uint8_t loop = 0;                          // type bits 0..1: 1 forward, 2 ping-pong
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relative_note = 0;
};

struct XmEnvelope {
  std::vector<EnvelopePoint> points;
  uint8_t type = 0, sustain = 0, loop_start = 0, loop_end = 0;
};

struct XmInstrument {
  std::vector<XmSample> samples;
  uint8_t keymap[96] = {};
  XmEnvelope volume;
  uint16_t fadeout = 0;              // stored value (the loader doubles it)
  uint32_t header_size = 263;        // also written for instruments without samples
  int sample_count = -1;             // the stored count when not -1
};

struct XmModule {
  int channels = 4;
  int restart = 0;
  uint16_t flags = 1;  // linear frequency table
  int speed = 6;
  int bpm = 125;
  std::vector<uint8_t> orders = {0};
  int song_length = -1;    // the stored length when not -1
  int pattern_count = -1;  // the stored count when not -1
  std::vector<XmPattern> patterns = {XmPattern{}};
  std::vector<XmInstrument> instruments;
};

std::vector<uint8_t> xm_build(const XmModule& module);

// The module behind a 32-bit little-endian byte count, as the program embeds it.
std::vector<uint8_t> xm_image(const std::vector<uint8_t>& module);

// Sets one cell of a pattern of `channels` channels.
void xm_set(XmPattern& pattern, int channels, int row, int channel, XmCell cell);

// A one-sample instrument playing `sample` for every note.
XmInstrument xm_instrument(const XmSample& sample);

// Loads bytes through a heap memory stream (no arena needed); null when rejected.
Song* xm_load(const std::vector<uint8_t>& module, SampleSynthCallback synth = nullptr);

// Registers the memory stream callbacks and opens the virtual device at
// `rate`, so that a Song can be played without sound.
bool xm_open_virtual_output(int rate = 44100);

// A busy song: 14 channels, every channel playing looping samples with
// volume, panning, vibrato and arpeggio changes, 31 orders over 18 patterns,
// speed 6, BPM 140: the shape of the show's soundtrack.
XmModule xm_busy_song();

// Where the parts of a well-formed module lie, as offsets into its bytes:
// for damaging a module at a chosen place.
struct XmPatternAt {
  size_t start, data;  // the pattern header, its packed cells
  uint16_t packed;     // packed size
};
struct XmInstrumentAt {
  size_t start;                 // the instrument header
  size_t sample_headers;        // the first sample header
  std::vector<size_t> bodies;   // each sample's body
  std::vector<uint32_t> bytes;  // each body's stored size
};
struct XmLayout {
  size_t patterns_at;  // 60 + header size
  std::vector<XmPatternAt> patterns;
  std::vector<XmInstrumentAt> instruments;
  size_t end;  // where the last body ends
};
// False when the sizes in the module do not add up within its bytes.
bool xm_layout(const std::vector<uint8_t>& module, XmLayout* layout);

// Little-endian field access for damaging modules.
uint32_t xm_get32(const std::vector<uint8_t>& b, size_t at);
uint16_t xm_get16(const std::vector<uint8_t>& b, size_t at);
void xm_put32(std::vector<uint8_t>& b, size_t at, uint32_t v);
void xm_put16(std::vector<uint8_t>& b, size_t at, uint16_t v);
