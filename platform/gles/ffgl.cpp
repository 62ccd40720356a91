/*
 * Draws fixed-function GL calls with shader programs. Calls change the state in L, while vertices
 * are moved to eye space as they arrive and gathered in a batch. A change that the picture depends
 * on first draws the waiting batch under the old state, so the flush must come before the new
 * value is stored. The flush picks or builds a program from the state, sends the pixel state that
 * differs from what the context has, uploads the batch and draws it. While a display list is being
 * compiled, the recordable calls are stored instead, and calling the list replays them through the
 * same entry points.
 */
#include "platform/gles/ffgl.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/gles/box_mipmaps.h"
#include "platform/gles/ffgl_programs.h"

namespace {

// ---------------------------------------------------------------- limits

constexpr int kUnits = 2;             // texture units
// Also the length of the light arrays that flush_batch sends, and the number of lights that
// flag_of and ffgl_lightfv accept from GL_LIGHT0 on.
constexpr int kLights = 8;
// The depth counters hold the index of the top matrix, so 31 pushes fit above the first matrix,
// and further ones are ignored.
constexpr int kMatrixDepth = 32;      // per matrix stack
constexpr int kAttribDepth = 16;
// A Vertex is 14 floats, 56 bytes, so the batch array takes 65536 * 56 = 3670016 bytes. That is
// why the state lives on the heap.
constexpr int kBatchVertices = 1 << 16;
constexpr int kMaxTextures = 4096;    // texture names the layer keeps records for
constexpr int kMaxPrograms = 64;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- records

struct Vertex {
  float position[3];  // eye space
  float normal[3];    // eye space
  float colour[4];
  float tex[kUnits][2];
};

// Element (row, column) is at m[column * 4 + row], so a translation sits in m[12], m[13] and
// m[14].
struct Matrix {
  float m[16];  // column major, as GL keeps it
};

struct Light {
  bool on;
  float ambient[4], diffuse[4], position[4];  // position in eye space
};

struct Unit {
  bool enabled;
  GLuint texture;
  GLenum env_mode;     // GL_MODULATE or GL_COMBINE_ARB
  GLenum combine_rgb;  // with GL_COMBINE_ARB
  float rgb_scale;
};

// Everything glPushAttrib can save, grouped as its mask bits group it.
struct Attribs {
  // GL_CURRENT_BIT
  float colour[4], normal[3], tex[kUnits][2];
  // GL_ENABLE_BIT spans the flags below that belong to other groups too.
  // GL_COLOR_BUFFER_BIT
  bool blend;
  GLenum blend_source, blend_destination;
  bool colour_mask[4];
  float clear_colour[4];
  // GL_DEPTH_BUFFER_BIT
  bool depth_test, depth_mask;
  GLenum depth_func;
  // GL_POLYGON_BIT
  bool cull;
  GLenum cull_face;
  // GL_LIGHTING_BIT
  bool lighting, colour_material;
  GLenum shade;
  float material_ambient[4], material_diffuse[4], scene_ambient[4];
  Light lights[kLights];
  // GL_FOG_BIT
  bool fog;
  GLenum fog_mode;
  float fog_density, fog_start, fog_end, fog_colour[4];
  // GL_TEXTURE_BIT
  Unit units[kUnits];
  // An index from 0, not the GL_TEXTURE0 value.
  int active_unit;
  // GL_VIEWPORT_BIT, GL_SCISSOR_BIT, GL_TRANSFORM_BIT
  int viewport[4], scissor_box[4];
  bool scissor;
  GLenum matrix_mode;
};

// The whole state is saved whatever the mask says; the mask decides at the pop which groups are
// copied back.
struct SavedAttribs {
  GLbitfield mask;
  Attribs attribs;
};

// What the layer knows of a texture object.
struct TextureRecord {
  int width, height;
  bool alpha_only;  // GL_ALPHA: sampled as (0, 0, 0, a)
  bool border;      // GL_CLAMP on either axis
  bool nearest;     // GL_NEAREST magnification: no tap reaches the border
};

// A recorded display-list call.
enum class Op : unsigned char {
  begin, end, vertex, normal, colour, tex_coord, bind_texture, tex_parameter, tex_env, enable, disable,
  push_matrix, pop_matrix, translate, rotate, call_list, shade_model, blend_func, depth_mask, active_texture,
};
// One flat record for all calls, whose fields mean what the op needs: tex_parameter keeps the
// parameter's name in e0 and its value in i, bind_texture keeps the texture's name in i, and
// rotate keeps the angle in f[0] and the axis in the other three. The replay in ffgl_call_list
// must read them as the recording call wrote them.
struct ListOp {
  Op op;
  GLenum e0, e1;
  GLint i;
  float f[4];
};

// A compiled program with its uniform locations. A uniform that the program does not have gets
// location -1, and GL ignores a value sent there, so flush_batch can send without asking which
// uniforms exist.
struct Program {
  uint32_t key;
  GLuint id;
  GLint projection, scene_ambient, material_ambient, material_diffuse, light_position, light_ambient, light_diffuse;
  GLint tex0, tex1, rgb_scale, fog_colour, fog;
};

// What the real context has been told, so that only changes are sent.
struct Applied {
  // False after a reset: the fields below then say nothing about the context, and the next
  // apply_pixel_state sends everything.
  bool valid;
  bool blend, depth_test, depth_mask, cull, scissor;
  GLenum blend_source, blend_destination, depth_func, cull_face;
  bool colour_mask[4];
  float clear_colour[4];
  int viewport[4], scissor_box[4];
};

struct LayerState {
  bool ready;  // programs' buffers made in this context
  Attribs a;
  SavedAttribs attrib_stack[kAttribDepth];
  int attrib_depth;

  Matrix modelview[kMatrixDepth], projection[kMatrixDepth];
  int modelview_depth, projection_depth;
  float normal_matrix[9];  // inverse transpose of the modelview's upper 3 x 3
  bool normal_matrix_dirty;

  // Immediate mode.
  bool inside;  // between glBegin and glEnd
  GLenum mode;
  // Holds the vertices of the primitive being gathered. emit_primitive empties it as soon as there
  // are enough, at most 4, so it cannot overflow.
  Vertex primitive[4];
  int primitive_count;

  // The batch.
  Vertex batch[kBatchVertices];
  int batch_count;
  // A batch is either all lines or all triangles, because it is drawn with one call.
  bool batch_lines;

  // Display lists.
  std::vector<std::vector<ListOp>> lists;  // by name - 1
  GLuint compiling;                         // the list being compiled, 0 when none
  int call_depth;

