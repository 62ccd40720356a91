// The invitation text scenes' logic without GL: each handler's state step
// and the lines its layout gives, frame by frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "data/show_texts.h"
#include "data/text_words.h"
#include "text/text_scenes.h"

namespace {

// The cast makes the count signed, so the layout arithmetic built on it can go negative without
// turning into a huge unsigned value.
int characters(const char* text) { return static_cast<int>(show_text::length(text)); }

// Pixel span of a line in its own frame: the first glyph's left edge and
// the last one's right edge, relative to the screen centre (angle 0).
float line_left(const TextParams& p) { return p.x + p.x_start; }
// A glyph is 8 units wide before scaling, while x_start is already in screen pixels and is not
// scaled again. "demo" at scale 10 is 4 x 8 x 10 = 320 wide, so it is centred when x + x_start is
// -160.
float line_right(const TextParams& p) { return line_left(p) + characters(p.text) * 8 * p.scale; }

// A character without a glyph would leave a silent gap in a scene.
TEST(TextWords, EveryWordIsInTheCharacterSet) {
  std::vector<const char*> words(std::begin(text_words::kBeatWords), std::end(text_words::kBeatWords));
  words.insert(words.end(), std::begin(text_words::kCompoNames), std::end(text_words::kCompoNames));
  words.push_back(text_words::kCompoPrefix);
  words.push_back(text_words::kCompo);
  for (const auto& piece : text_words::kSloganPieces) words.push_back(piece.text);
  for (const char* w : words) {
    // An empty word would pass the loop below without a single check, so its length is asserted
    // first.
    ASSERT_GT(characters(w), 0);
    // A space is let through by itself because its gap is wanted; any other character must have a
    // glyph, which a negative index denies.
    for (const char* c = w; *c; ++c) EXPECT_TRUE(*c == ' ' || glyph_index(*c) >= 0) << "'" << *c << "' in " << w;
  }
}

// ---- beat_words ---------------------------------------------------------------------

TEST(BeatWords, FirstWordAtRowZeroNextAtRowSixteen) {
  // A fresh state has to take word 0 at its first row 0, not skip to word 1. The dt of 0 keeps the
  // word where it enters, so x can be compared exactly.
  BeatWordsState s;
  beat_words_step(&s, 0, 0);
  TextLines l = beat_words_lines(s, 0);
  ASSERT_EQ(l.count, 1);
  EXPECT_STREQ(l.line[0].text, text_words::kBeatWords[0]);
  EXPECT_EQ(l.line[0].x, 320);  // enters at the right edge
  EXPECT_EQ(l.line[0].y, 0);
  EXPECT_EQ(l.line[0].scale, 16);
  EXPECT_EQ(l.line[0].x_start, 0);
  EXPECT_EQ(l.line[0].mag_filter, GL_LINEAR);
  EXPECT_EQ(l.line[0].colour[0], 0);
  EXPECT_EQ(l.line[0].colour[3], 255);

  // Row 16 takes the next word and also puts it back at the right edge, wherever the previous one
  // had got to.
  beat_words_step(&s, 16, 0);
  l = beat_words_lines(s, 16);
  ASSERT_EQ(l.count, 1);
  EXPECT_STREQ(l.line[0].text, text_words::kBeatWords[1]);
  EXPECT_EQ(l.line[0].x, 320);
}

TEST(BeatWords, PushesSlowDownAndRenewWithoutMovingTheWord) {
  // Word 0 has 12 characters: each push starts at 12 x 80 + 1340 = 2300
  // pixels per second and loses 3200 per second.
  struct Frame {
    int row;
    double dt;
    double speed, wx;
  };
  // The speed drops first and the word then moves at the reduced speed: after 0.1 s that is 1980 x
  // 0.1 = 198 pixels, not 230. Rows 0, 6 and 10 push. The repeated row 0 entries only let time
  // pass, since a push needs a change of row.
  const Frame frames[] = {
      {0, 0.0, 2300, 320},
      {0, 0.1, 1980, 122},      // 2300 - 320; 320 - 198
      {0, 0.5, 380, -68},       // 1980 - 1600; 122 - 190
      {0, 0.5, 0, -68},         // would go negative: stops
      {6, 0.0, 2300, -68},      // a new push from where it stands
      {6, 0.25, 1500, -443},    // 2300 - 800; -68 - 375
      {10, 0.0, 2300, -443},
      {11, 0.0, 2300, -443},    // other rows do nothing
  };
  // One state runs through the whole table, so each expectation builds on the entries before it
  // and their order matters.
  BeatWordsState s;
  for (const auto& f : frames) {
    beat_words_step(&s, f.row, f.dt);
    EXPECT_DOUBLE_EQ(s.speed, f.speed) << f.row << " " << f.dt;
    EXPECT_DOUBLE_EQ(s.wx, f.wx) << f.row << " " << f.dt;
    // Pushes within a word renew its speed only; the word itself must stay the same.
    EXPECT_EQ(s.index, 0);
  }
}

TEST(BeatWords, TheSameRowTwiceIsOnePush) {
  BeatWordsState s;
  beat_words_step(&s, 6, 0.25);
  // The starting speed depends on the length of the current word, so the test compares with the
  // value reached instead of a fixed number. A second push would restore the 0.25 x 3200 = 800
  // just lost.
  const double after_first = s.speed;
  beat_words_step(&s, 6, 0);
  EXPECT_DOUBLE_EQ(s.speed, after_first);
}

TEST(BeatWords, NothingFromRowFortyEightUnlessTheLastWord) {
  struct Case {
    int index;
    int row;
    int lines;
  };
  // Index 16 is here to show that the exception belongs to 17 alone and not to the last few words.
  // Rows 47 and 48 are the two sides of the limit.
  const Case cases[] = {
      {3, 47, 1}, {3, 48, 0}, {3, 63, 0}, {16, 48, 0},
      {17, 48, 1}, {17, 63, 1}, {17, 0, 1},  // the last word shows at any row
  };
  for (const auto& c : cases) {
    BeatWordsState s;
    s.index = c.index;
    EXPECT_EQ(beat_words_lines(s, c.row).count, c.lines) << c.index << " " << c.row;
  }
}

TEST(BeatWords, LastWordFillsTheScreenThenFadesWithoutWrapping) {
  BeatWordsState s;
  s.index = 16;
  // With row 0 as the last row seen, the first frame at row 16 counts as a new row and moves the
  // index from 16 to 17.
  s.last_row = 0;
  struct Frame {
    int row;
    double dt;
    int alpha;
  };
  // The fade loses 255 per second and alpha is its whole part, held between 0 and 255. Starting at
  // 384 gives the word its opaque hold: 384 - 127.5 = 256.5 still shows as 255. The 10 s frame
  // takes the value far below 0, where a bare conversion to a byte could come out visible again.
  const Frame frames[] = {
      {16, 0.0, 255},   // index 17 now; fade 384
      {16, 0.5, 255},   // 256.5: still held
      {17, 0.01, 253},  // 253.95: fading, whole part
      {18, 0.5, 126},   // 126.45
      {19, 10.0, 0},    // driven below 0: invisible, not 255 again
      {20, 1.0, 0},
  };
  for (const auto& f : frames) {
    beat_words_step(&s, f.row, f.dt);
    ASSERT_EQ(s.index, 17);
    TextLines l = beat_words_lines(s, f.row);
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.line[0].colour[3], f.alpha) << f.row;
    EXPECT_EQ(l.line[0].colour[0], 255);
    EXPECT_STREQ(l.line[0].text, text_words::kBeatWords[17]);
    // 16 x 8 = 128-pixel cells from the left edge of the screen.
    EXPECT_EQ(l.line[0].x, -320);
    EXPECT_EQ(l.line[0].scale, 16);
  }
  // Opaque for 129/255 of a second.
  BeatWordsState t;
  // The index is set directly, so the fade is still at its start. It needs 384 - 255 = 129 units
  // to reach 255, hence 129/255 s. One microsecond earlier it is just above 255, and one later
  // just below, which truncates to 254.
  t.index = 17;
  beat_words_step(&t, 1, 129.0 / 255 - 1e-6);
  EXPECT_EQ(beat_words_lines(t, 1).line[0].colour[3], 255);
  beat_words_step(&t, 1, 2e-6);
  EXPECT_EQ(beat_words_lines(t, 1).line[0].colour[3], 254);
}

