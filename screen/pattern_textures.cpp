#include "screen/pattern_textures.h"

#include "runtime/arena.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

struct PatternTextureRecord {
  GLuint names[kPatternImages];
  GLuint capture;
};
PatternTextureRecord ptex;

void upload_pattern(void*, PatternImage which, const uint8_t* rgba) {
  // The waves are smooth and may be filtered; the strokes are one texel wide
  // and must stay crisp.
  const bool wave = which < kLineGrey0;
  glBindTexture(GL_TEXTURE_2D, ptex.names[which]);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, kPatternSide, kPatternSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, wave ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, wave ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace

int pattern_textures_init() {
  auto* first = static_cast<uint8_t*>(arena_alloc(kPatternBytes));
  auto* second = static_cast<uint8_t*>(arena_alloc(kPatternBytes));
  if (!first || !second) return 0;

  glEnable(GL_TEXTURE_2D);
  glGenTextures(kPatternImages, ptex.names);
  glGenTextures(1, &ptex.capture);
  pattern_series(first, second, upload_pattern, nullptr);
  glDisable(GL_TEXTURE_2D);
  return 1;
}

unsigned pattern_texture(PatternImage which) {
  return which >= 0 && which < kPatternImages ? ptex.names[which] : 0;
}

unsigned capture_texture() { return ptex.capture; }
