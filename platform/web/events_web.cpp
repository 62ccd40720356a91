#include "platform/events.h"

#include "platform/web/events_web.h"

namespace {

constexpr int kQueueLength = 64;

struct Queue {
  WindowMessage messages[kQueueLength];
  int first = 0, count = 0;
};

Queue queue;

}  // namespace

// The page hands over a key's DOM keyCode, which already is the virtual-key
// number of the show's key table (letters 65..90, digits 48..57, Escape 27,
// F1 112, ...).
int events_virtual_key(int key) { return key > 0 && key < 256 ? key : 0; }

bool events_web_push(const WindowMessage& message) {
  if (queue.count == kQueueLength) return false;
  queue.messages[(queue.first + queue.count) % kQueueLength] = message;
  queue.count += 1;
  return true;
}

bool events_poll(WindowMessage* message) {
  if (queue.count == 0) return false;
  *message = queue.messages[queue.first];
  queue.first = (queue.first + 1) % kQueueLength;
  queue.count -= 1;
  return true;
}

void events_post_quit() { events_web_push(WindowMessage{MessageKind::quit, 0, 0, 0, false}); }
