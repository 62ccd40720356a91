#include "runtime/window.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "data/key_table.h"
#include "platform/dialog.h"
#include "platform/host_clock.h"
#include "platform/signals.h"
#include "platform/video.h"
#include "runtime/display_rules.h"
#include "runtime/present.h"
#include "runtime/quit.h"
#include "runtime/report.h"

namespace {

struct WindowState {
  bool exists = false;
  int width = 0, height = 0, colour_bits = 0;
  int fullscreen = 0;
  // The display's mode as last read or set. After a successful change it is
  // a copy of the request (frequency 0); it is not updated on restore.
  DisplayMode current_mode{};
  int desktop_mode_active = 1;
  bool desktop_fullscreen = false;  // full screen as SDL's desktop form
  bool error_boxes = true;
  bool allow_offscreen = true;      // draw into the 640 x 480 frame and scale it
  bool force_mode_switch = false;   // --mode-switch
  bool window_system = false;       // a display to show windows and boxes on
};

WindowState window;

std::array<KeyPair, kKeyPairCount> key_table = kKeyPairs;

int compare_keys(const void* a, const void* b) {
  return static_cast<const KeyPair*>(a)->virtual_key - static_cast<const KeyPair*>(b)->virtual_key;
}

// The step's fixed line, then the reason in the program's own form.
void report(const char* message) {
  std::fputs(message, stderr);
  report_failure(nullptr, "%s", video_error());
}

// The old forms, for a driver without framebuffer objects: the client area
// is the 640 x 480 picture itself. SDL sizes the client area directly, so
// there is no outer rectangle to compute.
void apply_direct_windowed_form(int w, int h) {
  restore_display_mode();
  video_set_topmost(false);
  video_set_bordered(true);
  video_move(0, 0, w, h);
  video_show();
}

// Before a mode switch the window goes borderless to the display's corner at
// the mode's size. Once it is full screen SDL keeps a move for the windowed
// form, and on an X server without a window manager nothing else places the
// window: it would stay where it was, cut off by the smaller screen.
void place_for_mode_switch(int w, int h) {
  int x = 0, y = 0, display_w, display_h;
  video_display_bounds(&x, &y, &display_w, &display_h);
  video_set_bordered(false);
  video_move(x, y, w, h);
}

void apply_direct_fullscreen_form(int w, int h) {
  // When the mode cannot be set the window still takes its borderless,
  // topmost form over the unchanged desktop.
  place_for_mode_switch(w, h);
  video_set_topmost(true);
  video_show();
  set_display_mode(w, h, 32);
}

// The scaled forms. Windowed: the largest whole multiple of the picture that
// fits the desktop comfortably, centred, and resizable.
void apply_scaled_windowed_form() {
  if (window.desktop_fullscreen) video_fullscreen_desktop(false);
  window.desktop_fullscreen = false;
  restore_display_mode();
  int x = 0, y = 0, w = kPictureWidth, h = kPictureHeight;
  if (video_usable_bounds(&x, &y, &w, &h)) {
    const int n = window_multiple(w, h);
    x += (w - n * kPictureWidth) / 2;
    y += (h - n * kPictureHeight) / 2;
    w = n * kPictureWidth;
    h = n * kPictureHeight;
  }
  video_set_topmost(false);
  video_set_bordered(true);
  video_set_resizable(true);
  video_move(x, y, w, h);
  video_show();
}

// Full screen: the display switches to 640 x 480 only where that cannot
// distort the picture; everywhere else (and when the switch is refused, or
// the desktop is already 640 x 480) the window covers the desktop at its
// own mode and the picture is scaled with bars.
void apply_scaled_fullscreen_form() {
  DisplayMode modes[256];
  const int count = video_display_modes(modes, 256);
  const FullscreenForm form =
      fullscreen_form(window.current_mode, modes, count, video_can_change_mode(), window.force_mode_switch);
  if (form == FullscreenForm::mode_switch) place_for_mode_switch(kPictureWidth, kPictureHeight);
  video_show();
  if (form == FullscreenForm::mode_switch && set_display_mode(kPictureWidth, kPictureHeight, 32) &&
      !window.desktop_mode_active)
    return;
  // Full screen on X is the window manager's work; on an X server without
  // one the window would keep its size while SDL reports the display's. A
  // borderless window over the whole display first covers it either way.
  int x, y, w, h;
  if (video_display_bounds(&x, &y, &w, &h)) {
    video_set_bordered(false);
    video_move(x, y, w, h);
  }
  if (video_fullscreen_desktop(true))
    window.desktop_fullscreen = true;
  else
    std::fprintf(stderr, "invite: cannot cover the screen (%s); playing in a window\n", video_error());
}

// After a scaled form: one swap shows the frame (black before the first one
// is drawn) at the new size, and lets the driver size the window's buffers
// to it before the first frame of the show is presented.
void apply_windowed_form(int w, int h) {
  if (!frame_is_offscreen()) return apply_direct_windowed_form(w, h);
  apply_scaled_windowed_form();
  swap_buffers();
}

void apply_fullscreen_form(int w, int h) {
  if (!frame_is_offscreen()) return apply_direct_fullscreen_form(w, h);
  apply_scaled_fullscreen_form();
  swap_buffers();
}

}  // namespace