  // Indexed by the GL texture name itself, so entry 0 is not used.
  TextureRecord textures[kMaxTextures];
  Program programs[kMaxPrograms];
  int program_count;
  GLuint vertex_array, vertex_buffer, read_framebuffer;
  Applied applied;
};

LayerState* layer_state() {
  static LayerState* state = new LayerState{};  // large; kept for the process's life
  return state;
}
LayerState& L = *layer_state();

// ---------------------------------------------------------------- defaults

void set4(float* to, float a, float b, float c, float d) {
  to[0] = a;
  to[1] = b;
  to[2] = c;
  to[3] = d;
}

void identity(Matrix* m) {
  std::memset(m->m, 0, sizeof m->m);
  m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1;
}

// Sets GL's initial values where they are not zero; the rest come from Attribs{}. The viewport and
// scissor box start as zeros, not as the window's size, so ffgl_viewport has to be called before
// the first drawing.
void default_attribs(Attribs* a) {
  *a = Attribs{};
  set4(a->colour, 1, 1, 1, 1);
  a->normal[2] = 1;
  a->blend_source = GL_ONE;
  a->blend_destination = GL_ZERO;
  for (bool& m : a->colour_mask) m = true;
  a->depth_mask = true;
  a->depth_func = GL_LESS;
  a->cull_face = GL_BACK;
  a->shade = GL_SMOOTH;
  set4(a->material_ambient, 0.2f, 0.2f, 0.2f, 1);
  set4(a->material_diffuse, 0.8f, 0.8f, 0.8f, 1);
  set4(a->scene_ambient, 0.2f, 0.2f, 0.2f, 1);
  for (int i = 0; i < kLights; ++i) {
    Light& l = a->lights[i];
    set4(l.ambient, 0, 0, 0, 1);
    if (i == 0)
      set4(l.diffuse, 1, 1, 1, 1);
    else
      set4(l.diffuse, 0, 0, 0, 1);
    set4(l.position, 0, 0, 1, 0);
  }
  a->fog_mode = GL_EXP;
  a->fog_density = 1;
  a->fog_end = 1;
  for (Unit& u : a->units) {
    u.env_mode = GL_MODULATE;
    u.combine_rgb = GL_MODULATE;
    u.rgb_scale = 1;
  }
  a->matrix_mode = GL_MODELVIEW;
}

// Makes no GL call: it runs before there is a context, from startup, and after one is lost. The
// object names are therefore just forgotten, not deleted, and clearing `ready` makes ensure_ready
// create new ones in the next context. List names start again from 1, and the caller has to set up
// its state, lists and textures anew.
void reset_state() {
  default_attribs(&L.a);
  L.attrib_depth = 0;
  identity(&L.modelview[0]);
  identity(&L.projection[0]);
  L.modelview_depth = L.projection_depth = 0;
  L.normal_matrix_dirty = true;
  L.inside = false;
  L.primitive_count = 0;
  L.batch_count = 0;
  L.lists.clear();
  L.compiling = 0;
  L.call_depth = 0;
  for (TextureRecord& t : L.textures) t = TextureRecord{};
  L.program_count = 0;
  L.vertex_array = L.vertex_buffer = L.read_framebuffer = 0;
  L.applied = Applied{};
  L.ready = false;
}

// Sets the defaults before main. L is defined earlier in the same file, so it is already bound
// when this constructor runs.
struct Startup {
  Startup() { reset_state(); }
} startup;

// ---------------------------------------------------------------- matrices

Matrix& top() {
  return L.a.matrix_mode == GL_PROJECTION ? L.projection[L.projection_depth] : L.modelview[L.modelview_depth];
}

// m = m * n
void multiply(Matrix* m, const float* n) {
  // The result is gathered apart because each sum still needs the old elements of m. As n goes on
  // the right, the transformation added last acts on a vertex first, as in GL.
  float r[16];
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m->m[k * 4 + row] * n[c * 4 + k];
      r[c * 4 + row] = sum;
    }
  std::memcpy(m->m, r, sizeof r);
}

// `out` must not overlap `in`, since each row reads all of `in` after earlier rows have been
// written.
void transform_point(const Matrix& m, const float in[4], float out[4]) {
  for (int row = 0; row < 4; ++row)
    out[row] = m.m[row] * in[0] + m.m[4 + row] * in[1] + m.m[8 + row] * in[2] + m.m[12 + row] * in[3];
}

// Normals need the inverse transpose to stay perpendicular to a surface under uneven scaling. For
// a scale of (2, 1, 1) the determinant is 2 and the cofactors on the diagonal are 1, 2, 2, so the
// result is the diagonal 0.5, 1, 1. It is computed only when a vertex arrives after the modelview
// has changed.
void update_normal_matrix() {
  const float* m = L.modelview[L.modelview_depth].m;
  // Upper 3 x 3, a(row, column) = m[column * 4 + row].
  const float a00 = m[0], a01 = m[4], a02 = m[8];
  const float a10 = m[1], a11 = m[5], a12 = m[9];
  const float a20 = m[2], a21 = m[6], a22 = m[10];
  const float c00 = a11 * a22 - a12 * a21, c01 = a12 * a20 - a10 * a22, c02 = a10 * a21 - a11 * a20;
  const float c10 = a02 * a21 - a01 * a22, c11 = a00 * a22 - a02 * a20, c12 = a01 * a20 - a00 * a21;
  const float c20 = a01 * a12 - a02 * a11, c21 = a02 * a10 - a00 * a12, c22 = a00 * a11 - a01 * a10;
  const float det = a00 * c00 + a01 * c01 + a02 * c02;
  // A matrix without an inverse gives zero normals instead of a division by zero.
  const float inv = det != 0 ? 1 / det : 0;
  // The inverse transpose is the cofactor matrix over the determinant; kept
  // row by row.
  const float n[9] = {c00 * inv, c01 * inv, c02 * inv, c10 * inv, c11 * inv, c12 * inv, c20 * inv, c21 * inv, c22 * inv};
  std::memcpy(L.normal_matrix, n, sizeof n);
  L.normal_matrix_dirty = false;
}

void flush_batch();

// Projection changes end the batch; modelview changes do not (vertices are
// transformed as they arrive).
void before_matrix_change() {
  if (L.a.matrix_mode == GL_PROJECTION)
    flush_batch();
  else
    L.normal_matrix_dirty = true;
}

// ---------------------------------------------------------------- lists

bool record(Op op, GLenum e0 = 0, GLenum e1 = 0, GLint i = 0, float f0 = 0, float f1 = 0, float f2 = 0,
            float f3 = 0) {
  // True means the call was stored and the caller must return without acting. Lists are thus
  // compiled without being executed, whatever mode ffgl_new_list was given.
  if (!L.compiling) return false;
  L.lists[L.compiling - 1].push_back(ListOp{op, e0, e1, i, {f0, f1, f2, f3}});
  return true;
}

// ---------------------------------------------------------------- programs

GLuint compile(GLenum type, const std::string& source) {
  // The compile status is not read here: a shader that failed makes the link fail, which
  // program_for checks.
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// Finds the program for a key, or builds it on first use, so the first drawing with a new
// combination of states pays for a compile and a link. Null when the table is full or the link
// fails; flush_batch then draws nothing. The pointer goes into the table, which never moves.
Program* program_for(const ProgramKey& key) {
  const uint32_t bits = program_key_bits(key);
  for (int i = 0; i < L.program_count; ++i)
    if (L.programs[i].key == bits) return &L.programs[i];
  if (L.program_count == kMaxPrograms) return nullptr;
  Program& p = L.programs[L.program_count++];
  p.key = bits;
  p.id = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, program_vertex_source(key));
  GLuint fs = compile(GL_FRAGMENT_SHADER, program_fragment_source(key));
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // The shaders are attached, so this just marks them; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(p.id);
    // Gives the slot back, so a later flush with the same key tries to build the program again.
    --L.program_count;
    return nullptr;
  }
  p.projection = glGetUniformLocation(p.id, "u_projection");
  p.scene_ambient = glGetUniformLocation(p.id, "u_scene_ambient");
  p.material_ambient = glGetUniformLocation(p.id, "u_material_ambient");
  p.material_diffuse = glGetUniformLocation(p.id, "u_material_diffuse");
  p.light_position = glGetUniformLocation(p.id, "u_light_position");
  p.light_ambient = glGetUniformLocation(p.id, "u_light_ambient");
  p.light_diffuse = glGetUniformLocation(p.id, "u_light_diffuse");
  p.tex0 = glGetUniformLocation(p.id, "u_tex0");
  p.tex1 = glGetUniformLocation(p.id, "u_tex1");
  p.rgb_scale = glGetUniformLocation(p.id, "u_rgb_scale");
  p.fog_colour = glGetUniformLocation(p.id, "u_fog_colour");
  p.fog = glGetUniformLocation(p.id, "u_fog");
  return &p;
}