TEST(BeatWords, IndexWrapsFromTheLastWordToTheFirst) {
  BeatWordsState s;
  s.index = 17;
  // Row 32 is one of the three rows that take a new word; 17 is the last index, so the next one
  // has to be 0 and not 18.
  beat_words_step(&s, 32, 0);
  EXPECT_EQ(s.index, 0);
}

TEST(BeatWords, ThreeWordsAPatternOverTheScenesThatShowThem) {
  // The rows the handler sees: 1:0-47, 2:0-47, 3:0-63, 4:0-63, 5:0-47, 6:0-47.
  struct Span {
    // The order serves only to label a failure; the step is never told it and sees just the rows.
    int order, last_row;
    int words[3];  // shown from rows 0, 16 and 32
  };
  const Span spans[] = {
      {1, 47, {0, 1, 2}},   {2, 47, {3, 4, 5}},    {3, 63, {6, 7, 8}},
      {4, 63, {9, 10, 11}}, {5, 47, {12, 13, 14}}, {6, 47, {15, 16, 17}},
  };
  // The state is carried across all six patterns, because the words go on from where the previous
  // pattern stopped.
  BeatWordsState s;
  for (const auto& span : spans)
    for (int row = 0; row <= span.last_row; ++row) {
      beat_words_step(&s, row, 1.0 / 60);
      // Row 48 is also a multiple of 16, but row / 16 would then be 3, past the end of words. Rows
      // 48 to 63 are still stepped, so a word wrongly taken there would show up as a shifted index
      // in the next pattern.
      if (row % 16 != 0 || row >= 48) continue;
      EXPECT_EQ(s.index, span.words[row / 16]) << span.order << ":" << row;
    }
}

