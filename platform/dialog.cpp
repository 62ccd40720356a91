#include "platform/dialog.h"

#include <SDL2/SDL.h>

#include <string>

namespace {

// A box that cannot be shown sets SDL's error text; the reason an earlier
// step failed (no display, for the window made next) is kept instead.
struct KeepSdlError {
  std::string saved = SDL_GetError();
  ~KeepSdlError() { SDL_SetError("%s", saved.c_str()); }
};

}  // namespace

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
  if (SDL_ShowMessageBox(&box, &answer) != 0) return -2;
  return answer == 0 || answer == 1 ? answer : -1;
}

bool dialog_error(const char* text, const char* caption) {
  KeepSdlError keep;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
}
