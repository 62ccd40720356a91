// The init step and the loading screen, drawn in a real context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "runtime/arena.h"
#include "show/init_sequence.h"
#include "support/gl_context.h"
#include "text/font.h"

namespace {

// Pixel at window coordinates with y counted from the top.
Rgba at(int x, int y_down) { return test_pixel(x, 479 - y_down); }
bool white(Rgba p) { return p.r == 255 && p.g == 255 && p.b == 255; }
bool black(Rgba p) { return p.r == 0 && p.g == 0 && p.b == 0; }

struct LoadingScreen : ::testing::Test {
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_EQ(font_init(), 1);
  }
  static void TearDownTestSuite() { test_gl_close(); }
  void SetUp() override {
    ASSERT_EQ(arena_init(kArenaSize), 1);
    init_sequence_reset();
    glViewport(0, 0, 640, 480);
  }
  void TearDown() override { arena_release(); }
};

int calls[4];
int ok0() { return ++calls[0], 1; }
int ok1() { return ++calls[1], 1; }
int fails() { return ++calls[2], 0; }
int never() { return ++calls[3], 1; }

TEST_F(LoadingScreen, BarWidthAfterFirstAndLastRoutine) {
  // The bar is 80 pixels high (rows 200..279) and grows from the left edge.
  struct Case {
    int done;
    int last_white, first_black;
  };
  const Case cases[] = {{1, 70, 72}, {5, 354, 356}, {9, 639, -1}};
  for (const Case& c : cases) {
    draw_loading_bar(9, c.done);
    EXPECT_TRUE(white(at(0, 205))) << c.done;
    EXPECT_TRUE(white(at(c.last_white, 205))) << c.done;
    EXPECT_TRUE(white(at(c.last_white, 275))) << c.done;
    if (c.first_black >= 0) {
      EXPECT_TRUE(black(at(c.first_black, 205))) << c.done;
    }
    EXPECT_TRUE(black(at(c.last_white, 198))) << c.done;  // above the bar
    EXPECT_TRUE(black(at(c.last_white, 281))) << c.done;  // below it
  }
}

TEST_F(LoadingScreen, SloganLettersShowOnlyWhereTheBarHasGrown) {
  // The slogan's cells are rows 224..255; its letters are black.
  auto count = [](int x0, int x1, bool want_black) {
    int n = 0;
    for (int y = 224; y < 256; ++y)
      for (int x = x0; x < x1; ++x) n += want_black ? black(at(x, y)) : white(at(x, y));
    return n;
  };
  draw_loading_bar(9, 1);
  EXPECT_GT(count(16, 70, true), 0);     // letters cut into the grown bar
  EXPECT_GT(count(16, 70, false), 0);
  EXPECT_EQ(count(73, 640, false), 0);   // beyond it, black letters on black
  draw_loading_bar(9, 9);
  EXPECT_GT(count(400, 624, true), 0);
  EXPECT_EQ(count(0, 16, true), 0);      // the line is centred: 16..623
  EXPECT_EQ(count(624, 640, true), 0);
}

TEST_F(LoadingScreen, NameAboveAndAddressBelowInWhite) {
  draw_loading_bar(9, 1);
  auto lit_rows = [](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 640; x += 2) n += white(at(x, y));
    return n;
  };
  EXPECT_GT(lit_rows(48, 80), 0);    // the event's name and year, 11 cells centred at y 64
  EXPECT_GT(lit_rows(400, 432), 0);  // the web address, centred at y 416
  EXPECT_EQ(lit_rows(0, 48), 0);
  EXPECT_EQ(lit_rows(100, 200), 0);
  EXPECT_EQ(lit_rows(432, 480), 0);
}

TEST_F(LoadingScreen, InitStepRunsOneRoutineAndStopsAtAFailure) {
  const InitRoutine list[] = {ok0, ok1, fails, never, nullptr};
  for (int& c : calls) c = 0;
  const InitTable* table = build_init_table_from(list);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count, 4);
  EXPECT_EQ(init_step(table), 1);
  EXPECT_EQ(init_step(table), 2);
  EXPECT_EQ(init_step(table), -1);
  EXPECT_EQ(init_routines_done(), 2);  // the failed routine does not count
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[2], 1);
  EXPECT_EQ(calls[3], 0);
  // The loading bar of the last success is what the frame holds.
  EXPECT_TRUE(white(at(300, 205)));
  EXPECT_TRUE(black(at(330, 205)));
}

TEST_F(LoadingScreen, EmptyListGivesAnEmptyTable) {
  const InitRoutine list[] = {nullptr};
  const InitTable* table = build_init_table_from(list);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count, 0);
}

}  // namespace
