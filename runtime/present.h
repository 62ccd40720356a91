// The show's 640 x 480 frame and its presentation in a window of any size.
//
// Every pass draws into one 640 x 480 frame: an off-screen framebuffer
// object (ARB_framebuffer_object, or EXT_framebuffer_object with
// EXT_framebuffer_blit) with the same colour and depth precision as the
// window's own buffers, so every pass draws the very same pixels as it would
// in a 640 x 480 window. Presenting blits that frame into the window's back
// buffer, scaled to the largest centred 4:3 rectangle with black bars on the
// sides it leaves. Without the extensions the show draws straight into the
// window's back buffer as before, and the window keeps 640 x 480.
//
// The filter: nearest-pixel in whole multiples, linear in between (see
// present_plan in runtime/display_rules.h for why).
#pragma once

#include "runtime/display_rules.h"

// After the context is made current. Makes the off-screen frame when
// `allow_offscreen` and the driver offers the extensions; false means the
// show draws directly into the window (and nothing was made).
bool frame_init(bool allow_offscreen = true);
// Before the context goes.
void frame_release();
bool frame_is_offscreen();

// Draws into the frame from here on (the loop calls it at the start of
// every frame): the off-screen frame, or the window's back buffer.
void frame_select();
// Reads back from the frame: glReadPixels then sees the 640 x 480 picture.
void frame_select_read();

// Puts the frame, scaled, into the window's back buffer of the given size
// with black bars, ready to swap; then selects the frame again. Nothing
// happens when the show draws directly.
void frame_present(int drawable_width, int drawable_height);
