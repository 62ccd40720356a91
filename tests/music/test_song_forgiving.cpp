// The loader takes what the players people use take: a module cut short
// loads as far as it goes, header and pattern header sizes other than the
// usual ones are followed, counts beyond what can play are cut to what can,
// and the header's tempo and speed are clamped to the format's ranges. It
// refuses only what cannot be played, with one line saying why.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "music/player.h"
#include "music/song.h"
#include "music/xm_loader.h"
#include "xm_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

XmSample ramp(int length, int bits, uint8_t loop, uint32_t loop_start, uint32_t loop_length) {
  XmSample s;
  s.bits = bits;
  for (int k = 0; k < length; ++k) s.values.push_back(static_cast<int16_t>(bits == 16 ? 700 * k - 9000 : 5 * k - 60));
  s.loop = loop;
  s.loop_start = loop_start;
  s.loop_length = loop_length;
  return s;
}

// Three patterns of different lengths, an instrument of two samples (16-bit
// forward loop 10..30, 8-bit ping-pong 4..24), one without samples, and one
// plain 16-bit sample last.
XmModule fixture() {
  XmModule m;
  m.channels = 2;
  m.orders = {0, 1, 2, 1};
  XmPattern a, b, c;
  a.rows = 4;
  b.rows = 8;
  c.rows = 2;
  for (int k = 0; k < 8; ++k) xm_set(a, 2, k / 2, k % 2, {static_cast<uint8_t>(40 + k), 1, 0x40, 0, 0});
  for (int k = 0; k < 16; ++k) xm_set(b, 2, k / 2, k % 2, {static_cast<uint8_t>(30 + k), 3, 0, 0xA, static_cast<uint8_t>(k)});
  xm_set(c, 2, 1, 1, {97, 0, 0, 0xF, 3});
  m.patterns = {a, b, c};
  XmInstrument two = xm_instrument(ramp(40, 16, 1, 10, 20));
  two.samples.push_back(ramp(30, 8, 2, 4, 20));
  two.volume.points = {{0, 64}, {5, 30}, {9, 0}};
  two.volume.type = kEnvelopeOn;
  XmInstrument none;
  none.header_size = 33;
  m.instruments = {two, none, xm_instrument(ramp(20, 16, 0, 0, 0))};
  return m;
}

// Loads and frees through a guard.
struct Loaded {
  explicit Loaded(const Bytes& b) : song(xm_load(b)) {}
  ~Loaded() { song_free(song); }
  Song* song;
};

