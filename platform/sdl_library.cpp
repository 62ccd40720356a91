// SDL loaded when it is first needed, not when the program starts.
//
// The executable does not link SDL: the SDL functions the program calls are
// defined here, and each passes its call on to the library's own function,
// which the first call looks up with dlopen and dlsym. So --wav,
// --export-module and the other modes that never open a window or a sound
// device map neither SDL nor the window system's libraries behind it.
//
// Where the library cannot be loaded, SDL_InitSubSystem fails, and
// SDL_GetError names the library and the loader's reason, which reach the
// user through the usual failure line. The functions that only run after a
// successful SDL_InitSubSystem return 0 or null in that case.
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The versioned runtime name rather than libSDL2.so, which is usually present only where the
// development files are installed. The loader searches its normal library paths for it.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

// The one list of SDL functions the program may call; it is expanded once to declare the slots and
// once to fill them. A new function needs an entry here and a definition further down: a
// definition without an entry does not compile, because its slot is missing. Each entry is also a
// requirement, since a library that lacks a single one of these names is refused as a whole, even
// for a run that would never call it.
#define INVITE_SDL_FUNCTIONS(X)                                                                                       \
  X(SDL_CloseAudioDevice)                                                                                             \
  X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                               \
  X(SDL_CreateWindow)                                                                                                 \
  X(SDL_Delay)                                                                                                        \
  X(SDL_DestroyWindow)                                                                                                \
  X(SDL_FlushEvents)                                                                                                  \
  X(SDL_FreeSurface)                                                                                                  \
  X(SDL_GL_CreateContext)                                                                                             \
  X(SDL_GL_DeleteContext)                                                                                             \
  X(SDL_GL_GetDrawableSize)                                                                                           \
  X(SDL_GL_GetProcAddress)                                                                                            \
  X(SDL_GL_MakeCurrent)                                                                                               \
  X(SDL_GL_ResetAttributes)                                                                                           \
  X(SDL_GL_SetAttribute)                                                                                              \
  X(SDL_GL_SetSwapInterval)                                                                                           \
  X(SDL_GL_SwapWindow)                                                                                                \
  X(SDL_GetClosestDisplayMode)                                                                                        \
  X(SDL_GetCurrentDisplayMode)                                                                                        \
  X(SDL_GetCurrentVideoDriver)                                                                                        \
  X(SDL_GetDisplayBounds)                                                                                             \
  X(SDL_GetDisplayMode)                                                                                               \
  X(SDL_GetDisplayUsableBounds)                                                                                       \
  X(SDL_GetError)                                                                                                     \
  X(SDL_GetNumDisplayModes)                                                                                           \
  X(SDL_GetWindowDisplayIndex)                                                                                        \
  X(SDL_InitSubSystem)                                                                                                \
  X(SDL_OpenAudioDevice)                                                                                              \
  X(SDL_PauseAudioDevice)                                                                                             \
  X(SDL_PeepEvents)                                                                                                   \
  X(SDL_PollEvent)                                                                                                    \
  X(SDL_PumpEvents)                                                                                                   \
  X(SDL_PushEvent)                                                                                                    \
  X(SDL_QuitSubSystem)                                                                                                \
  X(SDL_SetError)                                                                                                     \
  X(SDL_SetHint)                                                                                                      \
  X(SDL_SetWindowAlwaysOnTop)                                                                                         \
  X(SDL_SetWindowBordered)                                                                                            \
  X(SDL_SetWindowDisplayMode)                                                                                         \
  X(SDL_SetWindowFullscreen)                                                                                          \
  X(SDL_SetWindowIcon)                                                                                                \
  X(SDL_SetWindowPosition)                                                                                            \
  X(SDL_SetWindowResizable)                                                                                           \
  X(SDL_SetWindowSize)                                                                                                \
  X(SDL_ShowMessageBox)                                                                                               \
  X(SDL_ShowSimpleMessageBox)                                                                                         \
  X(SDL_ShowWindow)                                                                                                   \
  X(SDL_getenv)                                                                                                       \
  X(SDL_strcmp)

