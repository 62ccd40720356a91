#include "runtime/present.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Older glext.h headers (mingw-w64's among them) lack the flip extension;
// the fixed-function layer's own headers name no calling convention.
#ifndef APIENTRYP
#define APIENTRYP *
#endif
#ifndef GL_MESA_framebuffer_flip_y
#define GL_FRAMEBUFFER_FLIP_Y_MESA 0x8BBB
typedef void(APIENTRYP PFNGLFRAMEBUFFERPARAMETERIMESAPROC)(GLenum target, GLenum pname, GLint param);
#endif

#include <cstring>

#include "platform/gl_proc.h"

namespace {

struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
  PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
  PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
  PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
  PFNGLFRAMEBUFFERPARAMETERIMESAPROC framebuffer_parameter;  // may be null
  PFNGLBLITFRAMEBUFFERPROC blit_framebuffer;
};

// A framebuffer object with a colour and a depth buffer.
struct Target {
  GLuint framebuffer = 0, colour = 0, depth = 0;
  int width = 0, height = 0;
};

struct PresentState {
  bool offscreen = false;
  FramebufferCalls gl{};
  GLenum colour_format = GL_RGBA8, depth_format = GL_DEPTH_COMPONENT16;
  Target frame;  // the 640 x 480 frame every pass draws into
};

PresentState present;

