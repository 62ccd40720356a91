// The two GLU functions the show calls, made here so that no GLU library is
// linked: the same matrix (in doubles) and the same mipmap chain (a box
// filter, platform/gles/box_mipmaps.h) as GLU's own, so the pictures are the
// same to the byte.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "platform/gles/box_mipmaps.h"

extern "C" {

void GLAPIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
  const double radians = fovy / 2 * 3.14159265358979323846 / 180;
  const double depth = zFar - zNear;
  const double sine = std::sin(radians);
  if (depth == 0 || sine == 0 || aspect == 0) return;
  const double cotangent = std::cos(radians) / sine;
  GLdouble m[16] = {};
  m[0] = cotangent / aspect;
  m[5] = cotangent;
  m[10] = -(zFar + zNear) / depth;
  m[11] = -1;
  m[14] = -2 * zNear * zFar / depth;
  glMultMatrixd(m);
}

// Power-of-two images of bytes only, which is all the show makes; the levels
// are uploaded rows packed, and the unpack alignment is left as it was.
GLint GLAPIENTRY gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                                   GLenum format, GLenum type, const void* data) {
  if (type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0 || (width & (width - 1)) || (height & (height - 1)))
    return GLU_INVALID_VALUE;
  const int channels = format == GL_ALPHA || format == GL_LUMINANCE ? 1 : format == GL_RGB ? 3 : 4;
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  struct Upload {
    GLenum target;
    GLint internal;
    GLenum format;
  } upload{target, internalFormat, format};
  box_mipmap_chain(
      static_cast<const unsigned char*>(data), width, height, channels,
      [](int level, int w, int h, const unsigned char* texels, void* context) {
        const Upload& u = *static_cast<const Upload*>(context);
        glTexImage2D(u.target, level, u.internal, w, h, 0, u.format, GL_UNSIGNED_BYTE, texels);
      },
      &upload);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return 0;
}

}  // extern "C"
