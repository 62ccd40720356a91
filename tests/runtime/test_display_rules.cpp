// Where the 640 x 480 picture goes: its rectangle in drawables of any shape,
// the scaling steps, the window's opening multiple, and the full-screen form
// chosen from a display's list of modes.
#include <gtest/gtest.h>

#include "runtime/display_rules.h"

namespace {

TEST(PictureRect, LargestCentredFourByThreeWithBars) {
  struct Case {
    int w, h;
    PictureRect expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},          // the picture itself
      {1280, 960, {0, 0, 1280, 960}},        // a whole multiple: no bars
      {1920, 1080, {240, 0, 1440, 1080}},    // 16:9 full HD: bars left and right
      {3840, 2160, {480, 0, 2880, 2160}},    // 4K
      {2560, 1080, {560, 0, 1440, 1080}},    // 21:9
      {1280, 1024, {0, 32, 1280, 960}},      // 5:4: bars top and bottom
      {640, 960, {0, 240, 640, 480}},        // a tall window
      {1001, 600, {100, 0, 800, 600}},       // odd bar split: the extra pixel on the right
      {1366, 768, {171, 0, 1024, 768}},      // a wide laptop panel
      {641, 481, {0, 0, 641, 481}},          // 481 * 4 / 3 = 641.33: rounded to the nearest pixel
      {100, 1, {49, 0, 1, 1}},               // tiny, but never empty
      {0, 480, {0, 0, 0, 0}},                // minimised: nothing to draw
      {640, -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PictureRect r = picture_rect(c.w, c.h);
    EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
  }
}

TEST(PresentPlan, NearestInWholeMultiplesLinearInBetween) {
  struct Case {
    int w, h;
    bool linear;
  };
  const Case cases[] = {
      {640, 480, false},    // one to one
      {1280, 960, false},   // 2x: each pixel a 2 x 2 block
      {1920, 1440, false},  // 3x
      {2000, 960, false},   // 2x with bars: still whole
      {1920, 1080, true},   // 2.25x
      {3840, 2160, true},   // 4.5x
      {800, 600, true},     // 1.25x
      {320, 240, true},     // shrunk
  };
  for (const Case& c : cases) EXPECT_EQ(present_plan(c.w, c.h).linear, c.linear) << c.w << "x" << c.h;
}

TEST(WindowMultiple, LargestWholeMultipleThatFitsWithRoomForDecorations) {
  struct Case {
    int usable_w, usable_h;  // the desktop without its panels
    int multiple;
  };
  const Case cases[] = {
      {1920, 1080, 2},  // full HD without panels: 1280 x 960 (+64 for a title bar fits)
      {1920, 1053, 2},  // with a 27-pixel top bar
      {1920, 1020, 1},  // with a tall dock: 960 + 64 no longer fits
      {3840, 2160, 4},  // 4K: 2560 x 1920
      {2560, 1440, 2},  // 1920 would not fit the height
      {1366, 768, 1},
      {1280, 1024, 1},  // 1280 wide needs room for the frame too
      {800, 600, 1},    // smaller than the picture with room: still 1, never 0
      {0, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(window_multiple(c.usable_w, c.usable_h), c.multiple) << c.usable_w << "x" << c.usable_h;
}

TEST(FullscreenForm, SwitchesOnlyWhereTheDesktopIsFourByThreeAndTheModeIsOffered) {
  const DisplayMode with_640[] = {{32, 1600, 1200, 0, 60}, {32, 1024, 768, 0, 60}, {32, 640, 480, 0, 60}};
  const DisplayMode without_640[] = {{32, 1600, 1200, 0, 60}, {32, 1024, 768, 0, 60}, {32, 800, 600, 0, 60}};
  const DisplayMode only_16_bit_640[] = {{32, 1024, 768, 0, 60}, {16, 640, 480, 0, 60}};
  const DisplayMode wide_with_640[] = {{32, 1920, 1080, 0, 60}, {32, 1280, 720, 0, 60}, {32, 640, 480, 0, 60}};
  const DisplayMode desk_4_3{32, 1024, 768, 0, 60}, desk_wide{32, 1920, 1080, 0, 60}, desk_5_4{32, 1280, 1024, 0, 60},
      desk_640{32, 640, 480, 0, 60};
  struct Case {
    const char* what;
    DisplayMode desktop;
    const DisplayMode* modes;
    int count;
    bool can_switch, force;
    FullscreenForm expected;
  };
  using F = FullscreenForm;
  const Case cases[] = {
      {"4:3 desktop, 640x480 offered", desk_4_3, with_640, 3, true, false, F::mode_switch},
      {"4:3 desktop, 640x480 not offered", desk_4_3, without_640, 3, true, false, F::desktop},
      {"4:3 desktop, 640x480 only at 16 bits", desk_4_3, only_16_bit_640, 2, true, false, F::desktop},
      {"4:3 desktop, empty mode list", desk_4_3, nullptr, 0, true, false, F::desktop},
      {"16:9 desktop, 640x480 offered", desk_wide, wide_with_640, 3, true, false, F::desktop},
      {"5:4 desktop, 640x480 offered", desk_5_4, with_640, 3, true, false, F::desktop},
      {"already 640x480", desk_640, with_640, 3, true, false, F::mode_switch},
      {"4:3 desktop, no mode changes (Wayland)", desk_4_3, with_640, 3, false, false, F::desktop},
      {"--mode-switch on 16:9, offered", desk_wide, wide_with_640, 3, true, true, F::mode_switch},
      {"--mode-switch on 16:9, not offered", desk_wide, without_640, 3, true, true, F::desktop},
      {"--mode-switch on Wayland", desk_wide, wide_with_640, 3, false, true, F::desktop},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fullscreen_form(c.desktop, c.modes, c.count, c.can_switch, c.force), c.expected) << c.what;
}

}  // namespace