// ---- compo_names --------------------------------------------------------------------

TEST(CompoNames, NameThenComThenCompo) {
  struct Frame {
    int row;
    const char* name;
    const char* below;  // null: nothing underneath
  };
  // Each name lasts 16 rows, with "com" 6 rows in and "compo" 10 rows in: 16, 22, 26 for the
  // second. A new name clears both. The jump from row 0 to 10 shows that "compo" does not depend
  // on row 6 having been seen.
  const Frame frames[] = {
      {0, "demo", nullptr},       {5, "demo", nullptr},       {6, "demo", "com"},
      {9, "demo", "com"},         {10, "demo", "compo"},      {15, "demo", "compo"},
      {16, "tracking", nullptr},  {22, "tracking", "com"},    {26, "tracking", "compo"},
      {32, "wild", nullptr},      {38, "wild", "com"},        {42, "wild", "compo"},
      {47, "wild", "compo"},      {0, "graphics", nullptr},   {10, "graphics", "compo"},  // compo even without com
      {16, "anim", nullptr},      {32, "surprise", nullptr},  {0, "demo", nullptr},       // back to the first
  };
  CompoNamesState s;
  for (const auto& f : frames) {
    compo_names_step(&s, f.row);
    TextLines l = compo_names_lines(s);
    ASSERT_EQ(l.count, f.below ? 2 : 1) << f.row;
    EXPECT_STREQ(l.line[0].text, f.name) << f.row;
    if (f.below) {
      EXPECT_STREQ(l.line[1].text, f.below) << f.row;
    }
  }
}

TEST(CompoNames, NameCentredAboveAndComGrowsIntoCompo) {
  CompoNamesState s;
  // Setting the flag directly gives every name its second line without stepping through rows.
  s.show_com = 1;
  for (int index = 0; index < text_words::kCompoCount; ++index) {
    s.index = index;
    TextLines l = compo_names_lines(s);
    ASSERT_EQ(l.count, 2);
    EXPECT_EQ(l.line[0].y, -40);
    EXPECT_EQ(l.line[0].scale, 10);
    // Equal and opposite edges mean centred, whatever the length of the name.
    EXPECT_FLOAT_EQ(line_left(l.line[0]), -line_right(l.line[0])) << l.line[0].text;
  }
  TextLines com = compo_names_lines(s);
  s.show_compo = 1;
  TextLines compo = compo_names_lines(s);
  EXPECT_STREQ(com.line[1].text, "com");
  EXPECT_STREQ(compo.line[1].text, "compo");
  for (const TextLines* l : {&com, &compo}) {
    EXPECT_EQ(l->line[1].y, 48);
    EXPECT_EQ(l->line[1].scale, 12);
    // "compo" is 5 x 8 x 12 = 480 wide, so half is 240. "com" centred on its own would start at
    // -144 and jump left when the last two letters arrive.
    EXPECT_EQ(l->line[1].x_start, -240);  // both start where "compo" is centred
  }
}

// ---- title_zoom ---------------------------------------------------------------------

