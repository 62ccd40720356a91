// The GL library reached through the window system, not linked.
//
// The executable links no GL library: the GL functions the program calls are
// defined here, and each passes its call on to the driver's own function,
// which the first call looks up by name (gl_proc_address, which asks SDL,
// and SDL asks GLX or EGL, whichever made the context). So the modes that
// never open a window (--wav, --export-module) map no GL library, as they
// map no SDL.
//
// The lookup needs SDL's GL library, which creating the window loads. A GL
// call made before that is a fault in the program: it is named on stderr and
// the program stops there, rather than calling through a null pointer.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gl_proc.h"

namespace {

// return type, name, parameters, arguments
#define INVITE_GL_FUNCTIONS(X) \
  X(void, glBegin, (GLenum mode), (mode))                                                                              \
  X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))                                           \
  X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                           \
  X(void, glCallList, (GLuint list), (list))                                                                           \
  X(void, glClear, (GLbitfield mask), (mask))                                                                          \
  X(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha))      \
  X(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))             \
  X(void, glColor4ubv, (const GLubyte* v), (v))                                                                        \
  X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha))   \
  X(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))                                                   \
  X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr))     \
  X(void, glCopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border), (target, level, internalformat, x, y, width, height, border)) \
  X(void, glCullFace, (GLenum mode), (mode))                                                                           \
  X(void, glDeleteLists, (GLuint list, GLsizei range), (list, range))                                                  \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                                        \
  X(void, glDepthFunc, (GLenum func), (func))                                                                          \
  X(void, glDepthMask, (GLboolean flag), (flag))                                                                       \
  X(void, glDisable, (GLenum cap), (cap))                                                                              \
  X(void, glDisableClientState, (GLenum cap), (cap))                                                                   \
  X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                               \
  X(void, glDrawBuffer, (GLenum mode), (mode))                                                                         \
  X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), (mode, count, type, indices)) \
  X(void, glDrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels), (width, height, format, type, pixels)) \
  X(void, glEnable, (GLenum cap), (cap))                                                                               \
  X(void, glEnableClientState, (GLenum cap), (cap))                                                                    \
  X(void, glEnd, (), ())                                                                                               \
  X(void, glEndList, (), ())                                                                                           \
  X(void, glFeedbackBuffer, (GLsizei size, GLenum type, GLfloat* buffer), (size, type, buffer))                        \
  X(void, glFinish, (), ())                                                                                            \
  X(void, glFlush, (), ())                                                                                             \
  X(void, glFogf, (GLenum pname, GLfloat param), (pname, param))                                                       \
  X(void, glFogfv, (GLenum pname, const GLfloat* params), (pname, params))                                             \
  X(void, glFogi, (GLenum pname, GLint param), (pname, param))                                                         \
  X(GLuint, glGenLists, (GLsizei range), (range))                                                                      \
  X(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))                                                 \
  X(void, glGetBooleanv, (GLenum pname, GLboolean* params), (pname, params))                                           \
  X(GLenum, glGetError, (), ())                                                                                        \
  X(void, glGetFloatv, (GLenum pname, GLfloat* params), (pname, params))                                               \
  X(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))                                               \
  X(const GLubyte *, glGetString, (GLenum name), (name))                                                               \
  X(void, glGetTexEnviv, (GLenum target, GLenum pname, GLint* params), (target, pname, params))                        \
  X(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels), (target, level, format, type, pixels)) \
  X(void, glGetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint* params), (target, level, pname, params)) \
  X(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params))                  \
  X(void, glInterleavedArrays, (GLenum format, GLsizei stride, const GLvoid* pointer), (format, stride, pointer))      \
  X(GLboolean, glIsEnabled, (GLenum cap), (cap))                                                                       \
  X(GLboolean, glIsList, (GLuint list), (list))                                                                        \
  X(GLboolean, glIsTexture, (GLuint texture), (texture))                                                               \
  X(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))                      \
  X(void, glLoadIdentity, (), ())                                                                                      \
  X(void, glMultMatrixd, (const GLdouble* m), (m))                                                                      \
  X(void, glMatrixMode, (GLenum mode), (mode))                                                                         \
  X(void, glNewList, (GLuint list, GLenum mode), (list, mode))                                                         \
  X(void, glNormal3d, (GLdouble nx, GLdouble ny, GLdouble nz), (nx, ny, nz))                                           \
  X(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz))                                              \
  X(void, glNormal3fv, (const GLfloat* v), (v))                                                                        \
  X(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid* ptr), (type, stride, ptr))                      \
  X(void, glOrtho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val), (left, right, bottom, top, near_val, far_val)) \
  X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                                                  \
  X(void, glPopAttrib, (), ())                                                                                         \
  X(void, glPopClientAttrib, (), ())                                                                                   \
  X(void, glPopMatrix, (), ())                                                                                         \
  X(void, glPushAttrib, (GLbitfield mask), (mask))                                                                     \
  X(void, glPushClientAttrib, (GLbitfield mask), (mask))                                                               \
  X(void, glPushMatrix, (), ())                                                                                        \
  X(void, glRasterPos2f, (GLfloat x, GLfloat y), (x, y))                                                               \
  X(void, glReadBuffer, (GLenum mode), (mode))                                                                         \
  X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels), (x, y, width, height, format, type, pixels)) \
  X(GLint, glRenderMode, (GLenum mode), (mode))                                                                        \
  X(void, glRotated, (GLdouble angle, GLdouble x, GLdouble y, GLdouble z), (angle, x, y, z))                           \
  X(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))                               \
  X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                         \
  X(void, glShadeModel, (GLenum mode), (mode))                                                                         \
  X(void, glTexCoord2d, (GLdouble s, GLdouble t), (s, t))                                                              \
  X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))                                                                \
  X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr))  \
  X(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))                               \
  X(void, glTexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid* pixels), (target, level, internalFormat, width, height, border, format, type, pixels)) \
  X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))                         \
  X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                               \
  X(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                                  \
  X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                                                  \
  X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                                 \
  X(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                                    \
  X(void, glVertex3fv, (const GLfloat* v), (v))                                                                        \
  X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr))    \
  X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// The driver's functions, as the lookup found them.