// An enabled unit with texture 0 counts as off, as in GL.
bool unit_active(int i) {
  const Unit& u = L.a.units[i];
  return u.enabled && u.texture != 0;
}

// Null for name 0 and for names from kMaxTextures on. Such textures can still be bound and drawn,
// but callers must cope without a record.
const TextureRecord* record_of(GLuint name) {
  return name > 0 && name < static_cast<GLuint>(kMaxTextures) ? &L.textures[name] : nullptr;
}

// Collects the choices that need a different program. Plain values, such as light colours or the
// fog density, are not part of the key but go out as uniforms, so changing them costs a flush and
// not a new program.
ProgramKey current_key() {
  const Attribs& a = L.a;
  ProgramKey k{};
  k.lighting = a.lighting;
  for (int i = 0; i < kLights; ++i)
    if (a.lights[i].on) k.lights |= 1u << i;
  k.colour_material = a.colour_material;
  // 0 is no fog, 1 linear, 2 the other modes. Switching between linear and exponential fog
  // therefore changes the program.
  k.fog = a.fog ? (a.fog_mode == GL_LINEAR ? 1 : 2) : 0;
  k.flat = a.shade == GL_FLAT;
  if (unit_active(0)) {
    const TextureRecord* t = record_of(a.units[0].texture);
    // 2 for an alpha-only texture, 1 for others, also for a texture without a record.
    k.unit0 = t && t->alpha_only ? 2 : 1;
    k.unit0_border = t && t->border && !t->nearest;
  }
  // 0 is off, 2 subtracts the texture, 1 covers every other environment mode.
  if (unit_active(1))
    k.unit1 = a.units[1].env_mode == GL_COMBINE_ARB && a.units[1].combine_rgb == GL_SUBTRACT_ARB ? 2 : 1;
  return k;
}

// ---------------------------------------------------------------- the real context

void ensure_ready() {
  // The objects are made at the first flush with vertices, not at start-up, because they need a
  // current context.
  if (L.ready) return;
  glGenVertexArrays(1, &L.vertex_array);
  glGenBuffers(1, &L.vertex_buffer);
  glBindVertexArray(L.vertex_array);
  // The buffer must be bound before the attribute pointers are set: each glVertexAttribPointer
  // call stores the buffer bound at that moment in the vertex array. Later glBufferData calls give
  // the same buffer new contents, so the pointers need not be set again.
  glBindBuffer(GL_ARRAY_BUFFER, L.vertex_buffer);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(kAttribNormal);
  glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(kAttribColour);
  glVertexAttribPointer(kAttribColour, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
  glEnableVertexAttribArray(kAttribTex0);
  glVertexAttribPointer(kAttribTex0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, tex[0])));
  glEnableVertexAttribArray(kAttribTex1);
  glVertexAttribPointer(kAttribTex1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, tex[1])));
  L.ready = true;
}