int register_window_class(bool offline) {
  // The reason for a failure stays in SDL's error text for window creation.
  window.window_system = video_init(offline);
  return window.window_system ? 1 : 0;
}

void unregister_window_class() { video_quit(); }

int create_gl_window(const char* caption, int width, int height, int colour_bits, bool hidden) {
  if (!video_create_window(caption, width, height, colour_bits)) {
    report("CreateWindow() failed.\n");
    return 0;
  }
  if (!video_create_context()) {
    report("wglCreateContext() failed.\n");
    video_destroy_window();
    return 0;
  }
  if (!video_make_current()) {
    report("wglMakeCurrent() failed.\n");
    video_delete_context();
    video_destroy_window();
    return 0;
  }
  window.desktop_mode_active = 1;
  if (!video_current_mode(&window.current_mode)) {
    report("EnumDisplaySettings() failed.\n");
    video_release_current();
    video_delete_context();
    video_destroy_window();
    return 0;
  }
  frame_init(window.allow_offscreen);
  window.exists = true;
  window.width = width;
  window.height = height;
  window.colour_bits = colour_bits;
  window.fullscreen = 0;
  window.desktop_fullscreen = false;
  // The swap that shows the new window shows black: it need not wait for the
  // display's refresh. Later swaps do.
  video_set_swap_interval(0);
  if (!hidden) apply_windowed_form(width, height);
  video_set_swap_interval(1);
  glViewport(0, 0, width, height);
  return 1;
}

void set_window_icon(const unsigned char* rgba, int size) {
  if (window.exists) video_set_icon(rgba, size);
}

void destroy_gl_window() {
  if (!window.exists) return;
  restore_display_mode();
  frame_release();
  video_release_current();
  video_delete_context();
  video_destroy_window();
  window.exists = false;
  window.fullscreen = 0;
  window.desktop_fullscreen = false;
}

void set_fullscreen(int on) {
  if (on && !window.fullscreen) {
    apply_fullscreen_form(window.width, window.height);
    window.fullscreen = 1;
  } else if (!on && window.fullscreen) {
    apply_windowed_form(window.width, window.height);
    window.fullscreen = 0;
  }
}

int is_fullscreen() { return window.fullscreen; }

int set_display_mode(int width, int height, int bits) {
  DisplayMode request{bits, width, height, 0, 0};
  const DisplayMode& current = window.current_mode;
  // A mode read from the system carries a real refresh rate, so it matches
  // whenever size, depth and flags agree; a stored request (frequency 0)
  // never matches, so the change is made again. Kept as the mode logic has
  // always compared them.
  if (current.bits == request.bits && current.width == request.width && current.height == request.height &&
      current.flags == request.flags && current.frequency != request.frequency)
    return 1;
  // The notice is written only for a change that really happens.
  if (!video_change_mode(&request)) return 0;
  std::fputs("*** calling ChangeDisplaySettings!\n", stderr);
  host_sleep_ms(500);  // let the display settle
  window.current_mode = request;
  window.desktop_mode_active = 0;
  return 1;
}

