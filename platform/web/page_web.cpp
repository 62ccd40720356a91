#include "platform/web/page_web.h"

#include <emscripten/html5.h>

#include <cmath>

#include "platform/web/events_web.h"

namespace {

constexpr const char* kCanvas = "#canvas";

// The DOM keyCode is the key table's virtual-key number already (letters,
// digits, Escape 27, F1 112, ...). The page keeps its keys: a browser's own
// shortcuts (reload, full screen, ...) still work.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void*) {
  const int key = static_cast<int>(event->keyCode);
  if (key <= 0 || key >= 256) return EM_FALSE;
  WindowMessage message{type == EMSCRIPTEN_EVENT_KEYDOWN ? MessageKind::key_down : MessageKind::key_up, 0, 0,
                        key, event->repeat != 0};
  events_web_push(message);
  return EM_FALSE;
}

}  // namespace

void page_listen_to_keys() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_key);
}

void page_fit_canvas() {
  double css_width = 0, css_height = 0;
  if (emscripten_get_element_css_size(kCanvas, &css_width, &css_height) != EMSCRIPTEN_RESULT_SUCCESS) return;
  const double ratio = emscripten_get_device_pixel_ratio();
  const int width = static_cast<int>(std::lround(css_width * ratio));
  const int height = static_cast<int>(std::lround(css_height * ratio));
  int now_width = 0, now_height = 0;
  emscripten_get_canvas_element_size(kCanvas, &now_width, &now_height);
  if (width <= 0 || height <= 0 || (width == now_width && height == now_height)) return;
  emscripten_set_canvas_element_size(kCanvas, width, height);
  events_web_push(WindowMessage{MessageKind::size, width, height, 0, false});
}