void set_flag(GLenum cap, bool on, bool* applied) {
  // `applied` has a meaning only once everything has been sent, so it is not compared before.
  if (L.applied.valid && *applied == on) return;
  *applied = on;
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// Sends the pixel-operation state that differs from what the context has.
void apply_pixel_state() {
  // Compares the wanted state with the copy of what was last sent. This holds only if nothing else
  // changes these settings in the real context; otherwise a call that is needed would be left out.
  const Attribs& a = L.a;
  Applied& p = L.applied;
  const bool all = !p.valid;
  set_flag(GL_BLEND, a.blend, &p.blend);
  set_flag(GL_DEPTH_TEST, a.depth_test, &p.depth_test);
  set_flag(GL_CULL_FACE, a.cull, &p.cull);
  set_flag(GL_SCISSOR_TEST, a.scissor, &p.scissor);
  if (all || p.blend_source != a.blend_source || p.blend_destination != a.blend_destination) {
    p.blend_source = a.blend_source;
    p.blend_destination = a.blend_destination;
    glBlendFunc(a.blend_source, a.blend_destination);
  }
  if (all || p.depth_func != a.depth_func) glDepthFunc(p.depth_func = a.depth_func);
  if (all || p.depth_mask != a.depth_mask) glDepthMask((p.depth_mask = a.depth_mask) ? GL_TRUE : GL_FALSE);
  if (all || p.cull_face != a.cull_face) glCullFace(p.cull_face = a.cull_face);
  if (all || std::memcmp(p.colour_mask, a.colour_mask, sizeof p.colour_mask) != 0) {
    std::memcpy(p.colour_mask, a.colour_mask, sizeof p.colour_mask);
    glColorMask(a.colour_mask[0], a.colour_mask[1], a.colour_mask[2], a.colour_mask[3]);
  }
  if (all || std::memcmp(p.clear_colour, a.clear_colour, sizeof p.clear_colour) != 0) {
    std::memcpy(p.clear_colour, a.clear_colour, sizeof p.clear_colour);
    glClearColor(a.clear_colour[0], a.clear_colour[1], a.clear_colour[2], a.clear_colour[3]);
  }
  if (all || std::memcmp(p.viewport, a.viewport, sizeof p.viewport) != 0) {
    std::memcpy(p.viewport, a.viewport, sizeof p.viewport);
    glViewport(a.viewport[0], a.viewport[1], a.viewport[2], a.viewport[3]);
  }
  if (all || std::memcmp(p.scissor_box, a.scissor_box, sizeof p.scissor_box) != 0) {
    std::memcpy(p.scissor_box, a.scissor_box, sizeof p.scissor_box);
    glScissor(a.scissor_box[0], a.scissor_box[1], a.scissor_box[2], a.scissor_box[3]);
  }
  // Set last, because set_flag and `all` above still depend on the old value.
  p.valid = true;
}

void flush_batch() {
  // An empty batch costs nothing, so callers may flush freely.
  if (L.batch_count == 0) return;
  ensure_ready();
  const int count = L.batch_count;
  // Emptied before a program is sought, so the vertices are dropped if there is none rather than
  // kept and drawn later under another state.
  L.batch_count = 0;
  const Attribs& a = L.a;
  Program* p = program_for(current_key());
  if (!p) return;
  apply_pixel_state();
  glUseProgram(p->id);
  // The projection alone is sent, since the vertices are already in eye space. That is why
  // changing it must flush.
  glUniformMatrix4fv(p->projection, 1, GL_FALSE, L.projection[L.projection_depth].m);
  if (a.lighting) {
    // The uniform arrays need the values of all lights one after another, while Light keeps them
    // by light, so they are regrouped first.
    float position[kLights][4], ambient[kLights][4], diffuse[kLights][4];
    for (int i = 0; i < kLights; ++i) {
      std::memcpy(position[i], a.lights[i].position, sizeof position[i]);
      std::memcpy(ambient[i], a.lights[i].ambient, sizeof ambient[i]);
      std::memcpy(diffuse[i], a.lights[i].diffuse, sizeof diffuse[i]);
    }
    glUniform4fv(p->light_position, kLights, &position[0][0]);
    glUniform4fv(p->light_ambient, kLights, &ambient[0][0]);
    glUniform4fv(p->light_diffuse, kLights, &diffuse[0][0]);
    glUniform4fv(p->scene_ambient, 1, a.scene_ambient);
    glUniform4fv(p->material_ambient, 1, a.material_ambient);
    glUniform4fv(p->material_diffuse, 1, a.material_diffuse);
  }
  // The samplers read texture units 0 and 1. The textures themselves are already bound there by
  // ffgl_bind_texture or rebind_units.
  glUniform1i(p->tex0, 0);
  glUniform1i(p->tex1, 1);
  // Only unit 1's scale is sent; one set on unit 0 has no effect on the picture.
  glUniform1f(p->rgb_scale, a.units[1].rgb_scale);
  if (a.fog) {
    glUniform4fv(p->fog_colour, 1, a.fog_colour);
    glUniform3f(p->fog, a.fog_start, a.fog_end, a.fog_density);
  }
  glBindVertexArray(L.vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, L.vertex_buffer);
  // New storage for each batch, so the driver need not wait for earlier draws that still read the
  // old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Vertex)), L.batch, GL_STREAM_DRAW);
  glDrawArrays(L.batch_lines ? GL_LINES : GL_TRIANGLES, 0, count);
}

// Ends the batch when `changes` (a state the picture depends on is about to
// take a new value).
void before_change(bool changes) {
  // Must be called before the new value is stored, as the flush reads the state from L.a.
  if (changes) flush_batch();
}

// ---------------------------------------------------------------- vertices

void emit(const Vertex& v) { L.batch[L.batch_count++] = v; }

void emit_primitive() {
  const bool lines = L.mode == GL_LINES;
  // Modes other than GL_LINES and GL_TRIANGLES are gathered in fours and drawn as separate quads.
  const int need = lines ? 2 : L.mode == GL_TRIANGLES ? 3 : 4;
  if (L.primitive_count < need) return;
  L.primitive_count = 0;
  // 6 is the most one primitive adds, a quad as two triangles, so a batch of up to 65530 vertices
  // can still take any primitive. The flush has to come before batch_lines is changed, since it
  // draws the old vertices by the old kind.
  if (L.batch_lines != lines || L.batch_count + 6 > kBatchVertices) {
    flush_batch();
    L.batch_lines = lines;
  }
  const Vertex* v = L.primitive;
  if (need == 4 && L.a.shade == GL_FLAT) {
    // Each half keeps the quad's last vertex last, so that flat shading
    // takes its colour as the fixed pipeline does.
    emit(v[0]), emit(v[1]), emit(v[3]);
    emit(v[1]), emit(v[2]), emit(v[3]);
  } else if (need == 4) {
    // Smooth quads split along the diagonal from the first vertex to the
    // third, as Mesa splits them: the colours interpolate the same way.
    emit(v[0]), emit(v[1]), emit(v[2]);
    emit(v[0]), emit(v[2]), emit(v[3]);
  } else {
    for (int i = 0; i < need; ++i) emit(v[i]);
  }
}

// Turns one vertex into a finished record in eye space. The current colour, normal and texture
// coordinates are copied into it, so changing them afterwards need not end the batch; the same
// goes for the modelview matrix.
void vertex(float x, float y, float z) {
  if (record(Op::vertex, 0, 0, 0, x, y, z)) return;
  // A vertex outside glBegin and glEnd is ignored.
  if (!L.inside) return;
  if (L.normal_matrix_dirty) update_normal_matrix();
  Vertex& v = L.primitive[L.primitive_count++];
  const float in[4] = {x, y, z, 1};
  float eye[4];
  transform_point(L.modelview[L.modelview_depth], in, eye);
  // The fourth component is dropped, which is right as long as the modelview's last row is 0 0 0
  // 1. Translations, rotations and ffgl_ortho keep it so.
  std::memcpy(v.position, eye, sizeof v.position);
  const float* n = L.a.normal;
  const float* m = L.normal_matrix;
  // Not scaled back to length 1 here: a scale in the modelview shows in the result.
  for (int r = 0; r < 3; ++r) v.normal[r] = m[r * 3] * n[0] + m[r * 3 + 1] * n[1] + m[r * 3 + 2] * n[2];
  std::memcpy(v.colour, L.a.colour, sizeof v.colour);
  std::memcpy(v.tex, L.a.tex, sizeof v.tex);
  emit_primitive();
}

// While GL_COLOR_MATERIAL is on, the material follows the current colour. It keeps the last colour
// after the capability is switched off, as in GL.
void track_colour_material() {
  if (!L.a.colour_material) return;
  std::memcpy(L.a.material_ambient, L.a.colour, sizeof L.a.colour);
  std::memcpy(L.a.material_diffuse, L.a.colour, sizeof L.a.colour);
}

// ---------------------------------------------------------------- capabilities

bool* flag_of(GLenum cap) {
  Attribs& a = L.a;
  switch (cap) {
    case GL_BLEND: return &a.blend;
    case GL_DEPTH_TEST: return &a.depth_test;
    case GL_CULL_FACE: return &a.cull;
    case GL_SCISSOR_TEST: return &a.scissor;
    case GL_LIGHTING: return &a.lighting;
    case GL_COLOR_MATERIAL: return &a.colour_material;
    case GL_FOG: return &a.fog;
    // Each unit has its own switch, and the active unit decides which one is meant.
    case GL_TEXTURE_2D: return &a.units[a.active_unit].enabled;
    default: break;
  }
  // The light capabilities are consecutive numbers, so GL_LIGHT0 + 3 is light 3.
  if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kLights) return &a.lights[cap - GL_LIGHT0].on;
  return nullptr;
}

void set_capability(GLenum cap, bool on) {
  bool* flag = flag_of(cap);
  // Capabilities the layer does not know are ignored.
  if (!flag) return;
  // Setting a flag to the value it has keeps the batch going.
  before_change(*flag != on);
  *flag = on;
  // Switching it on takes the current colour at once. When switched off, the flag is already false
  // and the call does nothing.
  if (cap == GL_COLOR_MATERIAL) track_colour_material();
}

// ---------------------------------------------------------------- textures

void bind_unit(int unit, GLuint name) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, name);
}

// The real bindings and active unit again from the layer's state.
void rebind_units() {
  for (int i = 0; i < kUnits; ++i) bind_unit(i, L.a.units[i].texture);
  // bind_unit leaves the last unit active, so the layer's own choice has to be set again.
  glActiveTexture(GL_TEXTURE0 + L.a.active_unit);
}

// The const from record_of can be cast away because the record lies in L.textures, which is not
// const. Null when no texture is bound or its name is beyond the table.
TextureRecord* bound_record() { return const_cast<TextureRecord*>(record_of(L.a.units[L.a.active_unit].texture)); }

}  // namespace

// ==================================================================== entry points

void ffgl_flush() { flush_batch(); }

// Vertices still waiting are dropped, not drawn.
void ffgl_context_lost() { reset_state(); }

int ffgl_program_count() { return L.program_count; }

void ffgl_enable(GLenum cap) {
  if (!record(Op::enable, cap)) set_capability(cap, true);
}

void ffgl_disable(GLenum cap) {
  if (!record(Op::disable, cap)) set_capability(cap, false);
}

void ffgl_shade_model(GLenum mode) {
  if (record(Op::shade_model, mode)) return;
  before_change(L.a.shade != mode);
  L.a.shade = mode;
}

void ffgl_color_material(GLenum, GLenum) {
  // Only GL_FRONT_AND_BACK with GL_AMBIENT_AND_DIFFUSE is drawn.
}

