// The show's one window and its OpenGL context, on SDL2.
//
// These are the raw steps; the window logic in runtime/window.cpp puts them
// in order, words the failures and keeps the display-mode state. Every
// function that can fail returns false and leaves SDL's reason in
// video_error().
#pragma once

// A display mode as the window logic compares it.
struct DisplayMode {
  int bits;       // bits per pixel (4-byte pixels count as 32)
  int width;      // pixels
  int height;     // pixels
  int flags;      // display flags; always 0 here
  int frequency;  // refresh rate in Hz, 0 when unknown or not part of a request
};

// SDL's video subsystem; false when there is no display to talk to. An
// offline run (one that never shows its window) draws with SDL's offscreen
// driver when there is no display.
bool video_init(bool offline = false);
void video_quit();

// Hidden windows are for the tests and the offline modes; the show's window
// is created hidden and shown by its first form.
bool video_create_window(const char* title, int width, int height, int colour_bits);
bool video_create_context();  // double-buffered RGBA8, depth >= 16, no stencil
bool video_make_current();
void video_release_current();
void video_delete_context();
void video_destroy_window();
bool video_window_exists();

// The display's current mode (of the display the window is on).
bool video_current_mode(DisplayMode* mode);

// Switches the window to the exclusive fullscreen mode `request` (its width,
// height and depth); null returns to the desktop mode. False when refused.
bool video_change_mode(const DisplayMode* request);

// Every mode the window's display offers, up to `max` of them; the count.
int video_display_modes(DisplayMode* modes, int max);
// False where the windowing system lets no program change the display mode
// (Wayland, the offscreen and dummy drivers).
bool video_can_change_mode();
// The display's whole area, and its area without panels and docks, in
// screen coordinates.
bool video_display_bounds(int* x, int* y, int* width, int* height);
bool video_usable_bounds(int* x, int* y, int* width, int* height);

// Covers the whole display at its current mode (SDL's desktop full screen);
// `on` false returns the window to its windowed size. False when refused.
bool video_fullscreen_desktop(bool on);

// Window forms.
void video_set_resizable(bool resizable);
void video_set_bordered(bool bordered);
// The window's icon (_NET_WM_ICON on X): size x size RGBA pixels, rows top
// first, copied.
void video_set_icon(const unsigned char* rgba, int size);
void video_set_topmost(bool topmost);
void video_move(int x, int y, int width, int height);
void video_show();

void video_swap();
void video_set_swap_interval(int interval);  // 1 = wait for vertical sync where allowed
bool video_drawable_size(int* width, int* height);

// Refresh rate of the window's display in Hz, 0 when unknown.
int video_refresh_rate();

const char* video_error();
