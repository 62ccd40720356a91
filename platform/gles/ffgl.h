// The fixed-function OpenGL the show draws with, carried over OpenGL ES 3
// (and so WebGL 2): immediate mode, display lists, the matrix and attribute
// stacks, per-vertex lighting, fog, two texture units with the modulate and
// subtract-combine environments, GLU's perspective and mipmaps.
//
// Code written for fixed-function GL includes <GL/gl.h> as ever; in a build
// over this layer that header is platform/gles/include/GL/gl.h, which maps
// each gl* name onto the ffgl_* call of the same name here. Vertices are
// transformed by the modelview matrix as they arrive and batched; the batch
// is drawn with a program generated for the state in use whenever a state
// that the picture depends on changes, before anything reads or clears a
// buffer, and at ffgl_flush(). Only what the show calls is covered; other
// values are ignored.
#pragma once

#include <GLES3/gl3.h>

#include "platform/gles/ffgl_enums.h"

typedef double GLdouble;

// Draws what is batched. Call before swapping buffers.
void ffgl_flush();
// Forgets every object of the current context (programs, buffers, lists,
// texture records) and returns the state to GL's defaults: after the context
// is deleted, before the next is made.
void ffgl_context_lost();
// The layer's own entry for an extension function the show looks up by name
// (multitexture, framebuffer binding and blit), or null.
void* ffgl_proc_address(const char* name);
// Generated programs so far (for tests and figures).
int ffgl_program_count();

// State.
void ffgl_enable(GLenum cap);
void ffgl_disable(GLenum cap);
void ffgl_shade_model(GLenum mode);
void ffgl_color_material(GLenum face, GLenum mode);
void ffgl_lightfv(GLenum light, GLenum pname, const GLfloat* params);
void ffgl_fogi(GLenum pname, GLint param);
void ffgl_fogf(GLenum pname, GLfloat param);
void ffgl_fogfv(GLenum pname, const GLfloat* params);
void ffgl_blend_func(GLenum source, GLenum destination);
void ffgl_depth_func(GLenum func);
void ffgl_depth_mask(GLboolean on);
void ffgl_color_mask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void ffgl_cull_face(GLenum mode);
void ffgl_clear_color(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void ffgl_viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void ffgl_scissor(GLint x, GLint y, GLsizei width, GLsizei height);
void ffgl_push_attrib(GLbitfield mask);
void ffgl_pop_attrib();

// Matrices.
void ffgl_matrix_mode(GLenum mode);
void ffgl_load_identity();
void ffgl_push_matrix();
void ffgl_pop_matrix();
void ffgl_translatef(GLfloat x, GLfloat y, GLfloat z);
void ffgl_translated(GLdouble x, GLdouble y, GLdouble z);
void ffgl_rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void ffgl_rotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z);
void ffgl_ortho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane, GLdouble far_plane);
void ffglu_perspective(GLdouble fovy, GLdouble aspect, GLdouble near_plane, GLdouble far_plane);

// Immediate mode (GL_QUADS, GL_TRIANGLES, GL_LINES).
void ffgl_begin(GLenum mode);
void ffgl_end();
void ffgl_vertex2f(GLfloat x, GLfloat y);
void ffgl_vertex3f(GLfloat x, GLfloat y, GLfloat z);
void ffgl_vertex3fv(const GLfloat* v);
void ffgl_vertex3d(GLdouble x, GLdouble y, GLdouble z);
void ffgl_vertex3dv(const GLdouble* v);
void ffgl_normal3f(GLfloat x, GLfloat y, GLfloat z);
void ffgl_normal3fv(const GLfloat* v);
void ffgl_normal3d(GLdouble x, GLdouble y, GLdouble z);
void ffgl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void ffgl_color4ubv(const GLubyte* v);
void ffgl_tex_coord2f(GLfloat s, GLfloat t);
void ffgl_tex_coord2fv(const GLfloat* v);
void ffgl_tex_coord2d(GLdouble s, GLdouble t);
void ffgl_multi_tex_coord2f(GLenum unit, GLfloat s, GLfloat t);
void ffgl_active_texture(GLenum unit);
void ffgl_client_active_texture(GLenum unit);  // no arrays are drawn: nothing to do

// Display lists (GL_COMPILE only).
GLuint ffgl_gen_lists(GLsizei range);
void ffgl_new_list(GLuint list, GLenum mode);
void ffgl_end_list();
void ffgl_call_list(GLuint list);
void ffgl_delete_lists(GLuint list, GLsizei range);

// Textures.
void ffgl_gen_textures(GLsizei n, GLuint* names);
void ffgl_delete_textures(GLsizei n, const GLuint* names);
void ffgl_bind_texture(GLenum target, GLuint name);
void ffgl_tex_parameteri(GLenum target, GLenum pname, GLint param);
void ffgl_tex_envi(GLenum target, GLenum pname, GLint param);
void ffgl_copy_tex_image2d(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width, GLsizei height,
                           GLint border);
void ffgl_get_tex_image(GLenum target, GLint level, GLenum format, GLenum type, void* pixels);
GLint ffglu_build2d_mipmaps(GLenum target, GLint components, GLsizei width, GLsizei height, GLenum format, GLenum type,
                            const void* data);

// Buffers and queries.
void ffgl_clear(GLbitfield mask);
void ffgl_read_pixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);
void ffgl_pixel_storei(GLenum pname, GLint param);
void ffgl_draw_buffer(GLenum buffer);
void ffgl_read_buffer(GLenum buffer);
void ffgl_finish();
void ffgl_flush_commands();  // glFlush
void ffgl_get_integerv(GLenum pname, GLint* values);
void ffgl_get_floatv(GLenum pname, GLfloat* values);
const GLubyte* ffgl_get_string(GLenum name);
GLenum ffgl_get_error();