// Never recorded: even while a list is being compiled it acts at once. The flush comes first
// because the lights are uniforms of a whole batch.
void ffgl_lightfv(GLenum light, GLenum pname, const GLfloat* params) {
  if (light < GL_LIGHT0 || light >= GL_LIGHT0 + kLights) return;
  flush_batch();
  Light& l = L.a.lights[light - GL_LIGHT0];
  if (pname == GL_AMBIENT) std::memcpy(l.ambient, params, sizeof l.ambient);
  if (pname == GL_DIFFUSE) std::memcpy(l.diffuse, params, sizeof l.diffuse);
  // The modelview of this moment applies, and later matrix changes do not move the light. With a
  // translation of -5 along z, the position (0, 0, 1, 1) is stored as (0, 0, -4, 1), while a
  // direction (0, 0, 1, 0) stays as it is because its last component is 0.
  if (pname == GL_POSITION) transform_point(L.modelview[L.modelview_depth], params, l.position);
}

void ffgl_fogi(GLenum pname, GLint param) {
  if (pname == GL_FOG_MODE) {
    before_change(L.a.fog_mode != static_cast<GLenum>(param));
    L.a.fog_mode = static_cast<GLenum>(param);
  } else {
    ffgl_fogf(pname, static_cast<float>(param));
  }
}

void ffgl_fogf(GLenum pname, GLfloat param) {
  flush_batch();
  if (pname == GL_FOG_DENSITY) L.a.fog_density = param;
  if (pname == GL_FOG_START) L.a.fog_start = param;
  if (pname == GL_FOG_END) L.a.fog_end = param;
  if (pname == GL_FOG_MODE) L.a.fog_mode = static_cast<GLenum>(param);
}

void ffgl_fogfv(GLenum pname, const GLfloat* params) {
  if (pname == GL_FOG_COLOR) {
    flush_batch();
    std::memcpy(L.a.fog_colour, params, sizeof L.a.fog_colour);
  } else {
    ffgl_fogf(pname, params[0]);
  }
}

void ffgl_blend_func(GLenum source, GLenum destination) {
  if (record(Op::blend_func, source, destination)) return;
  before_change(L.a.blend_source != source || L.a.blend_destination != destination);
  L.a.blend_source = source;
  L.a.blend_destination = destination;
}

void ffgl_depth_func(GLenum func) {
  before_change(L.a.depth_func != func);
  L.a.depth_func = func;
}

void ffgl_depth_mask(GLboolean on) {
  if (record(Op::depth_mask, on)) return;
  before_change(L.a.depth_mask != (on != GL_FALSE));
  L.a.depth_mask = on != GL_FALSE;
}

void ffgl_color_mask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
  // Any non-zero value becomes true, so the comparison sees 1 and 255 as the same.
  const bool mask[4] = {r != GL_FALSE, g != GL_FALSE, b != GL_FALSE, a != GL_FALSE};
  before_change(std::memcmp(mask, L.a.colour_mask, sizeof mask) != 0);
  std::memcpy(L.a.colour_mask, mask, sizeof mask);
}

void ffgl_cull_face(GLenum mode) {
  before_change(L.a.cull_face != mode);
  L.a.cull_face = mode;
}

// No flush is needed, as drawing does not use the clear colour; ffgl_clear sends it through
// apply_pixel_state.
void ffgl_clear_color(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { set4(L.a.clear_colour, r, g, b, a); }

void ffgl_viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  const int v[4] = {x, y, width, height};
  before_change(std::memcmp(v, L.a.viewport, sizeof v) != 0);
  std::memcpy(L.a.viewport, v, sizeof v);
}

void ffgl_scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  const int v[4] = {x, y, width, height};
  before_change(std::memcmp(v, L.a.scissor_box, sizeof v) != 0);
  std::memcpy(L.a.scissor_box, v, sizeof v);
}

void ffgl_push_attrib(GLbitfield mask) {
  // With 16 states saved, a further push is ignored.
  if (L.attrib_depth == kAttribDepth) return;
  L.attrib_stack[L.attrib_depth++] = SavedAttribs{mask, L.a};
}

void ffgl_pop_attrib() {
  if (L.attrib_depth == 0) return;
  // Drawn first, since the lines below may change anything the batch depends on.
  flush_batch();
  const SavedAttribs& s = L.attrib_stack[--L.attrib_depth];
  const Attribs& o = s.attribs;
  Attribs& a = L.a;
  const GLbitfield m = s.mask;
  if (m & GL_CURRENT_BIT) {
    std::memcpy(a.colour, o.colour, sizeof a.colour);
    std::memcpy(a.normal, o.normal, sizeof a.normal);
    std::memcpy(a.tex, o.tex, sizeof a.tex);
  }
  // Flags belong both to their own group and to GL_ENABLE_BIT, so either bit restores them; the
  // other values need the group's bit.
  if (m & (GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT)) a.blend = o.blend;
  if (m & GL_COLOR_BUFFER_BIT) {
    a.blend_source = o.blend_source;
    a.blend_destination = o.blend_destination;
    std::memcpy(a.colour_mask, o.colour_mask, sizeof a.colour_mask);
    std::memcpy(a.clear_colour, o.clear_colour, sizeof a.clear_colour);
  }
  if (m & (GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT)) a.depth_test = o.depth_test;
  if (m & GL_DEPTH_BUFFER_BIT) {
    a.depth_mask = o.depth_mask;
    a.depth_func = o.depth_func;
  }
  if (m & (GL_POLYGON_BIT | GL_ENABLE_BIT)) a.cull = o.cull;
  if (m & GL_POLYGON_BIT) a.cull_face = o.cull_face;
  if (m & (GL_LIGHTING_BIT | GL_ENABLE_BIT)) {
    a.lighting = o.lighting;
    a.colour_material = o.colour_material;
    for (int i = 0; i < kLights; ++i) a.lights[i].on = o.lights[i].on;
  }
  if (m & GL_LIGHTING_BIT) {
    a.shade = o.shade;
    std::memcpy(a.material_ambient, o.material_ambient, sizeof a.material_ambient);
    std::memcpy(a.material_diffuse, o.material_diffuse, sizeof a.material_diffuse);
    std::memcpy(a.scene_ambient, o.scene_ambient, sizeof a.scene_ambient);
    for (int i = 0; i < kLights; ++i) {
      // The flag was already restored by the block above, whose test includes GL_LIGHTING_BIT.
      // Keeping it here leaves this block to the light's other values.
      const bool on = a.lights[i].on;
      a.lights[i] = o.lights[i];
      a.lights[i].on = on;
    }
  }
  if (m & (GL_FOG_BIT | GL_ENABLE_BIT)) a.fog = o.fog;
  if (m & GL_FOG_BIT) {
    a.fog_mode = o.fog_mode;
    a.fog_density = o.fog_density;
    a.fog_start = o.fog_start;
    a.fog_end = o.fog_end;
    std::memcpy(a.fog_colour, o.fog_colour, sizeof a.fog_colour);
  }
  if (m & (GL_TEXTURE_BIT | GL_ENABLE_BIT))
    for (int i = 0; i < kUnits; ++i) a.units[i].enabled = o.units[i].enabled;
  if (m & GL_TEXTURE_BIT) {
    for (int i = 0; i < kUnits; ++i) {
      const bool on = a.units[i].enabled;
      a.units[i] = o.units[i];
      a.units[i].enabled = on;
    }
    a.active_unit = o.active_unit;
    // The real bindings do not go through apply_pixel_state, so they must be set again here. The
    // other restored groups reach the context with the next flush or clear.
    rebind_units();
  }
  if (m & GL_VIEWPORT_BIT) std::memcpy(a.viewport, o.viewport, sizeof a.viewport);
  if (m & (GL_SCISSOR_BIT | GL_ENABLE_BIT)) a.scissor = o.scissor;
  if (m & GL_SCISSOR_BIT) std::memcpy(a.scissor_box, o.scissor_box, sizeof a.scissor_box);
  if (m & GL_TRANSFORM_BIT) a.matrix_mode = o.matrix_mode;
}

