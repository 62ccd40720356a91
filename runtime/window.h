// The show's window: its OpenGL context, windowed and fullscreen forms with
// the display-mode change and its restoration, swapping, the refresh rate,
// the message pump with its key handling, and the two message boxes.
#pragma once

#include "platform/events.h"

// Brings up the windowing system (SDL's video). Its result is not acted upon:
// without a display, window creation fails and says why. `offline` runs never
// show their window and draw off screen when there is no display.
int register_window_class(bool offline = false);
void unregister_window_class();

// Creates the window with a double-buffered RGBA context (8 bits a channel,
// 16-bit depth), windowed and shown. On failure the failing step's message
// and SDL's reason go to stderr, everything made so far is released, and 0
// is returned. `caption` is the window's title; `hidden` keeps the window
// unshown (offline modes and tests).
int create_gl_window(const char* caption, int width, int height, int colour_bits, bool hidden = false);

// The window's icon: size x size RGBA pixels, rows top first.
void set_window_icon(const unsigned char* rgba, int size);

// Restores the display mode, then releases the context and the window.
void destroy_gl_window();

// Fullscreen form when `on` is nonzero and the window is windowed; windowed
// form when 0 and fullscreen. With the off-screen frame (runtime/present.h)
// the window opens at the largest whole multiple of 640 x 480 that fits the
// desktop and can be resized; full screen switches the display to
// 640 x 480 only on a 4:3 desktop that offers the mode, and covers the
// desktop at its own mode otherwise; the picture is always scaled whole at
// 4:3 with black bars. Drawn directly: a 640 x 480 window, and full screen
// as a 640 x 480 mode switch with a borderless, topmost window.
void set_fullscreen(int on);
int is_fullscreen();

// Switches the display to width x height x bits unless it is already in that
// mode. 1 on success (or no change needed), 0 when refused.
int set_display_mode(int width, int height, int bits);
// Back to the desktop mode; 1 at once when it is already active.
int restore_display_mode();

// Presents the drawn frame (scaled into the window when it is off screen).
void swap_buffers();
// Whether a swap waits for the display's vertical sync, where the driver
// lets the program choose: on from create_gl_window for the show's frames;
// the loading bar's swaps need not wait.
void set_swap_sync(bool on);
// Draws into the 640 x 480 frame: called where a frame or loading bar begins.
void select_frame();

// Before the window is made. False keeps today's direct drawing into a
// 640 x 480 window (tests); true (the default) uses the off-screen frame
// where the driver has it.
void set_offscreen_frame_allowed(bool allowed);
// --mode-switch: full screen switches the display to 640 x 480 whatever the
// desktop's shape, wherever the display offers the mode.
void set_mode_switch_forced(bool forced);

// Frames per second of the display; 60 for an unknown rate or any rate up
// to 50.
int refresh_rate();

// Handles every waiting message without waiting. A quit message requests the
// show's end and leaves later messages queued.
void pump_messages();

// What one message does (exposed for the tests): drawn directly, the
// viewport follows the client size (the off-screen frame keeps its own); a
// close request posts a quit; Escape pressed or released (not an
// auto-repeat) requests the end of the show.
void window_procedure(const WindowMessage& message);

// The key table, sorted once at start-up, and its lookup: the key code of a
// virtual key, or -1 when it has none.
void sort_key_table();
int translate_key(int virtual_key);

// The yes/no question: 1 for Yes, 0 for No. When no box can be shown at all
// (no display, no font for it, ...) one line with SDL's reason goes to
// stderr and the answer is No, so a machine without a box does not loop on
// a question nobody can see. `caption` titles the box.
int ask_yes_no(const char* text, const char* caption);
// A box with one OK button; the text also goes to stderr, so a run nobody
// watches still says why. `caption` titles the box; `details` (may be null),
// shown in the box below the text, is what the terminal was told already.
void show_error_box(const char* text, const char* caption, const char* details = nullptr);
// Scripted runs: boxes are never shown, their text goes to stderr only.
void set_error_boxes_enabled(bool enabled);