// Whole names in the space-separated extension list.
bool has_extension(const char* list, const char* name) {
  const size_t n = std::strlen(name);
  for (const char* p = list; p && (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

template <typename Call>
void look_up(Call* call, const char* name, const char* suffix) {
  char full[64];
  std::strcpy(full, name);
  std::strcat(full, suffix);
  *call = reinterpret_cast<Call>(gl_proc_address(full));
}

bool look_up_calls(const char* suffix) {
  FramebufferCalls& c = present.gl;
  look_up(&c.gen_framebuffers, "glGenFramebuffers", suffix);
  look_up(&c.delete_framebuffers, "glDeleteFramebuffers", suffix);
  look_up(&c.bind_framebuffer, "glBindFramebuffer", suffix);
  look_up(&c.gen_renderbuffers, "glGenRenderbuffers", suffix);
  look_up(&c.delete_renderbuffers, "glDeleteRenderbuffers", suffix);
  look_up(&c.bind_renderbuffer, "glBindRenderbuffer", suffix);
  look_up(&c.renderbuffer_storage, "glRenderbufferStorage", suffix);
  look_up(&c.framebuffer_renderbuffer, "glFramebufferRenderbuffer", suffix);
  look_up(&c.check_framebuffer_status, "glCheckFramebufferStatus", suffix);
  c.framebuffer_parameter = nullptr;
  look_up(&c.blit_framebuffer, "glBlitFramebuffer", suffix);
  return c.gen_framebuffers && c.delete_framebuffers && c.bind_framebuffer && c.gen_renderbuffers &&
         c.delete_renderbuffers && c.bind_renderbuffer && c.renderbuffer_storage && c.framebuffer_renderbuffer &&
         c.check_framebuffer_status && c.blit_framebuffer;
}

GLuint make_renderbuffer(GLenum format, int width, int height) {
  GLuint id = 0;
  present.gl.gen_renderbuffers(1, &id);
  present.gl.bind_renderbuffer(GL_RENDERBUFFER, id);
  present.gl.renderbuffer_storage(GL_RENDERBUFFER, format, width, height);
  present.gl.bind_renderbuffer(GL_RENDERBUFFER, 0);
  return id;
}

void release_target(Target* t) {
  if (t->framebuffer) present.gl.delete_framebuffers(1, &t->framebuffer);
  if (t->colour) present.gl.delete_renderbuffers(1, &t->colour);
  if (t->depth) present.gl.delete_renderbuffers(1, &t->depth);
  *t = Target{};
}

// Leaves the new target bound for drawing and reading; false (nothing kept)
// when the driver cannot draw into it.
bool make_target(Target* t, int width, int height) {
  t->width = width;
  t->height = height;
  t->colour = make_renderbuffer(present.colour_format, width, height);
  t->depth = make_renderbuffer(present.depth_format, width, height);
  present.gl.gen_framebuffers(1, &t->framebuffer);
  present.gl.bind_framebuffer(GL_FRAMEBUFFER, t->framebuffer);
  // Mesa keeps a window's rows top first and an object's bottom first, and
  // the flipped viewport arithmetic rounds a few interpolated colours one
  // step apart; storing the frame like a window keeps every pixel of every
  // pass exactly as it is in a 640 x 480 window.
  if (present.gl.framebuffer_parameter)
    present.gl.framebuffer_parameter(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
  while (glGetError() != GL_NO_ERROR) {
    // refused: the frame keeps an object's row order
  }
  present.gl.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->colour);
  present.gl.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
  if (present.gl.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  present.gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
  release_target(t);
  return false;
}

// The window's own precision, so that the passes' pixels do not change:
// an alpha channel only where the window has one (the screen passes copy
// it into their textures), the same depth resolution.
void match_window_formats() {
  GLint alpha = 0, depth = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  present.colour_format = alpha > 0 ? GL_RGBA8 : GL_RGB8;
  present.depth_format = depth <= 16 ? GL_DEPTH_COMPONENT16 : depth <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
}

void blit(const Target& from, GLuint to, int x, int y, int width, int height, GLenum filter) {
  present.gl.bind_framebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
  present.gl.bind_framebuffer(GL_DRAW_FRAMEBUFFER, to);
  present.gl.blit_framebuffer(0, 0, from.width, from.height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                              filter);
}

}  // namespace

bool frame_init(bool allow_offscreen) {
  present = PresentState{};
  if (!allow_offscreen) return false;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // The ARB calls carry the core names; the EXT pair their suffix. The enum
  // values are the same for both.
  bool found = false;
  if (has_extension(extensions, "GL_ARB_framebuffer_object"))
    found = look_up_calls("");
  else if (has_extension(extensions, "GL_EXT_framebuffer_object") &&
           has_extension(extensions, "GL_EXT_framebuffer_blit"))
    found = look_up_calls("EXT");
  if (!found) return false;
  // Mesa's drivers take the flip through the core call where they have it
  // (the suffixed one refuses it on desktop contexts).
  if (has_extension(extensions, "GL_MESA_framebuffer_flip_y"))
    present.gl.framebuffer_parameter = reinterpret_cast<PFNGLFRAMEBUFFERPARAMETERIMESAPROC>(
        gl_proc_address(has_extension(extensions, "GL_ARB_framebuffer_no_attachments") ? "glFramebufferParameteri"
                                                                                       : "glFramebufferParameteriMESA"));
  match_window_formats();
  if (!make_target(&present.frame, kPictureWidth, kPictureHeight)) return false;
  present.offscreen = true;
  glViewport(0, 0, kPictureWidth, kPictureHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // black until the first frame is drawn
  return true;
}

void frame_release() {
  if (!present.offscreen) return;
  present.gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
  release_target(&present.frame);
  present.offscreen = false;
}

bool frame_is_offscreen() { return present.offscreen; }

void frame_select() {
  if (present.offscreen)
    present.gl.bind_framebuffer(GL_FRAMEBUFFER, present.frame.framebuffer);
  else
    glDrawBuffer(GL_BACK);
}

void frame_select_read() {
  if (present.offscreen)
    present.gl.bind_framebuffer(GL_READ_FRAMEBUFFER, present.frame.framebuffer);
  else
    glReadBuffer(GL_BACK);
}

void frame_present(int drawable_width, int drawable_height) {
  if (!present.offscreen) return;
  const PresentPlan plan = present_plan(drawable_width, drawable_height);
  // The bars black, whatever clear colour, scissor or colour mask the passes
  // left set: only the two bars are cleared, the blit covers the rest.
  present.gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  glDrawBuffer(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glEnable(GL_SCISSOR_TEST);
  const PictureRect& r = plan.picture;
  const bool wide = r.width < drawable_width;
  const int bars[2][4] = {
      {0, 0, wide ? r.x : drawable_width, wide ? drawable_height : r.y},  // left or bottom
      {wide ? r.x + r.width : 0, wide ? 0 : r.y + r.height,               // right or top
       wide ? drawable_width - r.x - r.width : drawable_width, wide ? drawable_height : drawable_height - r.y - r.height},
  };
  for (const auto& bar : bars) {
    if (bar[2] <= 0 || bar[3] <= 0) continue;
    glScissor(bar[0], bar[1], bar[2], bar[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  blit(present.frame, 0, r.x, r.y, r.width, r.height, plan.linear ? GL_LINEAR : GL_NEAREST);
  glPopAttrib();
  present.gl.bind_framebuffer(GL_FRAMEBUFFER, present.frame.framebuffer);
}
