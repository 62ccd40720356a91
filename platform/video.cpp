/*
 * Drives one SDL window and its OpenGL context, both held in a single static state that every step
 * reads. The order is video_init, video_create_window, video_create_context, video_make_current,
 * and then drawing with video_swap; teardown runs the other way and ends with video_quit. A step
 * whose window or context is missing returns false or does nothing. Queries about the display
 * follow the window to the display it is on, and use the first display while there is no window.
 */
#include "platform/video.h"

#include <SDL2/SDL.h>

#if INVITE_GL_LAYER
#include "platform/gles/ffgl.h"
#endif

namespace {

struct VideoState {
  bool initialised = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

VideoState video;

int display_index() {
  // Display 0 stands in both when there is no window and when SDL cannot tell where the window is,
  // which it reports as a negative index.
  int index = video.window ? SDL_GetWindowDisplayIndex(video.window) : 0;
  return index < 0 ? 0 : index;
}

}  // namespace

bool video_init(bool offline) {
  // A repeated call adds no second SDL_InitSubSystem. SDL counts these, and video_quit undoes just
  // one.
  if (video.initialised) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* x_display = SDL_getenv("DISPLAY");
  const char* wayland_display = SDL_getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset.
  bool no_display = (!x_display || !*x_display) && (!wayland_display || !*wayland_display);
  // Has to precede SDL_InitSubSystem, which picks the driver. A driver the user named is left
  // alone.
  if (offline && no_display && (!asked || !*asked)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // An offline run is content with a driver that draws nowhere, so it skips the check below.
  if (offline) {
    video.initialised = true;
    return true;
  }
  // SDL falls back to drivers that draw nowhere when it finds no display.
  // Those are used only when asked for by name (SDL_VIDEODRIVER), so that a
  // show started without a display says so instead of playing unseen.
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((!asked || !*asked) && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    // Undoes the successful start, since initialised stays false and video_quit would do nothing.
    // The message is set afterwards so that it is the last error SDL holds.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetError("no display found (DISPLAY is not set; SDL_VIDEODRIVER=offscreen draws without one)");
    return false;
  }
  video.initialised = true;
  return true;
}

// Leaves the window and context pointers as they are, so those two are to be removed first.
void video_quit() {
  if (!video.initialised) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video.initialised = false;
}

bool video_create_window(const char* title, int width, int height, int colour_bits) {
  if (!video.initialised) {
    // No video subsystem means no display: SDL_GetError still holds why
    // initialisation failed.
    return false;
  }
  // 24 and 32 bits ask for 8 bits per channel, 16 bits for 5; alpha is requested from 32 bits up.
  // SDL treats these sizes as minimums, so the format obtained may be deeper.
  int channel = colour_bits >= 24 ? 8 : 5;
  // Clears what an earlier window asked for. The attributes must be complete before
  // SDL_CreateWindow, because the window's pixel format is chosen there.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, colour_bits >= 32 ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#if INVITE_GL_LAYER
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
#endif
  // Hidden until video_show, so its form and place can be set unseen.
  video.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  return video.window != nullptr;
}

bool video_create_context() {
  if (!video.window) return false;
  video.context = SDL_GL_CreateContext(video.window);
  return video.context != nullptr;
}

bool video_make_current() { return video.window && video.context && SDL_GL_MakeCurrent(video.window, video.context) == 0; }

void video_release_current() {
  // A null context detaches the current one from the calling thread without destroying it;
  // video_make_current can attach it again.
  if (video.window) SDL_GL_MakeCurrent(video.window, nullptr);
}

void video_delete_context() {
#if INVITE_GL_LAYER
  // Runs before the context is deleted, and also when there is none.
  ffgl_context_lost();
#endif
  if (video.context) SDL_GL_DeleteContext(video.context);
  video.context = nullptr;
}

void video_destroy_window() {
  if (video.window) SDL_DestroyWindow(video.window);
  video.window = nullptr;
}

bool video_window_exists() { return video.window != nullptr; }

bool video_current_mode(DisplayMode* mode) {
  SDL_DisplayMode m;
  if (SDL_GetCurrentDisplayMode(display_index(), &m) != 0) return false;
  // Counts storage, not colour: a format with 8 bits each of red, green and blue in 4-byte pixels
  // gives 32, and a 2-byte format gives 16.
  mode->bits = static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8;
  mode->width = m.w;
  mode->height = m.h;
  mode->flags = 0;
  mode->frequency = m.refresh_rate;
  return true;
}

bool video_change_mode(const DisplayMode* request) {
  if (!video.window) {
    SDL_SetError("no window");
    return false;
  }
  if (!request) return SDL_SetWindowFullscreen(video.window, 0) == 0;
  // Only an exact size counts: a larger mode would show the picture in a
  // corner, which is not the change that was asked for.
  SDL_DisplayMode wanted{};
  // Format and refresh rate stay 0, which tells SDL that the caller has no preference.
  wanted.w = request->width;
  wanted.h = request->height;
  SDL_DisplayMode found;
  if (!SDL_GetClosestDisplayMode(display_index(), &wanted, &found)) return false;
  // SDL may answer 640x480 with 800x600, which is refused here. Depth only has to suffice: a
  // request for 16 bits accepts a 32-bit mode, but not the reverse.
  if (found.w != request->width || found.h != request->height ||
      static_cast<int>(SDL_BYTESPERPIXEL(found.format)) * 8 < request->bits) {
    SDL_SetError("the display offers no %dx%d mode at %d bits", request->width, request->height, request->bits);
    return false;
  }
  // Set before going full screen, so that the switch goes straight to this mode.
  if (SDL_SetWindowDisplayMode(video.window, &found) != 0) return false;
  return SDL_SetWindowFullscreen(video.window, SDL_WINDOW_FULLSCREEN) == 0;
}

int video_display_modes(DisplayMode* modes, int max) {
  const int index = display_index();
  int count = 0;
  for (int i = 0, n = SDL_GetNumDisplayModes(index); i < n && count < max; ++i) {
    SDL_DisplayMode m;
    // An unreadable mode is skipped without leaving a gap, which is why count runs apart from i.
    // Modes that differ only in refresh rate are kept as separate entries.
    if (SDL_GetDisplayMode(index, i, &m) != 0) continue;
    modes[count++] = {static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8, m.w, m.h, 0, m.refresh_rate};
  }
  return count;
}

bool video_can_change_mode() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && SDL_strcmp(driver, "wayland") != 0 && SDL_strcmp(driver, "offscreen") != 0 &&
         SDL_strcmp(driver, "dummy") != 0;
}

namespace {

// Shared by both bounds queries, which differ only in the SDL function passed in. The outputs are
// written only on success.
bool bounds(int (*get)(int, SDL_Rect*), int* x, int* y, int* width, int* height) {
  SDL_Rect r;
  if (get(display_index(), &r) != 0) return false;
  *x = r.x;
  *y = r.y;
  *width = r.w;
  *height = r.h;
  return true;
}

}  // namespace

bool video_display_bounds(int* x, int* y, int* width, int* height) {
  return bounds(SDL_GetDisplayBounds, x, y, width, height);
}

bool video_usable_bounds(int* x, int* y, int* width, int* height) {
  return bounds(SDL_GetDisplayUsableBounds, x, y, width, height);
}

bool video_fullscreen_desktop(bool on) {
  if (!video.window) {
    SDL_SetError("no window");
    return false;
  }
  return SDL_SetWindowFullscreen(video.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

void video_set_resizable(bool resizable) {
  if (video.window) SDL_SetWindowResizable(video.window, resizable ? SDL_TRUE : SDL_FALSE);
}

void video_set_bordered(bool bordered) {
  if (video.window) SDL_SetWindowBordered(video.window, bordered ? SDL_TRUE : SDL_FALSE);
}

void video_set_topmost(bool topmost) {
  if (video.window) SDL_SetWindowAlwaysOnTop(video.window, topmost ? SDL_TRUE : SDL_FALSE);
}

void video_move(int x, int y, int width, int height) {
  if (!video.window) return;
  SDL_SetWindowSize(video.window, width, height);
  SDL_SetWindowPosition(video.window, x, y);
}

void video_show() {
  if (video.window) SDL_ShowWindow(video.window);
}

void video_swap() {
#if INVITE_GL_LAYER
  // Comes before the swap, so that what it issues still belongs to the frame about to be shown.
  ffgl_flush();
#endif
  if (video.window) SDL_GL_SwapWindow(video.window);
}

// Applies to the current context, so one must be current. A refusal is not reported.
void video_set_swap_interval(int interval) { SDL_GL_SetSwapInterval(interval); }

// In pixels, which on a scaled display can differ from the window's size in screen coordinates.
bool video_drawable_size(int* width, int* height) {
  if (!video.window) return false;
  SDL_GL_GetDrawableSize(video.window, width, height);
  return true;
}

int video_refresh_rate() {
  SDL_DisplayMode m;
  if (SDL_GetCurrentDisplayMode(display_index(), &m) != 0) return 0;
  return m.refresh_rate;
}

const char* video_error() { return SDL_GetError(); }