// Modes other than GL_PROJECTION select the modelview; there is no texture matrix.
void ffgl_matrix_mode(GLenum mode) { L.a.matrix_mode = mode == GL_PROJECTION ? GL_PROJECTION : GL_MODELVIEW; }

void ffgl_load_identity() {
  // Before the matrix is touched, because a flush still needs the old projection.
  before_matrix_change();
  identity(&top());
}

// No flush and no dirty mark: the new top is a copy, so the current matrix stays the same. A push
// on a full stack is ignored.
void ffgl_push_matrix() {
  if (record(Op::push_matrix)) return;
  if (L.a.matrix_mode == GL_PROJECTION) {
    if (L.projection_depth + 1 < kMatrixDepth) {
      L.projection[L.projection_depth + 1] = L.projection[L.projection_depth];
      ++L.projection_depth;
    }
  } else if (L.modelview_depth + 1 < kMatrixDepth) {
    L.modelview[L.modelview_depth + 1] = L.modelview[L.modelview_depth];
    ++L.modelview_depth;
  }
}

void ffgl_pop_matrix() {
  if (record(Op::pop_matrix)) return;
  before_matrix_change();
  if (L.a.matrix_mode == GL_PROJECTION) {
    // The first matrix is never removed; a pop too many leaves the stack as it is.
    if (L.projection_depth > 0) --L.projection_depth;
  } else if (L.modelview_depth > 0) {
    --L.modelview_depth;
  }
}

