/*
 * Builds small XM modules in memory, loads them and compares the resulting Song with values worked
 * out by hand. A test describes a module as an XmModule, xm_build turns that into bytes, and
 * xm_load puts the bytes behind the stream callbacks and runs the loader. Loaded keeps bytes and
 * song together for a test's lifetime, while the tests of the stream position and of failing loads
 * do these steps themselves. The stream image and callbacks are shared by the whole process, so a
 * test sets up its own before it loads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "music/player.h"
#include "music/song.h"
#include "music/stream.h"
#include "music/xm_loader.h"
#include "xm_fixture.h"

namespace {

XmSample sample_of(std::vector<int16_t> values, int bits = 16) {
  XmSample s;
  s.values = std::move(values);
  s.bits = bits;
  return s;
}

// Loads and frees through a guard, so that a failed expectation leaks nothing.
struct Loaded {
  // The module must be complete before xm_load runs, because the stream is given the address of
  // these bytes rather than the description.
  explicit Loaded(const XmModule& m, SampleSynthCallback synth = nullptr) : bytes(xm_build(m)) {
    song = xm_load(bytes, synth);
  }
  // A failed load leaves song null, which song_free accepts, so no check is needed here.
  ~Loaded() { song_free(song); }
  std::vector<uint8_t> bytes;
  Song* song;
};

// Cells come row by row, channel by channel. A first byte with bit 7 set is a mask whose low five
// bits tell which of note, instrument, volume, effect and parameter follow; with bit 7 clear the
// byte is the note itself and the other four fields follow. So 0x81, 0x31 is a note 49 alone.
// Values that are not valid must still consume their bytes, or the cells after them would shift.
TEST(SongLoader, PackedCells) {
  XmModule m;
  m.channels = 2;
  XmPattern p;
  p.rows = 4;
  p.use_raw = true;
  p.raw = {
      0x80,                          // row 0 ch 0: empty
      0x81, 0x31,                    // row 0 ch 1: note 49 only
      0x61, 0x01, 0x10, 0x00, 0x00,  // row 1 ch 0: unpacked form, note 97 = key off
      0x82, 200,                     // row 1 ch 1: instrument 200 is no instrument
      0x64, 0x00, 0x00, 0x00, 0x00,  // row 2 ch 0: note 100 is not a note
      0x9F, 12, 3, 0x40, 0x0C, 0x20, // row 2 ch 1: every field through the flag byte
      0x81, 0xFF,                    // row 3 ch 0: 255 stays key off
      0x81, 0xFE,                    // row 3 ch 1: 254 is not a note
  };
  m.patterns = {p};
  Loaded l(m);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  struct Expected {
    PatternCell cell;
  };
  // The index is row * 2 + channel, so row 2 channel 1, with all five fields, is entry 5. Key off
  // arrives as 97 or 255 and is stored as 255 in both cases.
  const PatternCell expected[8] = {
      {0, 0, 0, 0, 0},    {49, 0, 0, 0, 0}, {255, 1, 0x10, 0, 0}, {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},    {12, 3, 0x40, 0x0C, 0x20}, {255, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
  };
  const Pattern& pattern = l.song->patterns[0];
  ASSERT_EQ(pattern.rows, 4u);
  for (int c = 0; c < 8; ++c) {
    const PatternCell& got = pattern.cells[c];
    EXPECT_EQ(got.note, expected[c].note) << "cell " << c;
    EXPECT_EQ(got.instrument, expected[c].instrument) << "cell " << c;
    EXPECT_EQ(got.volume_column, expected[c].volume_column) << "cell " << c;
    EXPECT_EQ(got.effect, expected[c].effect) << "cell " << c;
    EXPECT_EQ(got.parameter, expected[c].parameter) << "cell " << c;
  }
}

// The highest order decides the number of slots: patterns 0 to 17 are stored, order 20 raises the
// count to 21. Slots 18 and 19 are filled as well, although no order names them, so that the table
// has no gaps.
TEST(SongLoader, OrdersNamingPatternsNotStoredGetEmptySlots) {
  XmModule m;
  m.patterns.assign(18, XmPattern{});
  for (XmPattern& p : m.patterns) p.rows = 2;
  m.orders = {0, 20, 5};
  Loaded l(m);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  EXPECT_EQ(l.song->referenced_patterns, 21);
  EXPECT_EQ(l.song->pattern_slots, 21);
  EXPECT_EQ(l.song->patterns[17].rows, 2u);
  for (int p = 18; p <= 20; ++p) {
    ASSERT_EQ(l.song->patterns[p].rows, 64u) << p;
    // An empty slot must own a full grid of 64 rows for the module's channel count, since a player
    // would read its cells like those of a stored pattern.
    for (int c = 0; c < 64 * m.channels; ++c) EXPECT_EQ(l.song->patterns[p].cells[c].note, 0) << p;
  }
}

TEST(SongLoader, HeaderFieldsAndRestartPosition) {
  XmModule m;
  m.orders = {0, 0, 0};
  m.restart = 7;  // beyond the song: wraps to 0 instead
  m.speed = 3;
  m.bpm = 150;
  m.flags = 0;
  Loaded l(m);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  EXPECT_EQ(l.song->song_length, 3);
  EXPECT_EQ(l.song->restart_position, 0);
  EXPECT_EQ(l.song->default_speed, 3);
  EXPECT_EQ(l.song->default_bpm, 150);
  EXPECT_EQ(l.song->flags, 0);
  EXPECT_EQ(l.song->initial_global_volume, 64);
  EXPECT_NE(l.song->tick_handler, nullptr);
}

// Runs one 50-value ramp through different loop descriptions and checks the normalised result. A
// sample without a usable loop is expected to report start 0 and its whole length as the loop
// length, so start plus length is a valid end in every case.
TEST(SongLoader, SampleHeaders) {
  std::vector<int16_t> ramp(50);
  for (int k = 0; k < 50; ++k) ramp[k] = static_cast<int16_t>(100 * k - 2000);
  struct Case {
    const char* what;
    XmSample sample;
    uint32_t length, loop_start, loop_length;
    uint8_t kind;
    // The extra value at the loop end continues the sound by one step. For the loop 10 to 30 it
    // sits at body[30]: a forward loop repeats its first value, ramp[10], and a ping-pong loop its
    // last, ramp[29]. Without a loop it is the zero at body[50].
    int guard;  // expected body[loop end]
  };
  // Start and length are given in values; xm_build multiplies them by the sample width, so 10 and
  // 20 become 20 and 40 bytes in the 16-bit header.
  auto with_loop = [&](uint8_t loop, uint32_t start, uint32_t length, int bits = 16) {
    XmSample s = sample_of(ramp, bits);
    if (bits == 8)
      for (int16_t& v : s.values) v = static_cast<int16_t>(v / 100);
    s.loop = loop;
    s.loop_start = start;
    s.loop_length = length;
    return s;
  };
  const Case cases[] = {
      // 100 bytes with the loop at bytes 20..60, type 0x11: values 10..30, forward.
      {"16-bit forward loop in bytes", with_loop(1, 10, 20), 50, 10, 20, kLoopForward, ramp[10]},
      {"ping-pong (type bits 0 and 1)", with_loop(3, 10, 20), 50, 10, 20, kLoopPingPong, ramp[29]},
      {"ping-pong (type bit 1)", with_loop(2, 10, 20), 50, 10, 20, kLoopPingPong, ramp[29]},
      {"loop length 0 is no loop", with_loop(1, 10, 0), 50, 0, 50, kLoopNone, 0},
      {"no loop", with_loop(0, 10, 20), 50, 0, 50, kLoopNone, 0},
      {"a loop past the end is cut at the end", with_loop(1, 40, 30), 50, 40, 10, kLoopForward, ramp[40]},
      {"a loop starting beyond the end is dropped", with_loop(1, 60, 5), 50, 0, 50, kLoopNone, 0},
  };
  for (const Case& c : cases) {
    XmModule m;
    m.instruments = {xm_instrument(c.sample)};
    Loaded l(m);
    ASSERT_NE(l.song, nullptr) << c.what << ": " << song_load_error();
    const Sample& s = *l.song->instruments[0].samples[0];
    EXPECT_EQ(s.length, c.length) << c.what;
    EXPECT_EQ(s.loop_start, c.loop_start) << c.what;
    EXPECT_EQ(s.loop_length, c.loop_length) << c.what;
    EXPECT_EQ(s.loop_kind, c.kind) << c.what;
    EXPECT_EQ(s.bits, 16) << c.what;
    EXPECT_EQ(s.body[s.loop_start + s.loop_length], c.guard) << c.what;
    // Every value but the guard (which a loop ending inside the body overwrites).
    for (uint32_t k = 0; k < s.length; ++k) {
      if (k == s.loop_start + s.loop_length) continue;
      ASSERT_EQ(s.body[k], ramp[k]) << c.what << " value " << k;
    }
    // Counting starts at 1 because body[length] can be the guard: the loop cut to 40..50 puts
    // ramp[40] there.
    for (int k = 1; k < 8; ++k) EXPECT_EQ(s.body[s.length + k], 0) << c.what << ": zeros behind the body";
  }
}

// The raw bytes are differences summed modulo 256: 0x10, then 0x10 + 0xF0 = 0x00, then 0x05. Each
// sum becomes the high byte of a 16-bit value, which is why the sample reads back as 16-bit.
TEST(SongLoader, EightBitDeltasBecomeHighBytes) {
  XmSample s;
  s.bits = 8;
  s.use_raw = true;
  s.raw = {0x10, 0xF0, 0x05};
  XmModule m;
  m.instruments = {xm_instrument(s)};
  Loaded l(m);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  const Sample& got = *l.song->instruments[0].samples[0];
  ASSERT_EQ(got.length, 3u);
  EXPECT_EQ(static_cast<uint16_t>(got.body[0]), 0x1000);
  EXPECT_EQ(static_cast<uint16_t>(got.body[1]), 0x0000);
  EXPECT_EQ(static_cast<uint16_t>(got.body[2]), 0x0500);
}

TEST(SongLoader, SampleFieldsAndEnvelope) {
  XmSample s = sample_of({1, 2, 3});
  s.volume = 90;  // above 64: loads as 64
  s.finetune = -16;
  s.panning = 200;
  s.relative_note = -12;
  XmInstrument ins = xm_instrument(s);
  ins.fadeout = 128;
  ins.volume.points = {{0, 64}, {10, 80}, {20, 0}};  // 80 is above the format's 64
  ins.volume.type = kEnvelopeOn | kEnvelopeSustain;
  ins.volume.sustain = 9;  // beyond the points: kept on the last one
  ins.keymap[5] = 3;
  XmInstrument flat = xm_instrument(s);
  flat.volume.points = {{0, 64}};  // one point: the envelope is off
  flat.volume.type = kEnvelopeOn;
  XmModule m;
  m.instruments = {ins, flat};
  Loaded l(m);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  const Instrument& a = l.song->instruments[0];
  const Sample& got = *a.samples[0];
  EXPECT_EQ(got.volume, 64);
  EXPECT_EQ(got.finetune, -16);
  EXPECT_EQ(got.panning, 200);
  EXPECT_EQ(got.relative_note, -12);
  // The loader doubles the stored fadeout: 128 becomes 256.
  EXPECT_EQ(a.fadeout, 256);
  EXPECT_EQ(a.volume_points, 3);
  EXPECT_EQ(a.volume_envelope[1].y, 64);
  EXPECT_EQ(a.volume_sustain, 2);
  EXPECT_EQ(a.keymap[5], 3);
  EXPECT_EQ(a.sample_count, 1u);
  // Unused slots hold the address of the one shared empty_sample, not null, so the comparison is
  // by pointer.
  for (int k = 1; k < kMaxSamplesPerInstrument; ++k) EXPECT_EQ(a.samples[k], &empty_sample);
  EXPECT_EQ(l.song->instruments[1].volume_type, 0);
}

// A header size of 33 makes xm_build write the long header and cut it after 33 bytes, four more
// than the short form. The loader must stop exactly there: reading a full-length header would run
// into the 0xAB bytes. song_parse is called directly because the test needs the handle afterwards
// to ask for the position.
TEST(SongLoader, AnEmptyInstrumentLeavesTheStreamAtItsHeaderSize) {
  XmInstrument empty;
  empty.header_size = 33;
  XmModule m;
  m.instruments = {empty};
  std::vector<uint8_t> bytes = xm_build(m);
  const size_t end_of_instrument = bytes.size();
  bytes.insert(bytes.end(), 10, 0xAB);  // whatever follows the module
  stream_set_image(bytes.data(), static_cast<int>(bytes.size()));
  set_stream_callbacks(heap_open, heap_close, mem_read, mem_seek, mem_tell);
  // song_parse fills a zeroed Song supplied by the caller, and song_free releases it at the end.
  Song* song = static_cast<Song*>(calloc(1, sizeof(Song)));
  StreamHandle* handle = stream_open("fixture");
  ASSERT_TRUE(song_parse(song, handle)) << song_load_error();
  EXPECT_EQ(stream_tell(handle), static_cast<int>(end_of_instrument));
  EXPECT_EQ(song->instruments[0].sample_count, 0u);
  EXPECT_EQ(song->instruments[0].samples[15], &empty_sample);
  stream_close(handle);
  song_free(song);
}

// Records how the loader calls the synthesis callback; fills instrument 0.
struct SynthCall {
  int bytes, bits, instrument, sample;
};
// Kept outside the test because the callback's parameters offer no place for a context pointer.
// The test clears it before loading.
std::vector<SynthCall> synth_calls;

// Returning 1 tells the loader that the buffer is filled, 0 that it should read the stored body.
// The six bytes copied match the three 16-bit values of instrument 0's sample, so a sample there
// must not be shorter.
int fill_first_instrument(void* buffer, int bytes, int bits, int instrument, int sample) {
  synth_calls.push_back({bytes, bits, instrument, sample});
  if (instrument != 0) return 0;
  int16_t values[3] = {1, 2, 3};
  std::memcpy(buffer, values, sizeof values);
  return 1;
}

TEST(SongLoader, TheCallbackFillsOrDeclines) {
  synth_calls.clear();
  XmInstrument two = xm_instrument(sample_of({5, 6, 7}));
  two.samples.push_back(sample_of({}, 16));   // length 0: never offered
  two.samples.push_back(sample_of({9, 9}, 8));
  XmModule m;
  m.instruments = {xm_instrument(sample_of({0, 0, 0})), two};
  Loaded l(m, fill_first_instrument);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  // Filled: the values stand as given (decoding would make 1, 3, 6).
  const Sample& filled = *l.song->instruments[0].samples[0];
  EXPECT_EQ(filled.body[0], 1);
  EXPECT_EQ(filled.body[1], 2);
  EXPECT_EQ(filled.body[2], 3);
  // Declined: the stored deltas are read and decoded.
  const Sample& stored = *l.song->instruments[1].samples[0];
  EXPECT_EQ(stored.body[0], 5);
  EXPECT_EQ(stored.body[2], 7);
  EXPECT_EQ(l.song->instruments[1].samples[1]->body, nullptr);
  // The deltas for {9, 9} are 9 and 0, so the second value is right only if the sum is carried on;
  // 9 then moves to the high byte.
  EXPECT_EQ(l.song->instruments[1].samples[2]->body[1], 9 * 256);
  ASSERT_EQ(synth_calls.size(), 3u);
  // Sizes are in bytes at the stored width, so two 8-bit values are 2, not 4. The empty sample 1
  // causes no call, yet the sample after it keeps its index 2.
  const SynthCall expected[] = {{6, 16, 0, 0}, {6, 16, 1, 0}, {2, 8, 1, 2}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(synth_calls[k].bytes, expected[k].bytes) << k;
    EXPECT_EQ(synth_calls[k].bits, expected[k].bits) << k;
    EXPECT_EQ(synth_calls[k].instrument, expected[k].instrument) << k;
    EXPECT_EQ(synth_calls[k].sample, expected[k].sample) << k;
  }
}

TEST(SongLoader, Rejections) {
  using ModuleChange = void (*)(XmModule& m);
  using ByteChange = void (*)(std::vector<uint8_t>& bytes);
  struct Case {
    const char* what;
    ModuleChange module;  // applied to the description, or null
    ByteChange bytes;     // applied to the written bytes, or null
    const char* reason;   // part of song_load_error()
  };
  const Case cases[] = {
      {"wrong ID text", nullptr, [](std::vector<uint8_t>& b) { b[9] = 'm'; }, "ID text"},
      {"33 channels", [](XmModule& m) { m.channels = 33; }, nullptr, "33 channels"},
      {"0 channels", [](XmModule& m) { m.channels = 0; }, nullptr, "0 channels"},
      {"cut in the header", nullptr, [](std::vector<uint8_t>& b) { b.resize(70); }, "ends early"},
  };
  for (const Case& c : cases) {
    XmModule m;
    m.instruments = {xm_instrument(sample_of({1, 2, 3, 4}))};
    if (c.module) c.module(m);
    std::vector<uint8_t> bytes = xm_build(m);
    if (c.bytes) c.bytes(bytes);
    Song* song = xm_load(bytes);
    EXPECT_EQ(song, nullptr) << c.what;
    song_free(song);
    EXPECT_NE(std::string(song_load_error()).find(c.reason), std::string::npos)
        << c.what << ": " << song_load_error();
  }
}

// A constant sample looped over its whole length gives the same level at any pitch, so 32
// different notes still add up to a predictable sum.
TEST(SongLoader, ThirtyTwoChannelsLoadAndPlay) {
  XmModule m;
  m.channels = 32;
  XmSample s = sample_of(std::vector<int16_t>(200, 3000));
  s.loop = 1;
  s.loop_length = 200;
  m.instruments = {xm_instrument(s)};
  XmPattern p;
  // Notes start in rows 0 to 3, eight channels per row, so all are sounding only once row 3 has
  // been played.
  for (int ch = 0; ch < 32; ++ch) xm_set(p, 32, ch % 4, ch, {static_cast<uint8_t>(30 + ch), 1, 0, 0, 0});
  m.patterns = {p};
  Loaded l(m);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  ASSERT_TRUE(xm_open_virtual_output());
  ASSERT_TRUE(player_start_without_thread(l.song));
  // Every channel sounds: the last block carries all 32 of them, each at
  // volume 64 in the middle (gain 63/255).
  const int16_t* pcm = player_block_pcm(kRingBlocks - 1);
  // 96000 * 63 / 255 is about 23718, which still fits 16 bits; the tolerance covers rounding.
  EXPECT_NEAR(pcm[0], 32 * 3000 * 63 / 255.0, 2);
  // The player has to let go of the song before Loaded's destructor frees it.
  player_stop(l.song);
  player_close_output();
}

TEST(SongLoader, AnInstrumentCountOf128Loads) {
  XmModule m;
  m.instruments.assign(128, XmInstrument{});
  Loaded l(m);
  ASSERT_NE(l.song, nullptr) << song_load_error();
  EXPECT_EQ(l.song->instrument_count, 128);
  EXPECT_TRUE(song_free(nullptr) == false);
}

}  // namespace