struct Driver {
// Turns a list entry into a function pointer member that bears the GL function's own name. The
// parameter list arrives with its parentheses, so it is pasted straight after the pointer: the
// entry for glClear becomes void(GLAPIENTRY* glClear)(GLbitfield mask); and an entry with an empty
// list () becomes a pointer to a function without parameters. The arguments go unused here, but
// the macro must still take them, since the list hands four things to whatever macro it is given.
// GLAPIENTRY keeps the calling convention of the GL header, which a call through the pointer has
// to match.
#define INVITE_GL_SLOT(R, name, parameters, arguments) R(GLAPIENTRY* name) parameters;
  // One member for each entry, in the order of the list; no semicolon follows, because the macro
  // brings its own. The same list also drives the lookup and the forwarding functions below, so a
  // function added to it gets its slot, its lookup and its definition together. The types in an
  // entry must be those of the GL header, since the slot's type decides how the driver's function
  // is called.
  INVITE_GL_FUNCTIONS(INVITE_GL_SLOT)
#undef INVITE_GL_SLOT
};

// Every function, or the program stops, naming the function called and the
// first one not found.
Driver look_up(const char* called) {
  // Starts without values: the lookup below assigns each member before testing it, and the struct
  // is returned only after the last one has passed, so no caller sees an unset pointer. The
  // decltype cast gives the untyped address the type of its slot, and #name makes the text to look
  // up from the same token that names the member, so the two cannot disagree. A null address ends
  // the process at once through abort, which runs no exit handlers.
  Driver d;
#define INVITE_GL_LOOK_UP(R, name, parameters, arguments)                                                 \
  d.name = reinterpret_cast<decltype(d.name)>(gl_proc_address(#name));                                   \
  if (!d.name) {                                                                                          \
    std::fprintf(stderr, "invite: %s called before there is a GL context (no GL function %s)\n", called, \
                 #name);                                                                                  \
    std::abort();                                                                                         \
  }
  // Lookups run in list order, so glBegin comes first. If glClear is the first GL call and no
  // function can be found, the message names glClear as the call and glBegin as the function not
  // found. Because the whole list is resolved here, a driver that lacks one entry stops the
  // program even when the caller wanted another. An entry is therefore a function the program
  // cannot do without; one that may be missing belongs with gl_proc_address, whose caller can test
  // for null.
  INVITE_GL_FUNCTIONS(INVITE_GL_LOOK_UP)
#undef INVITE_GL_LOOK_UP
  return d;
}

// Gives the one table that the forwarding functions share. The name passed in matters on the first
// call alone, where look_up may need it for its message; later calls return the same table and
// ignore it. The reference stays valid until the program ends. The addresses are not looked up
// again, so they remain those found at the first GL call.
const Driver& driver(const char* called) {
  // A static inside a function is set the first time control gets here, not at program start; at
  // namespace scope it would run look_up before main, when no window can have loaded the GL
  // library. C++ makes other threads that arrive meanwhile wait until it is set. Since look_up
  // either fills the whole table or aborts, a half-filled one is never kept. Nothing in look_up
  // may call a GL function defined below, as that would enter this initialiser again while it is
  // still running, which is undefined.
  static const Driver once = look_up(called);
  return once;
}

}  // namespace

extern "C" {

// Defines a function with GL's own name that hands its arguments on. For glIsList the body becomes
// return driver("glIsList").glIsList(list). The name after the dot is the member of Driver, so
// this calls the driver's function and not itself. The return may also stand in the void
// functions, because C++ allows returning a void expression there, so one macro serves functions
// with and without a result.
#define INVITE_GL_FORWARD(R, name, parameters, arguments) \
  R GLAPIENTRY name parameters { return driver(#name).name arguments; }
// The definitions have C linkage, so their names are the plain ones that code compiled against
// GL/gl.h refers to. The header has already declared these functions, and the compiler rejects a
// definition whose parameters or result conflict with it, which checks the list for slips. No
// semicolon follows, as each expansion is a whole function. Another GL function that the program
// is to call directly needs an entry in the list first.
INVITE_GL_FUNCTIONS(INVITE_GL_FORWARD)
#undef INVITE_GL_FORWARD

}  // extern "C"
