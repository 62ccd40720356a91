// <GL/gl.h> in a build over the fixed-function layer: the layer's calls
// under the fixed-function names (see platform/gles/ffgl.h).
#pragma once

#include "platform/gles/ffgl.h"

// A desktop GL type that OpenGL ES does not define.
typedef double GLclampd;

// These macros replace the bare name wherever it appears after this header, in declarations and
// function pointers as well as calls. A GL name without a line here keeps its own name and must be
// found elsewhere. glEnable exists in OpenGL ES too, but there it rejects fixed-function
// capabilities such as GL_LIGHTING.
#define glEnable ffgl_enable
#define glDisable ffgl_disable
#define glShadeModel ffgl_shade_model
#define glColorMaterial ffgl_color_material
#define glLightfv ffgl_lightfv
#define glFogi ffgl_fogi
#define glFogf ffgl_fogf
#define glFogfv ffgl_fogfv
#define glBlendFunc ffgl_blend_func
#define glDepthFunc ffgl_depth_func
#define glDepthMask ffgl_depth_mask
#define glColorMask ffgl_color_mask
#define glCullFace ffgl_cull_face
#define glClearColor ffgl_clear_color
#define glViewport ffgl_viewport
#define glScissor ffgl_scissor
#define glPushAttrib ffgl_push_attrib
#define glPopAttrib ffgl_pop_attrib
// OpenGL ES 3.0 has no matrix stacks, so these have no core call to fall back on.
#define glMatrixMode ffgl_matrix_mode
#define glLoadIdentity ffgl_load_identity
#define glPushMatrix ffgl_push_matrix
#define glPopMatrix ffgl_pop_matrix
#define glTranslatef ffgl_translatef
#define glTranslated ffgl_translated
#define glRotatef ffgl_rotatef
#define glRotated ffgl_rotated
#define glOrtho ffgl_ortho
// Immediate mode is also absent from OpenGL ES 3.0, as are the display lists below.
#define glBegin ffgl_begin
#define glEnd ffgl_end
#define glVertex2f ffgl_vertex2f
#define glVertex3f ffgl_vertex3f
#define glVertex3fv ffgl_vertex3fv
#define glVertex3d ffgl_vertex3d
#define glVertex3dv ffgl_vertex3dv
#define glNormal3f ffgl_normal3f
#define glNormal3fv ffgl_normal3fv
#define glNormal3d ffgl_normal3d
#define glColor4f ffgl_color4f
#define glColor4ubv ffgl_color4ubv
#define glTexCoord2f ffgl_tex_coord2f
#define glTexCoord2fv ffgl_tex_coord2fv
#define glTexCoord2d ffgl_tex_coord2d
#define glGenLists ffgl_gen_lists
#define glNewList ffgl_new_list
#define glEndList ffgl_end_list
#define glCallList ffgl_call_list
#define glDeleteLists ffgl_delete_lists
#define glGenTextures ffgl_gen_textures
#define glDeleteTextures ffgl_delete_textures
#define glBindTexture ffgl_bind_texture
#define glTexParameteri ffgl_tex_parameteri
#define glTexEnvi ffgl_tex_envi
#define glCopyTexImage2D ffgl_copy_tex_image2d
#define glGetTexImage ffgl_get_tex_image
#define glClear ffgl_clear
#define glReadPixels ffgl_read_pixels
#define glPixelStorei ffgl_pixel_storei
#define glDrawBuffer ffgl_draw_buffer
#define glReadBuffer ffgl_read_buffer
#define glFinish ffgl_finish
// The one target that departs from the naming pattern: it is ffgl_flush_commands, not ffgl_flush.
#define glFlush ffgl_flush_commands
#define glGetIntegerv ffgl_get_integerv
#define glGetFloatv ffgl_get_floatv
#define glGetString ffgl_get_string
#define glGetError ffgl_get_error
