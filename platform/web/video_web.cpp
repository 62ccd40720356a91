// The show's one window on a web page: the page's canvas (#canvas) and a
// WebGL 2 context on it, through emscripten's html5 API. The canvas is the
// window; its drawing buffer is sized here, its place on the page is the
// page's. What a browser has no notion of (display modes, window forms,
// icons) answers as a display that offers nothing.
#include "platform/video.h"

#include <emscripten/html5.h>

#include <cstdio>

#include "platform/gles/ffgl.h"

namespace {

constexpr const char* kCanvas = "#canvas";

struct VideoState {
  bool initialised = false;
  bool window = false;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  char error[160] = "";
};

VideoState video;

}  // namespace

bool video_init(bool) {
  video.initialised = true;
  return true;
}

void video_quit() { video.initialised = false; }

bool video_create_window(const char*, int width, int height, int) {
  if (emscripten_set_canvas_element_size(kCanvas, width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
    std::snprintf(video.error, sizeof video.error, "the page has no canvas %s", kCanvas);
    return false;
  }
  video.window = true;
  return true;
}

bool video_create_context() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // An alpha channel as the native window has: the show's frame takes the
  // window's formats, and its screen passes copy RGBA out of it.
  attributes.alpha = true;
  attributes.depth = true;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.premultipliedAlpha = false;
  attributes.preserveDrawingBuffer = false;
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  video.context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (video.context <= 0) {
    std::snprintf(video.error, sizeof video.error, "this browser offers no WebGL 2");
    video.context = 0;
    return false;
  }
  return true;
}

bool video_make_current() {
  return video.context && emscripten_webgl_make_context_current(video.context) == EMSCRIPTEN_RESULT_SUCCESS;
}

void video_release_current() { emscripten_webgl_make_context_current(0); }

void video_delete_context() {
  ffgl_context_lost();
  if (video.context) emscripten_webgl_destroy_context(video.context);
  video.context = 0;
}

void video_destroy_window() { video.window = false; }
bool video_window_exists() { return video.window; }

bool video_current_mode(DisplayMode* mode) {
  int width = 0, height = 0;
  emscripten_get_screen_size(&width, &height);
  *mode = DisplayMode{32, width, height, 0, 0};
  return width > 0 && height > 0;
}

bool video_change_mode(const DisplayMode*) { return false; }
int video_display_modes(DisplayMode*, int) { return 0; }
bool video_can_change_mode() { return false; }

bool video_display_bounds(int* x, int* y, int* width, int* height) {
  *x = *y = 0;
  emscripten_get_screen_size(width, height);
  return *width > 0 && *height > 0;
}

bool video_usable_bounds(int* x, int* y, int* width, int* height) { return video_display_bounds(x, y, width, height); }

bool video_fullscreen_desktop(bool) { return false; }
void video_set_resizable(bool) {}
void video_set_bordered(bool) {}
void video_set_icon(const unsigned char*, int) {}
void video_set_topmost(bool) {}
void video_move(int, int, int, int) {}
void video_show() {}

// The browser shows the canvas when the frame callback returns; what is
// batched is drawn now. The page composites the canvas by its alpha, which
// is whatever the show's passes left there: it is made opaque first, with
// the state it needs put back as it was.
void video_swap() {
  ffgl_flush();
  GLint framebuffer = 0;
  GLboolean mask[4];
  GLfloat clear[4];
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}
void video_set_swap_interval(int) {}

bool video_drawable_size(int* width, int* height) {
  return emscripten_get_canvas_element_size(kCanvas, width, height) == EMSCRIPTEN_RESULT_SUCCESS;
}

int video_refresh_rate() { return 60; }

const char* video_error() { return video.error; }
