// Window messages, as the window logic handles them.
//
// SDL's events are turned into a handful of messages. Keys carry the
// virtual-key numbers of the show's key table (letters 65..90, digits 48..57,
// Escape 27, F1 112, ...), so the table and its lookup stay platform-free.
#pragma once

enum class MessageKind {
  quit,      // the application is asked to end (after a close request)
  close,     // the user asked to close the window
  size,      // the client area changed: width, height in pixels
  key_down,  // a key went down; repeat set for auto-repeats
  key_up,    // a key went up
  other,     // anything else (mouse movement, focus, ...): ignored
};

struct WindowMessage {
  MessageKind kind;
  int width, height;  // size
  int virtual_key;    // key_down, key_up: 0 for keys without a number
  bool repeat;        // key_down only
};

// Takes the next waiting message without waiting; false when none waits.
bool events_poll(WindowMessage* message);

// Queues a quit message behind what is waiting (the close request's answer).
void events_post_quit();

// The virtual-key number of an SDL key code, 0 when it has none.
int events_virtual_key(int sdl_keycode);
