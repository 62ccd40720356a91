#include "platform/gl_proc.h"

#include "platform/gles/ffgl.h"

// Every extension the show looks up is the layer's own over WebGL 2.
void* gl_proc_address(const char* name) { return name ? ffgl_proc_address(name) : nullptr; }