TEST(TitleZoom, FliesFromBottomRightThroughTheCentreAndRestartsPerOrder) {
  struct Frame {
    int order;
    double dt;
    float tx, ty, scale;
  };
  // Position moves by 1280 and 960 pixels per second, and the scale loses 7.2 per second. The
  // third scale is rounded to float after each of its two steps, so the expected value accumulates
  // the same way.
  const Frame frames[] = {
      {0, 0.0, 640, 480, 48},
      {0, 0.25, 320, 240, 48 - 7.2f * 0.25f},
      {0, 0.25, 0, 0, static_cast<float>(static_cast<float>(48 - 7.2f * 0.25) - 7.2f * 0.25)},  // centre after 0.5 s
      {1, 0.0, 640, 480, 48},  // a new order starts again
      {1, 1.0, -640, -480, 40.8f},
  };
  TitleZoomState s;
  for (const auto& f : frames) {
    title_zoom_step(&s, f.order, f.dt);
    TextLines l = title_zoom_lines(s);
    ASSERT_EQ(l.count, 1);
    EXPECT_FLOAT_EQ(l.line[0].x, f.tx) << f.order << " " << f.dt;
    EXPECT_FLOAT_EQ(l.line[0].y, f.ty) << f.order << " " << f.dt;
    EXPECT_FLOAT_EQ(l.line[0].scale, f.scale) << f.order << " " << f.dt;
    // The name has 6 characters, so half its width is 6 x 8 / 2 = 24 units times the current
    // scale; the offset must shrink with the text.
    EXPECT_FLOAT_EQ(l.line[0].x_start, -24 * f.scale);  // centres the name
    EXPECT_EQ(l.line[0].angle, 45);
    EXPECT_STREQ(l.line[0].text, show_text::kEventName);
  }
}

TEST(TitleZoom, NeverBelowScaleTwelve) {
  TitleZoomState s;
  // Unclamped, the scale would be 48 - 72 = -24.
  title_zoom_step(&s, 5, 10.0);  // one long frame
  EXPECT_EQ(s.tscale, 12);
  TitleZoomState t;
  float smallest = 48;
  // These 600 frames make 10 s, and the floor is reached after (48 - 12) / 7.2 = 5 s, so about
  // half of them test that it holds.
  for (int frame = 0; frame < 600; ++frame) {
    title_zoom_step(&t, 5, 1.0 / 60);
    smallest = std::min(smallest, title_zoom_lines(t).line[0].scale);
  }
  EXPECT_EQ(smallest, 12);
}

// ---- slogan_words -------------------------------------------------------------------

// The slogan as the pieces drawn at `row` lay it out, one character a cell.
std::string slogan_cells(int row) {
  TextLines l = slogan_words_lines(row);
  std::string cells(text_words::kSloganCells, ' ');
  for (int i = 0; i < l.count; ++i) {
    const TextParams& p = l.line[i];
    // The line starts at -160 and a cell is 8 x 2 = 16 pixels wide, so a piece whose left edge is
    // at -32 begins in cell 8.
    const int first = static_cast<int>((line_left(p) + 160) / 16);
    // The bounds-checked access makes a piece that runs past the 20 cells fail the test instead of
    // writing outside the string.
    for (int k = 0; p.text[k]; ++k) cells.at(first + k) = p.text[k];
  }
  return cells;
}

TEST(SloganWords, BuildsUpPieceByPiece) {
  const std::string full = std::string("come to ") + show_text::kEventName + " party";
  struct Case {
    int row;
    int pieces;
    std::string shown;
  };
  const Case cases[] = {
      {0, 0, "                    "},  {47, 0, "                    "},
      {48, 1, "come                "},  {49, 1, "come                "},
      {50, 2, "come to             "},  {51, 2, "come to             "},
      {52, 3, "come to " + std::string(show_text::kEventNameFirstHalf) + "         "},
      {55, 4, "come to " + std::string(show_text::kEventName) + "      "},
      {58, 5, "come to " + std::string(show_text::kEventName) + " par  "},
      {60, 6, full},               {63, 6, full},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slogan_words_lines(c.row).count, c.pieces) << c.row;
    EXPECT_EQ(slogan_cells(c.row), c.shown) << c.row;
  }
}

TEST(SloganWords, OneCentredWhiteLineOfSixteenPixelCells) {
  TextLines l = slogan_words_lines(63);
  ASSERT_EQ(l.count, 6);
  EXPECT_EQ(text_words::kSloganCells, 20);
  for (int i = 0; i < l.count; ++i) {
    EXPECT_EQ(l.line[i].y, 0);
    EXPECT_EQ(l.line[i].scale, 2);
    EXPECT_EQ(l.line[i].x_start, -160);  // the whole 20-cell line centred
    EXPECT_EQ(l.line[i].mag_filter, GL_NEAREST);
    EXPECT_EQ(l.line[i].colour[0], 255);
    EXPECT_EQ(l.line[i].colour[3], 255);
  }
  // The last piece ends as far right of the centre as the line starts left of it, which proves the
  // pieces together fill all 20 cells.
  EXPECT_EQ(line_right(l.line[5]), 160);
}

