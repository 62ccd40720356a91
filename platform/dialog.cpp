#include "platform/dialog.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>

namespace {

// A box that cannot be shown sets SDL's error text; the reason an earlier
// step failed (no display, for the window made next) is kept instead.
struct KeepSdlError {
  std::string saved = SDL_GetError();
  ~KeepSdlError() { SDL_SetError("%s", saved.c_str()); }
};

char failure[256];

// Notes SDL's reason for a box that was not shown, before it is put back.
bool shown(int status) {
  std::snprintf(failure, sizeof failure, "%s", status == 0 ? "" : SDL_GetError());
  return status == 0;
}

}  // namespace

const char* dialog_failure() { return failure; }

int dialog_yes_no(const char* text, const char* caption) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = nullptr;
  box.title = caption;
  box.message = text;
  box.numbuttons = 2;
  box.buttons = buttons;
  int answer = -1;
  KeepSdlError keep;
  if (!shown(SDL_ShowMessageBox(&box, &answer))) return -2;
  return answer == 0 || answer == 1 ? answer : -1;
}

bool dialog_error(const char* text, const char* caption) {
  KeepSdlError keep;
  return shown(SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr));
}
