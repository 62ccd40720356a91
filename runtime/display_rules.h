// Where the show's 640 x 480 picture goes on today's displays: its place in
// a window or screen of any size, the window's opening size, and which form
// full screen takes. Plain computation, so the rules are testable without a
// display or a context.
#pragma once

#include "platform/video.h"

constexpr int kPictureWidth = 640, kPictureHeight = 480;

struct PictureRect {
  int x, y;           // lower-left corner in the drawable, pixels (GL's origin)
  int width, height;  // always 4:3 (to the pixel) and inside the drawable
};

// The largest 4:3 rectangle that fits a drawable of `width` x `height`,
// centred: black bars fill the two sides it leaves (left and right on a wide
// drawable, top and bottom on a tall one). A drawable of 0 pixels gives an
// empty rectangle.
PictureRect picture_rect(int width, int height);

// The whole multiple of 640 x 480 that a rectangle of width x height holds
// (0 when it holds not even one picture).
int whole_multiple(int width, int height);

// How the 640 x 480 frame reaches a drawable of the given size: the
// picture's rectangle and the filter of the one scaled blit. Whole multiples
// are blown up with nearest sampling, every frame pixel an n x n block, so
// the halftone's dots and the 8 x 8 font stay exactly as hard as drawn.
// Between whole multiples (full screen on a 16:9 panel is 2.25x) nearest
// sampling would make the pixels alternately n and n + 1 wide, an uneven
// dot grid that crawls as the halftone moves; linear sampling keeps the grid
// even and softens each edge by about one pixel.
struct PresentPlan {
  PictureRect picture;
  bool linear;  // false: nearest
};
PresentPlan present_plan(int drawable_width, int drawable_height);

// Room kept free around the window on the desktop for its title bar, frame
// and what the usable area does not already leave out.
constexpr int kDecorationWidth = 32, kDecorationHeight = 64;

// The window's opening size: the largest whole multiple of 640 x 480 whose
// client area, with room for decorations, fits the usable desktop area
// (without panels); never below 1.
int window_multiple(int usable_width, int usable_height);

enum class FullscreenForm {
  mode_switch,  // the display switches to 640 x 480 and the picture fills it
  desktop,      // the window covers the desktop at its own mode, picture scaled
};

// Which form full screen takes. A real 640 x 480 switch only where it cannot
// distort the picture: the desktop is itself 4:3 and the display offers
// 640 x 480 at 32 bits among `offered` (the display's mode list); never where
// modes cannot be switched at all (`can_switch` false, e.g. Wayland).
// `force_switch` (--mode-switch) asks for the switch on any desktop whose
// display offers the mode.
FullscreenForm fullscreen_form(const DisplayMode& desktop, const DisplayMode* offered, int offered_count,
                               bool can_switch, bool force_switch);
