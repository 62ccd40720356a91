#include "platform/gl_proc.h"

#include <SDL2/SDL_video.h>

void* gl_proc_address(const char* name) { return name ? SDL_GL_GetProcAddress(name) : nullptr; }
