// A real OpenGL context for tests that draw and read pixels back.
//
// Opens a hidden window of the given size with a double-buffered RGBA8
// compatibility context and a 16-bit depth buffer, like the show's own. On a
// machine with an X display (Xvfb in CI) it uses that; without one it falls
// back to SDL's offscreen driver, which Mesa serves with llvmpipe.
#pragma once
#include <cstdint>
#include <vector>

struct SDL_Window;

// True when a context is current (opening it again is harmless).
bool test_gl_open(int width = 640, int height = 480);
void test_gl_close();
SDL_Window* test_gl_window();

// RGBA bytes of a rectangle of the back buffer, in OpenGL's row order
// (row 0 at the bottom).
std::vector<uint8_t> test_read_pixels(int x, int y, int width, int height);

// One pixel at window coordinates with y counted from the bottom.
struct Rgba {
  uint8_t r, g, b, a;
};
Rgba test_pixel(int x, int y);