bool empty_cell(const PatternCell& c) { return !c.note && !c.instrument && !c.volume_column && !c.effect && !c.parameter; }
bool same_cell(const PatternCell& a, const PatternCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether `got` holds what `whole` holds: orders, cells, instruments, samples.
void expect_same_song(const Song* got, const Song* whole, const char* what) {
  ASSERT_EQ(got->pattern_slots, whole->pattern_slots) << what;
  ASSERT_EQ(got->instrument_count, whole->instrument_count) << what;
  EXPECT_EQ(got->song_length, whole->song_length) << what;
  EXPECT_EQ(std::memcmp(got->order_table, whole->order_table, static_cast<size_t>(whole->song_length)), 0) << what;
  for (int p = 0; p < whole->pattern_slots; ++p) {
    ASSERT_EQ(got->patterns[p].rows, whole->patterns[p].rows) << what << ", pattern " << p;
    for (uint32_t c = 0; c < whole->patterns[p].rows * static_cast<uint32_t>(whole->channel_count); ++c)
      ASSERT_TRUE(same_cell(got->patterns[p].cells[c], whole->patterns[p].cells[c])) << what << ", pattern " << p << " cell " << c;
  }
  for (int i = 0; i < whole->instrument_count; ++i) {
    const Instrument& a = got->instruments[i];
    const Instrument& b = whole->instruments[i];
    ASSERT_EQ(a.sample_count, b.sample_count) << what << ", instrument " << i;
    EXPECT_EQ(std::memcmp(a.keymap, b.keymap, sizeof a.keymap), 0) << what;
    EXPECT_EQ(a.volume_points, b.volume_points) << what;
    for (uint32_t j = 0; j < b.sample_count; ++j) {
      const Sample& x = *a.samples[j];
      const Sample& y = *b.samples[j];
      ASSERT_EQ(x.length, y.length) << what << ", instrument " << i << " sample " << j;
      EXPECT_EQ(x.loop_start, y.loop_start) << what;
      EXPECT_EQ(x.loop_length, y.loop_length) << what;
      EXPECT_EQ(x.loop_kind, y.loop_kind) << what;
      for (uint32_t k = 0; k < y.length + 1; ++k) ASSERT_EQ(x.body[k], y.body[k]) << what << " value " << k;
    }
  }
}

// Every prefix of the fixture: below the header's promise (the fixed fields,
// the orders and 4 bytes for each pattern and instrument) it is refused as
// cut short; from there on it loads, and what it holds is what the whole
// module holds as far as the prefix reaches: the patterns and cells that are
// there, silence (an empty sample, or a sample that ends early) for sample
// data that is not. Everything that loads also plays.
TEST(SongForgiving, EveryPrefixLoadsAsFarAsItGoes) {
  const Bytes whole = xm_build(fixture());
  Loaded full(whole);
  ASSERT_NE(full.song, nullptr) << song_load_error();
  XmLayout layout;
  ASSERT_TRUE(xm_layout(whole, &layout));
  const size_t promise = 80 + 4 + 4 * (3 + 3);
  ASSERT_TRUE(xm_open_virtual_output(8000));
  for (size_t n = 0; n <= whole.size(); ++n) {
    Loaded l(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    const std::string at = "cut at " + std::to_string(n);
    if (n < promise) {
      EXPECT_EQ(l.song, nullptr) << at;
      EXPECT_STREQ(song_load_error(), n < 17 ? "not an Extended Module (wrong ID text)" : "the data ends early") << at;
      continue;
    }
    ASSERT_NE(l.song, nullptr) << at << ": " << song_load_error();
    const Song& s = *l.song;
    EXPECT_EQ(s.song_length, 4) << at;
    ASSERT_EQ(s.pattern_slots, 3) << at;
    ASSERT_EQ(s.instrument_count, 3) << at;
    for (int p = 0; p < 3; ++p) {
      const Pattern& got = s.patterns[p];
      const Pattern& all = full.song->patterns[p];
      const XmPatternAt& pa = layout.patterns[p];
      // A pattern whose header is not all there is an empty one of 64 rows.
      if (n < pa.data) {
        ASSERT_EQ(got.rows, 64u) << at << ", pattern " << p;
        for (int c = 0; c < 64 * 2; ++c) ASSERT_TRUE(empty_cell(got.cells[c])) << at;
        continue;
      }
      ASSERT_EQ(got.rows, all.rows) << at << ", pattern " << p;
      // The cells before the cut as in the whole module, then at most one
      // cell cut through, the rest empty.
      uint32_t c = 0;
      while (c < all.rows * 2 && same_cell(got.cells[c], all.cells[c])) ++c;
      for (uint32_t k = c + 1; k < all.rows * 2; ++k) ASSERT_TRUE(empty_cell(got.cells[k])) << at << ", cell " << k;
      if (n >= pa.data + pa.packed) {
        EXPECT_EQ(c, all.rows * 2) << at << ": the whole pattern is there";
      }
    }
    for (int i = 0; i < 3; ++i) {
      const Instrument& got = s.instruments[i];
      const Instrument& all = full.song->instruments[i];
      const XmInstrumentAt& ia = layout.instruments[i];
      // The samples whose 40-byte headers are all there.
      uint32_t headers = 0;
      while (headers < all.sample_count && ia.sample_headers + 40 * (headers + 1) <= n) ++headers;
      ASSERT_EQ(got.sample_count, headers) << at << ", instrument " << i;
      for (uint32_t j = 0; j < got.sample_count; ++j) {
        const Sample& x = *got.samples[j];
        const Sample& y = *all.samples[j];
        const size_t width = i == 0 && j == 1 ? 1 : 2;  // the one 8-bit sample stores a byte a value
        // The values whose stored bytes are there, and only those; none
        // when a later sample header is cut off.
        size_t there = n > ia.bodies[j] ? (n - ia.bodies[j]) / width : 0;
        if (headers < all.sample_count) there = 0;
        const uint32_t expected = there < y.length ? static_cast<uint32_t>(there) : y.length;
        ASSERT_EQ(x.length, expected) << at << ", instrument " << i << " sample " << j;
        for (uint32_t k = 0; k < x.length; ++k) ASSERT_EQ(x.body[k], y.body[k]) << at << ", value " << k;
        // A loop is kept only when it is all there; otherwise the sample ends where its data ends.
        if (y.loop_start + y.loop_length <= x.length) {
          EXPECT_EQ(x.loop_kind, y.loop_kind) << at;
          EXPECT_EQ(x.loop_start, y.loop_start) << at;
          EXPECT_EQ(x.loop_length, y.loop_length) << at;
        } else {
          EXPECT_EQ(x.loop_kind, kLoopNone) << at;
          EXPECT_EQ(x.loop_start + x.loop_length, x.length) << at;
        }
      }
    }
    if (n % 7 == 0) {
      ASSERT_TRUE(player_start_without_thread(l.song)) << at;
      for (int k = 0; k < 20; ++k) render_block();
      player_stop(l.song);
    }
  }
  player_close_output();
}

// Damage that the players people use take in their stride; each loads as the
// undamaged module does.
TEST(SongForgiving, SizeVariantsLoadAsTheModuleDoes) {
  using Change = void (*)(Bytes& b, const XmLayout& l);
  struct Case {
    const char* what;
    Change change;
  };
  const Case cases[] = {
      {"a header of 280 bytes, the patterns 4 bytes on",
       [](Bytes& b, const XmLayout& l) {
         b.insert(b.begin() + static_cast<long>(l.patterns_at), 4, 0);
         xm_put32(b, 60, 280);
       }},
      {"a header that holds only the 4 orders that play",
       [](Bytes& b, const XmLayout& l) {
         b.erase(b.begin() + 84, b.begin() + static_cast<long>(l.patterns_at));
         xm_put32(b, 60, 24);
       }},
      {"a pattern header of 12 bytes",
       [](Bytes& b, const XmLayout& l) {
         b.insert(b.begin() + static_cast<long>(l.patterns[1].data), 3, 0xEE);
         xm_put32(b, l.patterns[1].start, 12);
       }},
      {"packed data longer than its cells",
       [](Bytes& b, const XmLayout& l) {
         const XmPatternAt& p = l.patterns[0];
         b.insert(b.begin() + static_cast<long>(p.data + p.packed), 10, 0x81);
         xm_put16(b, p.start + 7, static_cast<uint16_t>(p.packed + 10));
       }},
      {"sample header sizes of 0 and 64 (40 is read whatever it says)",
       [](Bytes& b, const XmLayout& l) {
         xm_put32(b, l.instruments[0].start + 29, 0);
         xm_put32(b, l.instruments[2].start + 29, 64);
       }},
      {"an instrument header size of 0 (the whole header)",
       [](Bytes& b, const XmLayout& l) { xm_put32(b, l.instruments[0].start, 0); }},
      {"bytes after the module", [](Bytes& b, const XmLayout&) { b.insert(b.end(), 300, 0x55); }},
  };
  const Bytes whole = xm_build(fixture());
  Loaded reference(whole);
  ASSERT_NE(reference.song, nullptr) << song_load_error();
  XmLayout layout;
  ASSERT_TRUE(xm_layout(whole, &layout));
  for (const Case& c : cases) {
    Bytes b = whole;
    c.change(b, layout);
    Loaded l(b);
    ASSERT_NE(l.song, nullptr) << c.what << ": " << song_load_error();
    expect_same_song(l.song, reference.song, c.what);
  }
}

// Counts and sizes beyond what plays are cut to what does, and what lies
// behind them still loads.
TEST(SongForgiving, CountsBeyondWhatPlaysAreCut) {
  struct Case {
    const char* what;
    void (*module)(XmModule& m);
    void (*check)(const Song& s);
  };
  const Case cases[] = {
      {"song length 0 plays the first order", [](XmModule& m) { m.song_length = 0; },
       [](const Song& s) { EXPECT_EQ(s.song_length, 1); }},
      {"song length 300 plays the 256 the table holds", [](XmModule& m) { m.song_length = 300; },
       [](const Song& s) { EXPECT_EQ(s.song_length, 256); }},
      {"a pattern of 0 rows has 64", [](XmModule& m) { m.patterns[0].rows = 0; },
       [](const Song& s) {
         EXPECT_EQ(s.patterns[0].rows, 64u);
         EXPECT_EQ(s.patterns[0].cells[0].note, 0);
       }},
      {"a pattern of 300 rows has 256, its cells in place",
       [](XmModule& m) {
         m.patterns[2].rows = 300;
         xm_set(m.patterns[2], 2, 255, 1, {50, 1, 0, 0, 0});
         xm_set(m.patterns[2], 2, 256, 0, {51, 1, 0, 0, 0});
       },
       [](const Song& s) {
         EXPECT_EQ(s.patterns[2].rows, 256u);
         EXPECT_EQ(s.patterns[2].cells[255 * 2 + 1].note, 50);
       }},
      {"300 stored patterns: the 256 the orders can name are kept",
       [](XmModule& m) {
         m.patterns.resize(300, XmPattern{});
         for (XmPattern& p : m.patterns)
           if (p.cells.empty()) p.rows = 1;
         xm_set(m.patterns[255], 2, 0, 0, {25, 0, 0, 0, 0});
         xm_set(m.patterns[299], 2, 0, 0, {26, 0, 0, 0, 0});
         m.orders = {255, 0};
       },
       [](const Song& s) {
         EXPECT_EQ(s.pattern_slots, 256);
         EXPECT_EQ(s.patterns[255].cells[0].note, 25);
         EXPECT_EQ(s.instruments[2].samples[0]->length, 20u) << "the instruments behind them";
       }},
      {"130 instruments: the 128 that cells can name are kept",
       [](XmModule& m) {
         m.instruments.resize(127, XmInstrument{});
         m.instruments.push_back(xm_instrument(ramp(9, 16, 0, 0, 0)));
         m.instruments.push_back(xm_instrument(ramp(5, 16, 0, 0, 0)));
         m.instruments.push_back(xm_instrument(ramp(5, 16, 0, 0, 0)));
       },
       [](const Song& s) {
         EXPECT_EQ(s.instrument_count, 128);
         EXPECT_EQ(s.instruments[127].samples[0]->length, 9u);
       }},
      {"17 samples: the 16 an instrument holds are kept",
       [](XmModule& m) {
         std::vector<XmSample>& samples = m.instruments[0].samples;
         while (samples.size() < 17) samples.push_back(ramp(static_cast<int>(samples.size()) + 3, 16, 0, 0, 0));
       },
       [](const Song& s) {
         EXPECT_EQ(s.instruments[0].sample_count, 16u);
         EXPECT_EQ(s.instruments[0].samples[15]->length, 18u);
         EXPECT_EQ(s.instruments[2].samples[0]->length, 20u) << "the next instrument's sample";
         EXPECT_EQ(s.instruments[2].samples[0]->body[19], 700 * 19 - 9000);
       }},
  };
  for (const Case& c : cases) {
    XmModule m = fixture();
    c.module(m);
    Loaded l(xm_build(m));
    ASSERT_NE(l.song, nullptr) << c.what << ": " << song_load_error();
    SCOPED_TRACE(c.what);
    c.check(*l.song);
  }
}

// A last sample that claims more than the file holds keeps what is there.
TEST(SongForgiving, ASamplePastTheEndKeepsWhatIsThere) {
  const Bytes whole = xm_build(fixture());
  XmLayout layout;
  ASSERT_TRUE(xm_layout(whole, &layout));
  for (uint32_t extra : {2u, 1000u, 0x7FFFFFF0u}) {
    Bytes b = whole;
    xm_put32(b, layout.instruments[2].sample_headers, 40 + extra);
    Loaded l(b);
    ASSERT_NE(l.song, nullptr) << extra << ": " << song_load_error();
    const Sample& s = *l.song->instruments[2].samples[0];
    EXPECT_EQ(s.length, 20u) << extra;
    EXPECT_EQ(s.body[19], 700 * 19 - 9000) << extra;
    EXPECT_EQ(s.body[20], 0) << extra;
  }
}

// The header's tempo and speed are clamped to what the format allows (BPM
// 32..255, speed 1..31), as the tracker the format comes from does; the
// fields are read unsigned.
TEST(SongForgiving, HeaderTempoAndSpeedAreClamped) {
  struct Case {
    int stored, bpm, speed;  // the stored value of both, and what each loads as
  };
  const Case cases[] = {
      {0, 32, 1},     {1, 32, 1},     {31, 32, 31},   {32, 32, 31},   {33, 33, 31},
      {254, 254, 31}, {255, 255, 31}, {256, 255, 31}, {3000, 255, 31}, {65535, 255, 31},
  };
  for (const Case& c : cases) {
    Bytes b = xm_build(fixture());
    xm_put16(b, 76, static_cast<uint16_t>(c.stored));
    xm_put16(b, 78, static_cast<uint16_t>(c.stored));
    Loaded l(b);
    ASSERT_NE(l.song, nullptr) << c.stored;
    EXPECT_EQ(l.song->default_bpm, c.bpm) << "BPM " << c.stored;
    EXPECT_EQ(l.song->default_speed, c.speed) << "speed " << c.stored;
  }
}

// What is refused, and the one line that says why; counts are printed as
// stored, unsigned.
TEST(SongForgiving, RefusalsSayWhyInOneLine) {
  struct Case {
    const char* what;
    size_t at;  // a 16-bit field set to `value`, or 0
    uint16_t value;
    size_t cut;  // bytes kept, or 0 for all
    const char* reason;
  };
  const Case cases[] = {
      {"no channel", 68, 0, 0, "0 channels (1 to 32 are played)"},
      {"33 channels", 68, 33, 0, "33 channels (1 to 32 are played)"},
      {"65535 channels", 68, 65535, 0, "65535 channels (1 to 32 are played)"},
      {"65535 patterns promised", 70, 65535, 0, "the data ends early"},
      {"65535 instruments promised", 72, 65535, 0, "the data ends early"},
      {"65535 orders promised", 64, 65535, 0, "the data ends early"},
      {"cut in the header's fields", 0, 0, 79, "the data ends early"},
      {"cut in the ID text", 0, 0, 12, "not an Extended Module (wrong ID text)"},
  };
  for (const Case& c : cases) {
    Bytes b = xm_build(fixture());
    if (c.at) xm_put16(b, c.at, c.value);
    if (c.cut) b.resize(c.cut);
    Loaded l(b);
    EXPECT_EQ(l.song, nullptr) << c.what;
    EXPECT_STREQ(song_load_error(), c.reason) << c.what;
  }
}

}  // namespace