// ---- info_panel ---------------------------------------------------------------------

TEST(InfoPanel, ThreeStagesFromRowFiftyEightThenStays) {
  struct Frame {
    int row;
    int stage;
    int lines;
  };
  // From row 58 on, each new row adds one stage and two lines, up to stage 3. Neither row 0 nor a
  // second row 58 starts it over.
  const Frame frames[] = {
      {48, 0, 0}, {57, 0, 0}, {58, 1, 2}, {58, 1, 2},  // the same row again changes nothing
      {59, 2, 4}, {60, 3, 6}, {61, 3, 6}, {0, 3, 6},   {58, 3, 6}, {63, 3, 6},
  };
  InfoPanelState s;
  for (const auto& f : frames) {
    info_panel_step(&s, f.row);
    EXPECT_EQ(s.stage, f.stage) << f.row;
    EXPECT_EQ(info_panel_framed(s), f.stage >= 1) << f.row;
    EXPECT_EQ(info_panel_lines(s).count, f.lines) << f.row;
  }
}

TEST(InfoPanel, NameAndLinesBelowAreCentredTaglineInsideThePanel) {
  InfoPanelState s;
  s.stage = 3;
  TextLines l = info_panel_lines(s);
  ASSERT_EQ(l.count, 6);
  const char* expected[] = {show_text::kEventName, show_text::kTagline,  show_text::kDates,
                            show_text::kVenue,     show_text::kRegister, show_text::kWebAddress};
  const float y[] = {-8, 34, 96, 120, 184, 208};
  for (int i = 0; i < l.count; ++i) {
    EXPECT_STREQ(l.line[i].text, expected[i]);
    EXPECT_EQ(l.line[i].y, y[i]) << i;
    EXPECT_EQ(l.line[i].colour[0], 255);
    EXPECT_EQ(l.line[i].angle, 0);
    // The tagline has a fixed place of its own and is not centred, so it is checked separately
    // below.
    if (i == 1) continue;
    EXPECT_FLOAT_EQ(line_left(l.line[i]), -line_right(l.line[i])) << expected[i];
  }
  EXPECT_EQ(l.line[0].scale, 8);
  EXPECT_EQ(l.line[0].x_start, -192);
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(l.line[i].scale, 2);
    // These four lines carry their centring in x, while the name above carries it in x_start; only
    // the sum of the two decides the left edge.
    EXPECT_EQ(l.line[i].x_start, 0);  // centred by the translation
    EXPECT_EQ(l.line[i].mag_filter, GL_NEAREST);
  }
  // The tagline: fixed at (-110, 34), smoothed, within the panel's body.
  EXPECT_EQ(l.line[1].x, -110);
  EXPECT_FLOAT_EQ(l.line[1].scale, 1.48f);
  EXPECT_EQ(l.line[1].mag_filter, GL_LINEAR);
  EXPECT_GT(line_left(l.line[1]), -230);
  EXPECT_LT(line_right(l.line[1]), 230);
}

// ---- greetings_scroll ---------------------------------------------------------------

TEST(GreetingsScroll, DtZeroKeepsThePlaceAndTheLineLeavesAfterAboutTwentyFiveSeconds) {
  GreetingsState s;
  greetings_scroll_step(&s, 0);
  TextLines l = greetings_scroll_lines(s);
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.line[0].x, 640);
  EXPECT_EQ(line_left(l.line[0]), 64);  // the left edge starts right of the centre
  EXPECT_EQ(l.line[0].y, 144);
  EXPECT_EQ(l.line[0].scale, 24);
  EXPECT_EQ(l.line[0].colour[3], 127);
  EXPECT_EQ(l.line[0].mag_filter, GL_NEAREST);
  // The length sets the timing below: 162 x 192 = 31104 pixels wide, starting at 64, so the end
  // has 31488 pixels to travel to the left edge of the screen at -320.
  EXPECT_EQ(characters(l.line[0].text), 162);
  greetings_scroll_step(&s, 0);
  EXPECT_EQ(greetings_scroll_lines(s).line[0].x, 640);

  // The two checks bracket the exit between 24.5 and 24.7 s, which pins the scroll speed to
  // roughly 1275 to 1285 pixels per second. A change of text length or speed moves the exit out of
  // this window.
  greetings_scroll_step(&s, 24.5);
  EXPECT_GT(line_right(greetings_scroll_lines(s).line[0]), -320);  // its end still shows
  greetings_scroll_step(&s, 0.2);
  EXPECT_LT(line_right(greetings_scroll_lines(s).line[0]), -320);  // gone at 24.7 s
}

}  // namespace