void ffgl_translatef(GLfloat x, GLfloat y, GLfloat z) {
  if (record(Op::translate, 0, 0, 0, x, y, z)) return;
  before_matrix_change();
  float* m = top().m;
  // Multiplying by a translation changes only the last column, so it can be done in place. On an
  // identity, (1, 2, 3) gives m[12] = 1, m[13] = 2, m[14] = 3.
  for (int r = 0; r < 4; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void ffgl_translated(GLdouble x, GLdouble y, GLdouble z) {
  ffgl_translatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void ffgl_rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  if (record(Op::rotate, 0, 0, 0, angle, x, y, z)) return;
  const float mag = std::sqrt(x * x + y * y + z * z);
  // An axis of almost no length has no direction, so the call leaves the matrix alone and the
  // batch going.
  if (mag <= 1.0e-4f) return;
  before_matrix_change();
  x /= mag, y /= mag, z /= mag;
  const float s = static_cast<float>(std::sin(angle * kPi / 180.0));
  const float c = static_cast<float>(std::cos(angle * kPi / 180.0));
  const float one_c = 1 - c;
  float r[16] = {};
  // r(row, column) at r[column * 4 + row].
  r[0] = one_c * x * x + c;
  r[4] = one_c * x * y - z * s;
  r[8] = one_c * z * x + y * s;
  r[1] = one_c * x * y + z * s;
  r[5] = one_c * y * y + c;
  r[9] = one_c * y * z - x * s;
  r[2] = one_c * z * x - y * s;
  r[6] = one_c * y * z + x * s;
  r[10] = one_c * z * z + c;
  r[15] = 1;
  multiply(&top(), r);
}

void ffgl_rotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
  ffgl_rotatef(static_cast<float>(angle), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void ffgl_ortho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top_edge, GLdouble near_plane,
                GLdouble far_plane) {
  before_matrix_change();
  const float l = static_cast<float>(left), r = static_cast<float>(right);
  const float b = static_cast<float>(bottom), t = static_cast<float>(top_edge);
  const float n = static_cast<float>(near_plane), f = static_cast<float>(far_plane);
  float m[16] = {};
  // Opposite edges must differ, as their distance is a divisor. With left 0 and right 640, m[0] is
  // 2 / 640 and m[12] is -1, so x = 0 lands on -1 and x = 640 on 1.
  m[0] = 2 / (r - l);
  m[5] = 2 / (t - b);
  m[10] = -2 / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1;
  multiply(&top(), m);
}

void ffglu_perspective(GLdouble fovy, GLdouble aspect, GLdouble near_plane, GLdouble far_plane) {
  // fovy is the full vertical angle in degrees; the formula uses half of it in radians.
  const double radians = fovy / 2 * kPi / 180;
  const double depth = far_plane - near_plane;
  const double sine = std::sin(radians);
  // Values that would divide by zero leave the matrix unchanged.
  if (depth == 0 || sine == 0 || aspect == 0) return;
  before_matrix_change();
  const double cotangent = std::cos(radians) / sine;
  float m[16] = {};
  m[0] = static_cast<float>(cotangent / aspect);
  m[5] = static_cast<float>(cotangent);
  m[10] = static_cast<float>(-(far_plane + near_plane) / depth);
  // Puts minus the eye z into w, which makes far things small after the division. With near 1 and
  // far 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
  m[11] = -1;
  m[14] = static_cast<float>(-2 * near_plane * far_plane / depth);
  multiply(&top(), m);
}

// Does not flush, so successive glBegin and glEnd pairs under the same state share one batch and
// one draw call.
void ffgl_begin(GLenum mode) {
  if (record(Op::begin, mode)) return;
  L.inside = true;
  L.mode = mode;
  L.primitive_count = 0;
}

void ffgl_end() {
  if (record(Op::end)) return;
  L.inside = false;
  // Drops an unfinished primitive: five vertices in GL_TRIANGLES leave one triangle. Finished ones
  // stay in the batch.
  L.primitive_count = 0;
}

void ffgl_vertex2f(GLfloat x, GLfloat y) { vertex(x, y, 0); }
void ffgl_vertex3f(GLfloat x, GLfloat y, GLfloat z) { vertex(x, y, z); }
void ffgl_vertex3fv(const GLfloat* v) { vertex(v[0], v[1], v[2]); }
void ffgl_vertex3d(GLdouble x, GLdouble y, GLdouble z) {
  vertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}
void ffgl_vertex3dv(const GLdouble* v) { ffgl_vertex3d(v[0], v[1], v[2]); }

void ffgl_normal3f(GLfloat x, GLfloat y, GLfloat z) {
  if (record(Op::normal, 0, 0, 0, x, y, z)) return;
  L.a.normal[0] = x;
  L.a.normal[1] = y;
  L.a.normal[2] = z;
}
void ffgl_normal3fv(const GLfloat* v) { ffgl_normal3f(v[0], v[1], v[2]); }
void ffgl_normal3d(GLdouble x, GLdouble y, GLdouble z) {
  ffgl_normal3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void ffgl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  if (record(Op::colour, 0, 0, 0, r, g, b, a)) return;
  set4(L.a.colour, r, g, b, a);
  track_colour_material();
}

void ffgl_color4ubv(const GLubyte* v) { ffgl_color4f(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f); }

void ffgl_multi_tex_coord2f(GLenum unit, GLfloat s, GLfloat t) {
  const int i = static_cast<int>(unit - GL_TEXTURE0);
  if (record(Op::tex_coord, unit, 0, 0, s, t)) return;
  // Checked after recording, so a list may hold a unit out of range; it is then ignored at the
  // replay.
  if (i < 0 || i >= kUnits) return;
  L.a.tex[i][0] = s;
  L.a.tex[i][1] = t;
}

void ffgl_tex_coord2f(GLfloat s, GLfloat t) { ffgl_multi_tex_coord2f(GL_TEXTURE0, s, t); }
void ffgl_tex_coord2fv(const GLfloat* v) { ffgl_tex_coord2f(v[0], v[1]); }
void ffgl_tex_coord2d(GLdouble s, GLdouble t) { ffgl_tex_coord2f(static_cast<float>(s), static_cast<float>(t)); }

void ffgl_active_texture(GLenum unit) {
  if (record(Op::active_texture, unit)) return;
  const int i = static_cast<int>(unit - GL_TEXTURE0);
  if (i < 0 || i >= kUnits) return;
  L.a.active_unit = i;
  // The real unit has to follow, because ffgl_bind_texture and ffgl_tex_parameteri act on
  // whichever one is active in the context.
  glActiveTexture(unit);
}

void ffgl_client_active_texture(GLenum) {}

GLuint ffgl_gen_lists(GLsizei range) {
  if (range <= 0) return 0;
  // Names are the table index plus 1, as 0 means no list. With 3 lists in the table, a range of 2
  // gives back 4 and makes room for lists 4 and 5.
  const GLuint first = static_cast<GLuint>(L.lists.size()) + 1;
  L.lists.resize(L.lists.size() + static_cast<size_t>(range));
  return first;
}

void ffgl_new_list(GLuint list, GLenum) {
  // An unknown name, or a list begun while another is being compiled, is ignored.
  if (list == 0 || list > L.lists.size() || L.compiling) return;
  L.lists[list - 1].clear();
  L.compiling = list;
}

void ffgl_end_list() { L.compiling = 0; }

void ffgl_call_list(GLuint list) {
  // Inside another list the name alone is stored, so the replay uses what the called list holds at
  // that time.
  if (record(Op::call_list, 0, 0, static_cast<GLint>(list))) return;
  // The depth check ends a list that calls itself: calls nest nine deep, with call_depth from 0 to
  // 8, and the tenth does nothing.
  if (list == 0 || list > L.lists.size() || L.call_depth > 8) return;
  ++L.call_depth;
  // By index: a list may call others, which never resizes the table.
  const std::vector<ListOp>& ops = L.lists[list - 1];
  // No list is being compiled here, or the call would have been recorded above, so these entry
  // points act instead of storing.
  for (const ListOp& o : ops) {
    const float* f = o.f;
    switch (o.op) {
      case Op::begin: ffgl_begin(o.e0); break;
      case Op::end: ffgl_end(); break;
      case Op::vertex: vertex(f[0], f[1], f[2]); break;
      case Op::normal: ffgl_normal3f(f[0], f[1], f[2]); break;
      case Op::colour: ffgl_color4f(f[0], f[1], f[2], f[3]); break;
      case Op::tex_coord: ffgl_multi_tex_coord2f(o.e0, f[0], f[1]); break;
      case Op::bind_texture: ffgl_bind_texture(o.e0, static_cast<GLuint>(o.i)); break;
      case Op::tex_parameter: ffgl_tex_parameteri(GL_TEXTURE_2D, o.e0, o.i); break;
      case Op::tex_env: ffgl_tex_envi(GL_TEXTURE_ENV, o.e0, o.i); break;
      case Op::enable: ffgl_enable(o.e0); break;
      case Op::disable: ffgl_disable(o.e0); break;
      case Op::push_matrix: ffgl_push_matrix(); break;
      case Op::pop_matrix: ffgl_pop_matrix(); break;
      case Op::translate: ffgl_translatef(f[0], f[1], f[2]); break;
      case Op::rotate: ffgl_rotatef(f[0], f[1], f[2], f[3]); break;
      case Op::call_list: ffgl_call_list(static_cast<GLuint>(o.i)); break;
      case Op::shade_model: ffgl_shade_model(o.e0); break;
      case Op::blend_func: ffgl_blend_func(o.e0, o.e1); break;
      case Op::depth_mask: ffgl_depth_mask(static_cast<GLboolean>(o.e0)); break;
      case Op::active_texture: ffgl_active_texture(o.e0); break;
    }
  }
  --L.call_depth;
}

void ffgl_delete_lists(GLuint list, GLsizei range) {
  for (GLsizei i = 0; i < range; ++i)
    if (list + i >= 1 && list + i <= L.lists.size()) {
      // Emptied but not removed, so the names of later lists keep their places. Calling an emptied
      // list does nothing.
      L.lists[list + i - 1].clear();
      L.lists[list + i - 1].shrink_to_fit();
    }
}

void ffgl_gen_textures(GLsizei n, GLuint* names) {
  glGenTextures(n, names);
  // GL may hand out a deleted name again, and deleting leaves the old record standing, so it is
  // cleared here.
  for (GLsizei i = 0; i < n; ++i)
    if (TextureRecord* t = const_cast<TextureRecord*>(record_of(names[i]))) *t = TextureRecord{};
}

void ffgl_delete_textures(GLsizei n, const GLuint* names) {
  // Waiting vertices may still use these textures.
  flush_batch();
  glDeleteTextures(n, names);
  for (GLsizei i = 0; i < n; ++i)
    for (Unit& u : L.a.units)
      if (u.texture == names[i]) u.texture = 0;  // deleting a bound texture binds 0
}

void ffgl_bind_texture(GLenum, GLuint name) {
  if (record(Op::bind_texture, GL_TEXTURE_2D, 0, static_cast<GLint>(name))) return;
  Unit& u = L.a.units[L.a.active_unit];
  before_change(u.texture != name);
  u.texture = name;
  // Bound in the context at once rather than at the flush, which is why a waiting batch had to be
  // drawn before.
  glBindTexture(GL_TEXTURE_2D, name);
}

void ffgl_tex_parameteri(GLenum, GLenum pname, GLint param) {
  if (record(Op::tex_parameter, pname, 0, param)) return;
  // The parameters belong to the texture, which the waiting vertices may be using.
  flush_batch();
  if (pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T) {
    TextureRecord* t = bound_record();
    if (param == GL_CLAMP) {
      if (t) t->border = true;
      param = GL_CLAMP_TO_EDGE;  // the border's share is added by the program
    } else if (t) {
      t->border = false;
    }
  }
  if (pname == GL_TEXTURE_MAG_FILTER)
    if (TextureRecord* t = bound_record()) t->nearest = param == GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, pname, param);
}

void ffgl_tex_envi(GLenum, GLenum pname, GLint param) {
  if (record(Op::tex_env, pname, 0, param)) return;
  Unit& u = L.a.units[L.a.active_unit];
  flush_batch();
  // Nothing is sent to the context: the modes take effect through current_key and the scale
  // through a uniform.
  if (pname == GL_TEXTURE_ENV_MODE) u.env_mode = static_cast<GLenum>(param);
  if (pname == GL_COMBINE_RGB_ARB) u.combine_rgb = static_cast<GLenum>(param);
  if (pname == GL_RGB_SCALE_ARB) u.rgb_scale = static_cast<float>(param);
  // Sources and operands: only previous minus texture, on colours, is drawn.
}

void ffgl_copy_tex_image2d(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width,
                           GLsizei height, GLint border) {
  // The waiting vertices must be in the framebuffer before it is copied.
  flush_batch();
  glCopyTexImage2D(target, level, format, x, y, width, height, border);
  if (TextureRecord* t = bound_record()) {
    // The record keeps the full size; sizes of smaller levels are derived from it.
    if (level == 0) t->width = width, t->height = height;
    t->alpha_only = false;
  }
}

void ffgl_get_tex_image(GLenum, GLint level, GLenum format, GLenum type, void* pixels) {
  const TextureRecord* t = bound_record();
  // Without a known size nothing is read, and the caller's buffer stays untouched.
  if (!t || t->width == 0) return;
  flush_batch();
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  if (!L.read_framebuffer) glGenFramebuffers(1, &L.read_framebuffer);
  // OpenGL ES cannot read a texture directly, so the level is attached to a framebuffer and its
  // pixels are read from there. The bindings found above are put back at the end, directly in the
  // context.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, L.read_framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         L.a.units[L.a.active_unit].texture, level);
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // Rows without padding: a row of 3 RGB texels takes 9 bytes, where an alignment of 4 would make
  // it 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, box_level_size(t->width, level), box_level_size(t->height, level), format, type, pixels);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  // Detached, so that the framebuffer does not hold on to the texture.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

GLint ffglu_build2d_mipmaps(GLenum target, GLint components, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* data) {
  // A power of two has one bit set, so 64 & 63 is 0, while 48 & 47 is 32 and is refused.
  if (type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0 || (width & (width - 1)) || (height & (height - 1)))
    return GL_INVALID_VALUE;  // only the power-of-two byte images the show makes
  const bool alpha = format == GL_ALPHA;
  // Formats other than GL_ALPHA and GL_RGB are taken as 4 bytes a texel.
  const int channels = alpha ? 1 : format == GL_RGB ? 3 : 4;
  const GLenum internal = alpha ? GL_ALPHA : channels == 3 ? GL_RGB8 : GL_RGBA8;
  (void)components;
  flush_batch();
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Carries the formats through the callback's context pointer, because a lambda with captures
  // cannot become the plain function pointer BoxUpload.
  struct Upload {
    GLenum target, internal, format;
  } upload{target, internal, format};
  box_mipmap_chain(
      static_cast<const unsigned char*>(data), width, height, channels,
      [](int level, int w, int h, const unsigned char* texels, void* context) {
        const Upload& u = *static_cast<const Upload*>(context);
        glTexImage2D(u.target, level, static_cast<GLint>(u.internal), w, h, 0, u.format, GL_UNSIGNED_BYTE, texels);
      },
      &upload);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  if (TextureRecord* t = bound_record()) {
    t->width = width;
    t->height = height;
    t->alpha_only = alpha;
  }
  return 0;
}

void ffgl_clear(GLbitfield mask) {
  flush_batch();
  // Needed besides the flush, which sends nothing when the batch is empty: clearing obeys the
  // scissor box, the colour and depth masks and the clear colour.
  apply_pixel_state();
  glClear(mask);
}

void ffgl_read_pixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
  flush_batch();
  glReadPixels(x, y, width, height, format, type, pixels);
}

void ffgl_pixel_storei(GLenum pname, GLint param) { glPixelStorei(pname, param); }

void ffgl_draw_buffer(GLenum buffer) {
  flush_batch();
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  // Applies to the window's own framebuffer only; a bound framebuffer object keeps its buffers.
  if (bound == 0) glDrawBuffers(1, &buffer);
}

void ffgl_read_buffer(GLenum buffer) {
  flush_batch();
  GLint bound = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
  if (bound == 0) glReadBuffer(buffer);
}

void ffgl_finish() {
  flush_batch();
  glFinish();
}

// Unlike ffgl_flush, which just draws the batch, this also passes glFlush on to the driver.
void ffgl_flush_commands() {
  flush_batch();
  glFlush();
}

void ffgl_get_integerv(GLenum pname, GLint* values) { glGetIntegerv(pname, values); }

void ffgl_get_floatv(GLenum pname, GLfloat* values) {
  // The two matrices exist only in the layer, so they are answered from L; the context is asked
  // for the rest.
  if (pname == GL_MODELVIEW_MATRIX) std::memcpy(values, L.modelview[L.modelview_depth].m, 16 * sizeof(float));
  else if (pname == GL_PROJECTION_MATRIX) std::memcpy(values, L.projection[L.projection_depth].m, 16 * sizeof(float));
  else glGetFloatv(pname, values);
}

const GLubyte* ffgl_get_string(GLenum name) {
  // OpenGL ES 3 has framebuffer objects with blits and two texture units in
  // its core.
  if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>("GL_ARB_framebuffer_object GL_ARB_multitexture");
  return glGetString(name);
}

GLenum ffgl_get_error() { return glGetError(); }

// ---------------------------------------------------------------- looked-up calls

namespace {

void bind_framebuffer(GLenum target, GLuint framebuffer) {
  // The waiting vertices belong to the framebuffer bound until now.
  flush_batch();
  glBindFramebuffer(target, framebuffer);
}

void blit_framebuffer(GLint x0, GLint y0, GLint x1, GLint y1, GLint u0, GLint v0, GLint u1, GLint v1, GLbitfield mask,
                      GLenum filter) {
  flush_batch();
  apply_pixel_state();  // the blit obeys the scissor test and the colour mask
  glBlitFramebuffer(x0, y0, x1, y1, u0, v0, u1, v1, mask, filter);
}

// Accepts the call and does nothing, so code that looks it up gets a function it can call.
void framebuffer_parameter(GLenum, GLenum, GLint) {}

struct NamedCall {
  const char* name;
  void* call;
};

}  // namespace

void* ffgl_proc_address(const char* name) {
  // Calls that touch the layer's state or need the batch drawn first lead to its own functions;
  // the others lead straight to the driver. Each function must have the signature of the GL
  // function it stands for, as callers use it through a cast pointer.
  static const NamedCall calls[] = {
      {"glActiveTextureARB", reinterpret_cast<void*>(&ffgl_active_texture)},
      {"glActiveTexture", reinterpret_cast<void*>(&ffgl_active_texture)},
      {"glClientActiveTextureARB", reinterpret_cast<void*>(&ffgl_client_active_texture)},
      {"glMultiTexCoord2fARB", reinterpret_cast<void*>(&ffgl_multi_tex_coord2f)},
      {"glMultiTexCoord2f", reinterpret_cast<void*>(&ffgl_multi_tex_coord2f)},
      {"glBindFramebuffer", reinterpret_cast<void*>(&bind_framebuffer)},
      {"glBlitFramebuffer", reinterpret_cast<void*>(&blit_framebuffer)},
      {"glFramebufferParameteri", reinterpret_cast<void*>(&framebuffer_parameter)},
      {"glGenFramebuffers", reinterpret_cast<void*>(&glGenFramebuffers)},
      {"glDeleteFramebuffers", reinterpret_cast<void*>(&glDeleteFramebuffers)},
      {"glGenRenderbuffers", reinterpret_cast<void*>(&glGenRenderbuffers)},
      {"glDeleteRenderbuffers", reinterpret_cast<void*>(&glDeleteRenderbuffers)},
      {"glBindRenderbuffer", reinterpret_cast<void*>(&glBindRenderbuffer)},
      {"glRenderbufferStorage", reinterpret_cast<void*>(&glRenderbufferStorage)},
      {"glFramebufferRenderbuffer", reinterpret_cast<void*>(&glFramebufferRenderbuffer)},
      {"glCheckFramebufferStatus", reinterpret_cast<void*>(&glCheckFramebufferStatus)},
  };
  if (!name) return nullptr;
  for (const NamedCall& c : calls)
    if (std::strcmp(c.name, name) == 0) return c.call;
  // Null tells gl_proc_address to ask SDL instead.
  return nullptr;
}