int restore_display_mode() {
  if (window.desktop_mode_active == 1) return 1;
  if (!video_change_mode(nullptr)) return 0;
  std::fputs("*** calling ChangeDisplaySettings to restore!\n", stderr);
  host_sleep_ms(500);
  window.desktop_mode_active = 1;
  return 1;
}

void swap_buffers() {
  int w = 0, h = 0;
  if (frame_is_offscreen() && video_drawable_size(&w, &h)) frame_present(w, h);
  video_swap();
}

void set_swap_sync(bool on) {
  if (window.exists) video_set_swap_interval(on ? 1 : 0);
}

void select_frame() { frame_select(); }

void set_offscreen_frame_allowed(bool allowed) { window.allow_offscreen = allowed; }

void set_mode_switch_forced(bool forced) { window.force_mode_switch = forced; }

int refresh_rate() {
  int rate = video_refresh_rate();
  return rate > 50 ? rate : 60;
}

void window_procedure(const WindowMessage& message) {
  switch (message.kind) {
    case MessageKind::size:
      // Drawn directly, the viewport follows the client size; the
      // off-screen frame keeps its size and the next present re-scales.
      if (!frame_is_offscreen()) glViewport(0, 0, message.width, message.height);
      break;
    case MessageKind::close:
      // The window stays until the run destroys it.
      events_post_quit();
      break;
    case MessageKind::key_down:
      if (message.repeat) break;
      [[fallthrough]];
    case MessageKind::key_up:
      // A press and a release are alike: a lone Escape release also quits.
      if (translate_key(message.virtual_key) == kQuitKeyCode) request_quit();
      break;
    case MessageKind::quit:
    case MessageKind::other:
      break;
  }
}

void pump_messages() {
  WindowMessage message;
  while (events_poll(&message)) {
    if (message.kind == MessageKind::quit) {
      request_quit();
      return;
    }
    window_procedure(message);
  }
}

void sort_key_table() { std::qsort(key_table.data(), key_table.size(), sizeof(KeyPair), compare_keys); }

int translate_key(int virtual_key) {
  KeyPair key{virtual_key, 0};
  auto* found = static_cast<const KeyPair*>(
      std::bsearch(&key, key_table.data(), key_table.size(), sizeof(KeyPair), compare_keys));
  return found ? found->key_code : -1;
}

int ask_yes_no(const char* text, const char* caption) {
  // Asked again until it is answered, as a box closed without a choice is
  // not an answer; a quit request meanwhile ends the asking, and the run
  // ends at its first check. The box itself waits for the user inside the
  // window system, where the run cannot look at its quit request: a signal
  // then ends the process at once (nothing is made yet that needs undoing).
  // Without a display no box can be asked; the window, made next, fails
  // and says why in its own lines.
  if (!window.window_system) return 0;
  int answer;
  for (;;) {
    if (quit_requested()) return 0;
    signals_end_at_once(true);
    answer = dialog_yes_no(text, caption);
    signals_end_at_once(false);
    if (answer != -1) break;
    pump_messages();
    if (quit_requested()) return 0;
    host_sleep_ms(1);
  }
  if (answer == -2) std::fprintf(stderr, "invite: cannot show the question (%s); playing in a window\n", dialog_failure());
  return answer == 1 ? 1 : 0;
}

void show_error_box(const char* text, const char* caption, const char* details) {
  std::fputs(text, stderr);
  if (!window.error_boxes) return;
  char box[512];
  std::snprintf(box, sizeof box, "%s%s%s", text, details && *details ? "\n" : "", details ? details : "");
  dialog_error(box, caption);
}

void set_error_boxes_enabled(bool enabled) { window.error_boxes = enabled; }
