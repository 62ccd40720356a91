// <GL/glext.h> in a build over the fixed-function layer: the pointer types
// of the extension calls the show looks up by name (ffgl_proc_address
// answers the multitexture ones and the framebuffer binding and blit).
#pragma once

#include <GL/gl.h>  // this folder's, first on the include path

typedef void (*PFNGLACTIVETEXTUREARBPROC)(GLenum texture);
typedef void (*PFNGLCLIENTACTIVETEXTUREARBPROC)(GLenum texture);
typedef void (*PFNGLMULTITEXCOORD2FARBPROC)(GLenum target, GLfloat s, GLfloat t);
typedef void (*PFNGLFRAMEBUFFERPARAMETERIMESAPROC)(GLenum target, GLenum pname, GLint param);
