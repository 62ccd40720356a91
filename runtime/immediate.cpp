/*
 * Turns begin/end style calls into draws, in one of two forms picked by INVITE_GL_LAYER: passed
 * straight to the GL's immediate mode, or gathered in client arrays. In the second form an
 * attribute call stores its value in batch.next and marks it as given, imm_vertex copies the given
 * values to the vertex's index in the arrays, and draw hands the arrays to glDrawArrays. Batch and
 * arrays are single shared objects, so batches cannot nest and each must run from imm_begin to
 * imm_end before the next.
 */
#include "runtime/immediate.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gl_proc.h"

#if INVITE_GL_LAYER

namespace {

// Looked up on first use and kept; after a null result the next call tries again, and
// imm_tex_coord_unit sets nothing.
PFNGLMULTITEXCOORD2FARBPROC multi_tex_coord() {
  static PFNGLMULTITEXCOORD2FARBPROC call = nullptr;
  if (!call) call = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(gl_proc_address("glMultiTexCoord2fARB"));
  return call;
}

}  // namespace

void imm_begin(unsigned mode) { glBegin(mode); }
void imm_colour(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void imm_normal(float x, float y, float z) { glNormal3f(x, y, z); }
void imm_tex_coord(float s, float t) { glTexCoord2f(s, t); }
void imm_tex_coord_unit(int unit, float s, float t) {
  if (PFNGLMULTITEXCOORD2FARBPROC call = multi_tex_coord()) call(GL_TEXTURE0_ARB + unit, s, t);
}
void imm_vertex(float x, float y, float z) { glVertex3f(x, y, z); }
void imm_end() { glEnd(); }

#else

namespace {

constexpr int kUnits = 2;

// The attributes the next vertex takes.
struct Attributes {
  float colour[4];
  float normal[3];
  float tex[kUnits][2];
};

// Which attributes the batch gives (kTexture << unit for a unit's
// coordinates).
enum : unsigned { kColour = 1, kNormal = 2, kTexture = 4 };

// A multiple of 4 and of 2: a batch is cut only between primitives.
constexpr int kCapacity = 16384;

struct Batch {
  unsigned mode = GL_QUADS;
  int count = 0;
  unsigned given = 0;
  // Keeps its values from batch to batch, but a value is read only once its bit in given is set,
  // which happens as a new one is stored.
  Attributes next{};
};
Batch batch;

// One array per attribute, holding only what the batch gives: the driver
// copies each enabled array once per draw.
struct Arrays {
  float position[kCapacity][3];
  float colour[kCapacity][4];
  float normal[kCapacity][3];
  float tex[kUnits][kCapacity][2];
};
Arrays arrays;

template <typename Proc>
Proc proc(Proc* cached, const char* name) {
  if (!*cached) *cached = reinterpret_cast<Proc>(gl_proc_address(name));
  return *cached;
}

void client_active_texture(unsigned unit) {
  static PFNGLCLIENTACTIVETEXTUREARBPROC call = nullptr;
  if (PFNGLCLIENTACTIVETEXTUREARBPROC c = proc(&call, "glClientActiveTextureARB")) c(GL_TEXTURE0_ARB + unit);
}

// The GL's current value of an attribute that the batch starts giving after
// some vertices: theirs, as immediate mode would have drawn them.
void fill_from_current(unsigned attribute) {
  float v[4] = {0, 0, 0, 1};
  if (attribute == kColour) {
    glGetFloatv(GL_CURRENT_COLOR, v);
    for (int i = 0; i < batch.count; ++i)
      for (int c = 0; c < 4; ++c) arrays.colour[i][c] = v[c];
  } else if (attribute == kNormal) {
    glGetFloatv(GL_CURRENT_NORMAL, v);
    for (int i = 0; i < batch.count; ++i)
      for (int c = 0; c < 3; ++c) arrays.normal[i][c] = v[c];
  } else {
    const int unit = attribute == kTexture ? 0 : 1;
    static PFNGLACTIVETEXTUREARBPROC active = nullptr;
    GLint was = GL_TEXTURE0_ARB;
    // Current texture coordinates are read from the active unit, so the unit is switched for the
    // read and the caller's put back after it.
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &was);
    if (PFNGLACTIVETEXTUREARBPROC a = proc(&active, "glActiveTextureARB")) a(GL_TEXTURE0_ARB + unit);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, v);
    if (active) active(static_cast<GLenum>(was));
    for (int i = 0; i < batch.count; ++i)
      for (int c = 0; c < 2; ++c) arrays.tex[unit][i][c] = v[c];
  }
}