// The library's functions, as dlsym found them.
struct Library {
// The slot's type comes from SDL's own prototype, so it cannot drift from the header. The leading
// :: is needed because the member carries the same name as the global function. For SDL_Delay this
// gives a member SDL_Delay of type void (*)(Uint32).
#define INVITE_SDL_SLOT(name) decltype(&::name) name;
  INVITE_SDL_FUNCTIONS(INVITE_SDL_SLOT)
#undef INVITE_SDL_SLOT
};

// Filled by load() alone. The slots are null until then, and may be only partly filled after a
// failed load, so code reaches them only after loaded() has returned non-null.
Library library;
char failure[512];  // why the library is not there; empty once it is

// Loads the library and every function once; null when any is missing.
const Library* load() {
  // RTLD_NOW makes unresolved symbols fail here, where the reason can be reported, rather than in
  // the middle of a later call. RTLD_LOCAL keeps the library's names out of the global scope,
  // where they would stand beside the functions of the same names defined below. The handle is
  // never closed, so the slots stay valid until the process ends.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror's text is copied at once, because the loader may overwrite or clear it on its next
    // use.
    std::snprintf(failure, sizeof failure, "the display and sound library could not be loaded: %s", dlerror());
    return nullptr;
  }
  // Stays true until the first missing name. Later names are still looked up, but they no longer
  // touch the message, so the failure names the first one in list order.
  bool complete = true;
// Looking up through the handle searches the library and its dependencies, not the executable. A
// search of the global scope could find the forwarding function defined below instead, which would
// then call itself without end.
#define INVITE_SDL_LOOK_UP(name)                                                             \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                  \
  if (!library.name && complete) {                                                           \
    std::snprintf(failure, sizeof failure, "%s has no %s: too old a version", kLibraryName, #name); \
    complete = false;                                                                        \
  }
  INVITE_SDL_FUNCTIONS(INVITE_SDL_LOOK_UP)
#undef INVITE_SDL_LOOK_UP
  return complete ? &library : nullptr;
}

// The static local makes load() run once, and the language makes threads that arrive during that
// first run wait for its result. A failure is remembered as well: after a null, later calls return
// null without trying the library again.
const Library* loaded() {
  static const Library* const once = load();
  return once;
}

// The library's function through its slot, or R() (0, null, nothing) when
// the library is not there.
template <typename R, typename... P, typename... A>
R call(R (*Library::*slot)(P...), A... arguments) {
  // The parameter types P come from the slot and the argument types A from the call, so the two
  // need not be identical; each argument converts as in a direct call. A slot with a variable
  // argument list does not match this pattern, which is one reason SDL_SetError is written out by
  // hand.
  const Library* l = loaded();
  // Returning R() is also valid when R is void, so one template serves functions with and without
  // a result. It suits functions whose 0 or null means failure or nothing to do; where SDL reads 0
  // as success and the caller must learn of the failure, the function below tests loaded() itself.
  if (!l) return R();
  // The member pointer selects the slot, and the function pointer stored in it is then called.
  return (l->*slot)(arguments...);
}

}  // namespace

extern "C" {

// From here on, &Library::name means the slot and the enclosing function is the global one the
// program links to. Each definition has to repeat the prototype in SDL.h exactly, with C linkage,
// or it would clash with the header's declaration.
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) { call(&Library::SDL_CloseAudioDevice, dev); }

// SDL does not copy the pixels: the surface points at the caller's memory, which must outlive it.
SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int depth, int pitch,
                                                Uint32 format) {
  return call(&Library::SDL_CreateRGBSurfaceWithFormatFrom, pixels, width, height, depth, pitch, format);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  return call(&Library::SDL_CreateWindow, title, x, y, w, h, flags);
}

// Without the library this returns at once instead of waiting.
void SDL_Delay(Uint32 ms) { call(&Library::SDL_Delay, ms); }

void SDL_DestroyWindow(SDL_Window* window) { call(&Library::SDL_DestroyWindow, window); }

void SDL_FlushEvents(Uint32 minType, Uint32 maxType) { call(&Library::SDL_FlushEvents, minType, maxType); }

void SDL_FreeSurface(SDL_Surface* surface) { call(&Library::SDL_FreeSurface, surface); }

