/*
 * Turns the browser's key events into queued window messages and positions the canvas through its
 * CSS style. Placement works in device pixels: the viewport is measured first, the rectangle is
 * flipped to a top-left origin, and the style is touched only when the result differs from the
 * last one applied.
 */
#include "platform/web/page_web.h"

#include <emscripten/html5.h>

#include "platform/web/events_web.h"

namespace {

// The DOM keyCode is the key table's virtual-key number already (letters,
// digits, Escape 27, F1 112, ...). The page keeps its keys: a browser's own
// shortcuts (reload, full screen, ...) still work.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void*) {
  const int key = static_cast<int>(event->keyCode);
  if (key <= 0 || key >= 256) return EM_FALSE;
  WindowMessage message{type == EMSCRIPTEN_EVENT_KEYDOWN ? MessageKind::key_down : MessageKind::key_up, 0, 0,
                        key, event->repeat != 0};
  // A full queue drops the key, since the result is not looked at.
  events_web_push(message);
  return EM_FALSE;
}

// CSS lengths are device pixels divided by the pixel ratio: a width of 1280 at ratio 2 becomes
// 640px.
EM_JS(void, js_place_canvas, (int left, int top, int width, int height, int linear), {
  const ratio = window.devicePixelRatio || 1;
  const style = Module.canvas.style;
  style.position = "absolute";
  style.margin = "0";
  style.left = (left / ratio) + "px";
  style.top = (top / ratio) + "px";
  style.width = (width / ratio) + "px";
  style.height = (height / ratio) + "px";
  style.imageRendering = linear ? "auto" : "pixelated";
});

// The negative size matches no real rectangle, so the first placement is always applied.
struct Placed {
  int left = -1, top = -1, width = -1, height = -1;
  bool linear = false;
};

Placed placed;

}  // namespace

void page_listen_to_keys() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
}

bool page_viewport(int* width, int* height) {
  double css_width = 0, css_height = 0;
  if (emscripten_get_element_css_size("body", &css_width, &css_height) != EMSCRIPTEN_RESULT_SUCCESS) return false;
  const double ratio = emscripten_get_device_pixel_ratio();
  *width = static_cast<int>(css_width * ratio + 0.5);
  *height = static_cast<int>(css_height * ratio + 0.5);
  return *width > 0 && *height > 0;
}

void page_place_canvas(int x, int y, int width, int height, bool linear) {
  int viewport_width = 0, viewport_height = 0;
  if (!page_viewport(&viewport_width, &viewport_height)) return;
  // CSS measures top downwards: in a viewport 1000 high, y 100 with height 600 gives top 300.
  const Placed now{x, viewport_height - y - height, width, height, linear};
  if (now.left == placed.left && now.top == placed.top && now.width == placed.width && now.height == placed.height &&
      now.linear == placed.linear)
    return;
  placed = now;
  js_place_canvas(now.left, now.top, now.width, now.height, now.linear ? 1 : 0);
}
