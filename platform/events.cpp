/*
 * Turns SDL's event queue into WindowMessage values, and SDL key codes into Windows virtual-key
 * numbers. events_poll takes one event per call and passes key events through events_virtual_key.
 * events_post_quit puts its quit into the same queue, so it comes out of events_poll behind what
 * was queued before it.
 */
#include "platform/events.h"

#include <SDL2/SDL.h>

int events_virtual_key(int key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
  // SDL's codes for F13 on do not follow F12's, though the virtual keys run on: F12 gives 112 + 11
  // = 123, F13 gives 124.
  if (key >= SDLK_F13 && key <= SDLK_F16) return 124 + (key - SDLK_F13);
  // SDL places keypad 0 after keypad 9, so it stands in the table instead.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
  struct Pair {
    int sdl, vk;
  };
  static constexpr Pair pairs[] = {
      {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},         {SDLK_RETURN, 13},     {SDLK_LSHIFT, 16},
      {SDLK_RSHIFT, 16},       {SDLK_LCTRL, 17},      {SDLK_RCTRL, 17},      {SDLK_LALT, 18},
      {SDLK_RALT, 18},         {SDLK_PAUSE, 19},      {SDLK_CAPSLOCK, 20},   {SDLK_ESCAPE, 27},
      {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},     {SDLK_PAGEDOWN, 34},   {SDLK_END, 35},
      {SDLK_HOME, 36},         {SDLK_LEFT, 37},       {SDLK_UP, 38},         {SDLK_RIGHT, 39},
      {SDLK_DOWN, 40},         {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45},    {SDLK_DELETE, 46},
      {SDLK_KP_0, 96},         {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107}, {SDLK_KP_MINUS, 109},
      {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111}, {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145},
      {SDLK_SEMICOLON, 186},   {SDLK_EQUALS, 187},    {SDLK_COMMA, 188},     {SDLK_MINUS, 189},
      {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},     {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219},
      {SDLK_BACKSLASH, 220},   {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},  {SDLK_KP_ENTER, 13},
  };
  for (const Pair& p : pairs)
    if (p.sdl == key) return p.vk;
  // No counterpart: the key event is still delivered, with virtual_key 0.
  return 0;
}

bool events_poll(WindowMessage* message) {
  // A quit posted while the queue is being emptied belongs to the same pump
  // (a close request answers with one), so SDL must not hold it back for
  // the next round.
  static const bool sentinel_off = SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  (void)sentinel_off;
  SDL_Event event;
  // An empty queue leaves `*message` as it was.
  if (!SDL_PollEvent(&event)) return false;
  *message = WindowMessage{MessageKind::other, 0, 0, 0, false};
  switch (event.type) {
    case SDL_QUIT:
      message->kind = MessageKind::quit;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        message->kind = MessageKind::close;
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // SIZE_CHANGED also comes when the program itself resizes the window, which RESIZED does
        // not.
        message->kind = MessageKind::size;
        message->width = event.window.data1;
        message->height = event.window.data2;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      message->kind = event.type == SDL_KEYDOWN ? MessageKind::key_down : MessageKind::key_up;
      message->virtual_key = events_virtual_key(event.key.keysym.sym);
      message->repeat = event.key.repeat != 0;
      break;
    // Still returns true, as `other`: false means only an empty queue, so a loop polling until
    // false does not stop early.
    default:
      break;
  }
  return true;
}

void events_post_quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}