// Null is also SDL's own answer when a context cannot be made, so callers need no separate test
// for a missing library.
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) { return call(&Library::SDL_GL_CreateContext, window); }

void SDL_GL_DeleteContext(SDL_GLContext context) { call(&Library::SDL_GL_DeleteContext, context); }

void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) { call(&Library::SDL_GL_GetDrawableSize, window, w, h); }

void* SDL_GL_GetProcAddress(const char* proc) { return call(&Library::SDL_GL_GetProcAddress, proc); }

// SDL returns 0 for success here, and so does call() without a library. video_make_current avoids
// confusing the two by asking only when it holds a window and a context, and both stay null
// without the library.
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  return call(&Library::SDL_GL_MakeCurrent, window, context);
}

void SDL_GL_ResetAttributes(void) { call(&Library::SDL_GL_ResetAttributes); }

int SDL_GL_SetAttribute(SDL_GLattr attr, int value) { return call(&Library::SDL_GL_SetAttribute, attr, value); }

int SDL_GL_SetSwapInterval(int interval) { return call(&Library::SDL_GL_SetSwapInterval, interval); }

void SDL_GL_SwapWindow(SDL_Window* window) { call(&Library::SDL_GL_SwapWindow, window); }

// Null means no suitable mode, with or without the library; otherwise the result is the caller's
// own closest pointer, filled in.
SDL_DisplayMode* SDL_GetClosestDisplayMode(int displayIndex, const SDL_DisplayMode* mode, SDL_DisplayMode* closest) {
  return call(&Library::SDL_GetClosestDisplayMode, displayIndex, mode, closest);
}

int SDL_GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
  return call(&Library::SDL_GetCurrentDisplayMode, displayIndex, mode);
}

// Null when no video driver is running, so callers test it before comparing names.
const char* SDL_GetCurrentVideoDriver(void) { return call(&Library::SDL_GetCurrentVideoDriver); }

int SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect) {
  return call(&Library::SDL_GetDisplayBounds, displayIndex, rect);
}

int SDL_GetDisplayMode(int displayIndex, int modeIndex, SDL_DisplayMode* mode) {
  return call(&Library::SDL_GetDisplayMode, displayIndex, modeIndex, mode);
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
  return call(&Library::SDL_GetDisplayUsableBounds, displayIndex, rect);
}

// Not sent through call(), whose null would lose the reason. Asking loaded() first also matters
// when this is the first SDL call of the run: it makes the load attempt that fills in the message.
const char* SDL_GetError(void) {
  const Library* l = loaded();
  return l ? l->SDL_GetError() : failure;
}

// Without the library the count is 0, so a loop over the modes does not run at all.
int SDL_GetNumDisplayModes(int displayIndex) { return call(&Library::SDL_GetNumDisplayModes, displayIndex); }

int SDL_GetWindowDisplayIndex(SDL_Window* window) { return call(&Library::SDL_GetWindowDisplayIndex, window); }

// Written out because call() would return 0, which SDL's callers take as success. The test also
// has to come before library is read, since the load happens inside it.
int SDL_InitSubSystem(Uint32 flags) { return loaded() ? library.SDL_InitSubSystem(flags) : -1; }

// SDL's device numbers start above 0 and 0 is its failure value, so the default result of call()
// already reports the failure.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes) {
  return call(&Library::SDL_OpenAudioDevice, device, iscapture, desired, obtained, allowed_changes);
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) { call(&Library::SDL_PauseAudioDevice, dev, pause_on); }

int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType) {
  return call(&Library::SDL_PeepEvents, events, numevents, action, minType, maxType);
}

// 0 means that no event is waiting, so a loop that drains the queue ends at once without the
// library.
int SDL_PollEvent(SDL_Event* event) { return call(&Library::SDL_PollEvent, event); }

void SDL_PumpEvents(void) { call(&Library::SDL_PumpEvents); }

// SDL returns 1 for an event it queued and 0 for one a filter dropped, so 0 does not pass for
// success here.
int SDL_PushEvent(SDL_Event* event) { return call(&Library::SDL_PushEvent, event); }

