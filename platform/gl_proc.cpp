/*
 * Resolves GL functions by name, asking the layer's table first when built in, then SDL.
 */
#include "platform/gl_proc.h"

#include <SDL2/SDL_video.h>

#if INVITE_GL_LAYER
#include "platform/gles/ffgl.h"
#endif

void* gl_proc_address(const char* name) {
#if INVITE_GL_LAYER
  if (void* call = ffgl_proc_address(name)) return call;
#endif
  return name ? SDL_GL_GetProcAddress(name) : nullptr;
}