// Only the first giving in a batch fills back: after 4 vertices without a colour, imm_colour puts
// the GL's current colour in entries 0..3, and its own applies from entry 4.
void give(unsigned attribute) {
  if (batch.given & attribute) return;
  if (batch.count > 0) fill_from_current(attribute);
  batch.given |= attribute;
}

// The vertices so far as one draw from client arrays.
void draw() {
  if (batch.count == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, arrays.position);
  if (batch.given & kColour) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, arrays.colour);
  }
  if (batch.given & kNormal) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, arrays.normal);
  }
  for (unsigned unit = 0; unit < kUnits; ++unit) {
    if (!(batch.given & (kTexture << unit))) continue;
    if (unit) client_active_texture(unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, arrays.tex[unit]);
    // Unit 0 is left selected because the code for unit 0 never selects it itself.
    if (unit) client_active_texture(0);
  }
  glDrawArrays(batch.mode, 0, batch.count);
  for (unsigned unit = 0; unit < kUnits; ++unit) {
    if (!(batch.given & (kTexture << unit))) continue;
    if (unit) client_active_texture(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (unit) client_active_texture(0);
  }
  if (batch.given & kNormal) glDisableClientState(GL_NORMAL_ARRAY);
  if (batch.given & kColour) glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Only count restarts; mode and given stay, so a batch that filled the buffer goes on with the
  // same attributes.
  batch.count = 0;
}

}  // namespace

void imm_begin(unsigned mode) {
  batch.mode = mode;
  batch.count = 0;
  batch.given = 0;
}

void imm_colour(float r, float g, float b, float a) {
  give(kColour);
  float* c = batch.next.colour;
  c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

void imm_normal(float x, float y, float z) {
  give(kNormal);
  float* n = batch.next.normal;
  n[0] = x, n[1] = y, n[2] = z;
}

void imm_tex_coord(float s, float t) { imm_tex_coord_unit(0, s, t); }

void imm_tex_coord_unit(int unit, float s, float t) {
  // The bit is 4 for unit 0 and 8 for unit 1; unit must be 0 or 1, as it also indexes the two
  // entries of tex.
  give(kTexture << unit);
  batch.next.tex[unit][0] = s;
  batch.next.tex[unit][1] = t;
}

void imm_vertex(float x, float y, float z) {
  const int i = batch.count++;
  const Attributes& a = batch.next;
  const unsigned given = batch.given;
  float* p = arrays.position[i];
  p[0] = x, p[1] = y, p[2] = z;
  if (given & kColour)
    for (int c = 0; c < 4; ++c) arrays.colour[i][c] = a.colour[c];
  if (given & kNormal)
    for (int c = 0; c < 3; ++c) arrays.normal[i][c] = a.normal[c];
  for (int unit = 0; unit < kUnits; ++unit)
    if (given & (kTexture << unit))
      for (int c = 0; c < 2; ++c) arrays.tex[unit][i][c] = a.tex[unit][c];
  // Drawing as soon as the buffer is full keeps the next index in range: 16384 vertices are 4096
  // whole quads or 8192 whole lines.
  if (batch.count == kCapacity) draw();
}

// The GL's current attributes are left as they were before the batch.
void imm_end() {
  // Does nothing if the last vertex filled the buffer and so was drawn already.
  draw();
  batch.given = 0;
}

#endif