void SDL_QuitSubSystem(Uint32 flags) { call(&Library::SDL_QuitSubSystem, flags); }

// Formatted here: a variable argument list cannot be passed on.
int SDL_SetError(SDL_PRINTF_FORMAT_STRING const char* fmt, ...) {
  // A separate buffer, so that an argument may point into failure, as a string from SDL_GetError
  // can, without being overwritten while it is read. Longer text is cut to 511 characters and a
  // terminator.
  char text[512];
  va_list arguments;
  va_start(arguments, fmt);
  std::vsnprintf(text, sizeof text, fmt, arguments);
  va_end(arguments);
  // Has to come before the copy into failure: a first load that fails writes its own reason there
  // and would replace the caller's text.
  const Library* l = loaded();
  // The finished text goes in as an argument, not as a format, so a percent sign left in it is not
  // read again. For example, "50%% done" has become "50% done" by now and must stay so.
  if (l) return l->SDL_SetError("%s", text);
  // Copies the whole array, so text must be at least as large as failure; both are 512 bytes. The
  // load failure kept there before is replaced, as SDL replaces its last error.
  std::memcpy(failure, text, sizeof failure);
  // SDL_SetError always returns -1, which lets callers write it as their own return value.
  return -1;
}

// May be the call that loads the library. Hints are kept inside SDL, so one that steers
// SDL_InitSubSystem has to reach the library before that call.
SDL_bool SDL_SetHint(const char* name, const char* value) {
  const Library* l = loaded();
  return l ? l->SDL_SetHint(name, value) : SDL_FALSE;
}

void SDL_SetWindowAlwaysOnTop(SDL_Window* window, SDL_bool on_top) {
  call(&Library::SDL_SetWindowAlwaysOnTop, window, on_top);
}

void SDL_SetWindowBordered(SDL_Window* window, SDL_bool bordered) {
  call(&Library::SDL_SetWindowBordered, window, bordered);
}

int SDL_SetWindowDisplayMode(SDL_Window* window, const SDL_DisplayMode* mode) {
  return call(&Library::SDL_SetWindowDisplayMode, window, mode);
}

int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
  return call(&Library::SDL_SetWindowFullscreen, window, flags);
}

void SDL_SetWindowIcon(SDL_Window* window, SDL_Surface* icon) { call(&Library::SDL_SetWindowIcon, window, icon); }

void SDL_SetWindowPosition(SDL_Window* window, int x, int y) { call(&Library::SDL_SetWindowPosition, window, x, y); }

void SDL_SetWindowResizable(SDL_Window* window, SDL_bool resizable) {
  call(&Library::SDL_SetWindowResizable, window, resizable);
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h) { call(&Library::SDL_SetWindowSize, window, w, h); }

// -1 rather than the 0 of call(), which would claim that the box was shown and that buttonid holds
// the user's choice. Without the library buttonid is left untouched.
int SDL_ShowMessageBox(const SDL_MessageBoxData* messageboxdata, int* buttonid) {
  const Library* l = loaded();
  return l ? l->SDL_ShowMessageBox(messageboxdata, buttonid) : -1;
}

// Can be called without initialising SDL first, so a missing library has to show in the result: -1
// tells the caller that the user saw no message.
int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message, SDL_Window* window) {
  const Library* l = loaded();
  return l ? l->SDL_ShowSimpleMessageBox(flags, title, message, window) : -1;
}

void SDL_ShowWindow(SDL_Window* window) { call(&Library::SDL_ShowWindow, window); }

// The environment and string helpers work without the library too.
char* SDL_getenv(const char* name) {
  // Looking up a variable through here also triggers the load. The C library's getenv answers when
  // that fails, so a set variable is not mistaken for an unset one.
  const Library* l = loaded();
  return l ? l->SDL_getenv(name) : std::getenv(name);
}

// Without this fallback a missing library would give 0, and any two strings would compare as
// equal.
int SDL_strcmp(const char* str1, const char* str2) {
  const Library* l = loaded();
  return l ? l->SDL_strcmp(str1, str2) : std::strcmp(str1, str2);
}

}  // extern "C"
