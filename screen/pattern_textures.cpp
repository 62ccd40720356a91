/*
 * Turns the pattern series into GL textures, either by uploading each image as the series hands it
 * over or by uploading copies stored earlier by pattern_textures_prepare. Both ways use the same
 * upload step and end at the same random state. The stored copies are shared without a lock, so
 * preparing must finish before pattern_textures_init starts.
 */
#include "screen/pattern_textures.h"

#include "runtime/arena.h"
#include "runtime/random.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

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
  // The environment mode belongs to the active texture unit, not to the bound texture.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// What pattern_textures_prepare computed for pattern_textures_init.
struct PreparedPatterns {
  bool ready;
  int count;
  PatternImage order[kPatternImages];
  uint32_t rand_after;  // the random sequence's state after the series
  uint8_t images[kPatternImages][kPatternBytes];
  uint8_t first[kPatternBytes], second[kPatternBytes];  // the series' scratch images
};
PreparedPatterns prepared;

void keep_pattern(void*, PatternImage which, const uint8_t* rgba) {
  if (prepared.count >= kPatternImages) return;
  prepared.order[prepared.count] = which;
  // The copy is needed because the series reuses its scratch: `first` holds the grey wave, then
  // each of the eight stroke patterns in turn.
  std::memcpy(prepared.images[prepared.count++], rgba, kPatternBytes);
}

}  // namespace

void pattern_textures_prepare() {
  prepared.count = 0;
  pattern_series(prepared.first, prepared.second, keep_pattern, nullptr);
  prepared.rand_after = rand_state();
  prepared.ready = true;
}

int pattern_textures_init() {
  auto* first = static_cast<uint8_t*>(arena_alloc(kPatternBytes));
  auto* second = static_cast<uint8_t*>(arena_alloc(kPatternBytes));
  if (!first || !second) return 0;

  glEnable(GL_TEXTURE_2D);
  glGenTextures(kPatternImages, ptex.names);
  glGenTextures(1, &ptex.capture);
  if (prepared.ready) {
    for (int i = 0; i < prepared.count; ++i) upload_pattern(nullptr, prepared.order[i], prepared.images[i]);
    // The series did not run here, so its final random state is restored for later draws to match
    // the other branch.
    rand_seed(prepared.rand_after);
    prepared.ready = false;
  } else {
    pattern_series(first, second, upload_pattern, nullptr);
  }
  glDisable(GL_TEXTURE_2D);
  return 1;
}

unsigned pattern_texture(PatternImage which) {
  // kPatternImages is itself an enum value, so it is refused along with other out-of-range values.
  return which >= 0 && which < kPatternImages ? ptex.names[which] : 0;
}

unsigned capture_texture() { return ptex.capture; }
