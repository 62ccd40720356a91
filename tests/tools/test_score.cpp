// The score notation: what each token writes into the pattern, and the
// mistakes the builder refuses with the line they are on.
#include <gtest/gtest.h>

#include <string>

#include "tools/score.h"

namespace {

// A one-channel score around `line`, with phrases given before the pattern.
std::string one_channel(const std::string& line, const std::string& phrases = "") {
  return "channels a b\n" + phrases + "pattern p\n  a: " + line + "\norder p\n";
}

struct CellCase {
  const char* line;
  int row;
  ScoreCell cell;  // note, instrument, volume column, effect, parameter
};

// Instrument numbers from data/song_instruments.h: lead 1, kick 29, snare 13.
const CellCase kCells[] = {
    // Notes: C4 is 49 as the module counts (1 = C-0); the length is sticky.
    {"i=lead C4/16 D4 E4 F4", 0, {49, 1, 0, 0, 0}},
    {"i=lead C4/16 D4 E4 F4", 16, {51, 1, 0, 0, 0}},
    {"i=lead C4/16 D4 E4 F4", 17, {0, 0, 0, 0, 0}},
    {"i=lead A4/32 Bb4/16 G#4/16", 32, {59, 1, 0, 0, 0}},
    {"i=lead A4/32 Bb4/16 G#4/16", 48, {57, 1, 0, 0, 0}},
    // Volume: v= for the notes after it, !N for one note.
    {"i=lead v=40 C4/2 C4!20 *", 0, {49, 1, 0x10 + 40, 0, 0}},
    {"i=lead v=40 C4/2 C4!20 *", 2, {49, 1, 0x10 + 20, 0, 0}},
    // Key off, and a row with only an effect.
    {"i=lead C4/4 ^/60", 4, {97, 0, 0, 0, 0}},
    {"i=lead C4/4 -{A04} *", 4, {0, 0, 0, 10, 0x04}},
    // Effects on the first row only, or on every row with '+'.
    {"i=lead A4/4{037}+ *", 3, {0, 0, 0, 0, 0x37}},
    {"i=lead A4/4{C20} *", 1, {0, 0, 0, 0, 0}},
    {"i=lead A4/4{G40} *", 0, {58, 1, 0, 16, 0x40}},
    {"i=lead A4/4{E93} *", 0, {58, 1, 0, 14, 0x93}},
    // Grids: x at v=, X full, o half.
    {"i=kick n=C4 v=40 (x.X.o...)*8", 2, {49, 29, 0x10 + 64, 0, 0}},
    {"i=kick n=C4 v=40 (x.X.o...)*8", 4, {49, 29, 0x10 + 20, 0, 0}},
    {"i=kick n=C4 v=40 (x.X.o...)*8", 8, {49, 29, 0x10 + 40, 0, 0}},
    {"i=kick n=C4 (x...)*16", 60, {49, 29, 0, 0, 0}},
    // Phrases, repeated and moved.
    {"i=lead @up*2 @up+12 *", 8, {49, 1, 0, 0, 0}},
    {"i=lead @up*2 @up+12 *", 16, {61, 1, 0, 0, 0}},
    // Panning: an 8 effect on notes without an effect of their own.
    {"i=lead p=64 C4/4 D4{037} n=C4 x... p=- E4/52", 0, {49, 1, 0, 8, 64}},
    {"i=lead p=64 C4/4 D4{037} n=C4 x... p=- E4/52", 4, {51, 1, 0, 0, 0x37}},
    {"i=lead p=64 C4/4 D4{037} n=C4 x... p=- E4/52", 8, {49, 1, 0, 8, 64}},
    {"i=lead p=64 C4/4 D4{037} n=C4 x... p=- E4/52", 12, {53, 1, 0, 0, 0}},
    // Instruments change mid-line.
    {"i=kick n=C4 x... i=snare x... *", 4, {49, 13, 0, 0, 0}},
};

TEST(Score, TokensWriteTheseCells) {
  for (const CellCase& c : kCells) {
    Score score;
    std::string error;
    ASSERT_TRUE(score_parse(one_channel(c.line, "phrase up: C4/4 D4\n"), &score, &error)) << c.line << ": " << error;
    const ScoreCell& got = score.patterns[0].cells[c.row][0];
    EXPECT_EQ(got.note, c.cell.note) << c.line << " row " << c.row;
    EXPECT_EQ(got.instrument, c.cell.instrument) << c.line << " row " << c.row;
    EXPECT_EQ(got.volume, c.cell.volume) << c.line << " row " << c.row;
    EXPECT_EQ(got.effect, c.cell.effect) << c.line << " row " << c.row;
    EXPECT_EQ(got.param, c.cell.param) << c.line << " row " << c.row;
  }
}

struct FaultCase {
  const char* text;
  const char* error;  // the start of the expected message
};

const FaultCase kFaults[] = {
    {"channels a\npattern p\n  a: i=lead C4/16 D4 E4\norder p\n", "line 3: channel line has 48 rows"},
    {"channels a\npattern p\n  a: i=lead C4/65\norder p\n", "line 3: more than 64 rows"},
    {"channels a\npattern p\n  a: i=lead C4/8 | *\norder p\n", "line 3: bar line at row 8"},
    {"channels a\npattern p\n  a: C4/64\norder p\n", "line 3: note before any i="},
    {"channels a\npattern p\n  a: i=nothing *\norder p\n", "line 3: no instrument 'nothing'"},
    // Instrument 24 has no sample and 31 an empty one: neither plays.
    {"channels a\npattern p\n  a: i=void *\norder p\n", "line 3: no instrument 'void'"},
    {"channels a\npattern p\n  a: i=lead C4/64{F06}\norder p\n", "line 3: the player does not perform"},
    {"channels a\npattern p\n  a: i=lead C4/64{306}\norder p\n", "line 3: the player does not perform"},
    {"channels a\npattern p\n  a: i=lead C4/64{E16}\norder p\n", "line 3: the player does not perform"},
    {"channels a\npattern p\n  a: i=lead C4/64!65\norder p\n", "line 3: volume above 64"},
    {"channels a\npattern p\n  a: i=lead @nope *\norder p\n", "line 3: no phrase 'nope'"},
    {"channels a\nphrase r: @r\npattern p\n  a: @r\norder p\n", "line 4: phrases nest too deep"},
    {"channels a\npattern p\n  a: i=lead (C4/4 *\norder p\n", "line 3: '(' without ')'"},
    {"channels a\nphrase hi: B7/4\npattern p\n  a: i=lead @hi+1 *\norder p\n", "line 4: note 'B7/4' moved out of range"},
    {"channels a\npattern p\n  a: *\n  a: *\norder p\n", "line 4: channel 'a' written twice"},
    {"channels a\npattern p\n  a: i=lead C4/64\n  a+: i=lead C4/64\norder p\n", "line 4: row 0 of 'a' is already taken"},
    {"channels a\npattern p\n  z: *\norder p\n", "line 3: no channel 'z'"},
    {"channels a\npattern p\n  a: *\norder q\n", "line 4: no pattern 'q' to play"},
    {"channels a\npattern p from q\n", "line 2: no pattern 'q' to copy"},
    {"channels a\npattern p\n  a: *\n", "line 0: no order line"},
    {"channels a\nrestart 1\npattern p\n  a: *\norder p\n", "line 0: restart beyond the last order"},
    {"channels a\npattern p\n  a: echo a 3 50\norder p\n", "line 3: echo wants"},
    {"channels a b\npattern p\n  a: echo b 3 50 300\norder p\n", "line 3: echo wants"},
    {"song \"a title that is too long\"\n", "line 1: song wants a quoted title"},
    // A continued line reports the line it starts on.
    {"channels a\npattern p\n  a: i=lead \\\n     C4/63\norder p\n", "line 3: channel line has 63 rows"},
};

TEST(Score, FaultsAreRefusedWithTheirLine) {
  for (const FaultCase& c : kFaults) {
    Score score;
    std::string error;
    EXPECT_FALSE(score_parse(c.text, &score, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got \"" << error << "\" for:\n" << c.text;
  }
}

TEST(Score, HeaderCommentsAndOrders) {
  Score score;
  std::string error;
  const char* text =
      "# a comment\n"
      "song \"tune\"   # trailing comment\n"
      "speed 6\nbpm 140\nrestart 1\n"
      "channels a b\n"
      "pattern p\n  b: i=lead G#4/64   # G#4 is a note, not a comment\n"
      "pattern q\n  a: *\n"
      "order p q\norder p\n";
  ASSERT_TRUE(score_parse(text, &score, &error)) << error;
  EXPECT_EQ(score.title, "tune");
  EXPECT_EQ(score.speed, 6);
  EXPECT_EQ(score.bpm, 140);
  EXPECT_EQ(score.restart, 1);
  EXPECT_EQ(score.channels, 2);
  EXPECT_EQ(score.orders, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(score.patterns[0].cells[0][1].note, 57);
  EXPECT_EQ(score.patterns[0].cells[0][0].note, 0);
}

// An echo copies its source a few rows later, more softly; a copied pattern
// echoes its own melody, not the one it was copied from.
TEST(Score, EchoFollowsTheSourceOfItsOwnPattern) {
  Score score;
  std::string error;
  const char* text =
      "channels lead echo\n"
      "pattern p\n  lead: i=lead v=40 C4/8 ^/56\n  echo: echo lead 3 50\n"
      "pattern q from p\n  lead: i=lead D4/8 *\n"
      "order p q\n";
  ASSERT_TRUE(score_parse(text, &score, &error)) << error;
  const ScoreCell& p3 = score.patterns[0].cells[3][1];
  EXPECT_EQ(p3.note, 49);
  EXPECT_EQ(p3.volume, 0x10 + 20);
  EXPECT_EQ(score.patterns[0].cells[11][1].note, 97);  // the key-off follows too
  const ScoreCell& q3 = score.patterns[1].cells[3][1];
  EXPECT_EQ(q3.note, 51);
  // Without v= the echo scales the instrument's own volume (lead: 52).
  EXPECT_EQ(q3.volume, 0x10 + 26);
}

TEST(Score, EchoCanBePanned) {
  Score score;
  std::string error;
  const char* text =
      "channels lead echo\n"
      "pattern p\n  lead: i=lead C4/8 D4/8{447} *\n  echo: echo lead 2 50 200\n"
      "order p\n";
  ASSERT_TRUE(score_parse(text, &score, &error)) << error;
  EXPECT_EQ(score.patterns[0].cells[2][1].effect, 8);
  EXPECT_EQ(score.patterns[0].cells[2][1].param, 200);
  EXPECT_EQ(score.patterns[0].cells[10][1].effect, 4);  // a note's own effect stays
}

}  // namespace
