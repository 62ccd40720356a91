// The start-up worker: the texture program and the pattern images computed
// on a thread of their own while nothing else runs, then taken by their init
// routines, give the same textures, copies and random sequence as the
// routines computing them themselves.
#include "show/startup_work.h"

#include "runtime/arena.h"
#include "runtime/random.h"
#include "screen/pattern_textures.h"
#include "support/gl_context.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// What the two routines leave behind.
struct Made {
  std::vector<std::vector<uint8_t>> copies, textures, patterns;
  uint32_t rand_after = 0;
};

std::vector<uint8_t> level_zero(unsigned name, int side) {
  std::vector<uint8_t> texels(static_cast<size_t>(side) * side * 4);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

// The two routines in the show's order, from a random sequence left
// elsewhere by whatever ran before them (the music's synthesis).
Made run_routines(uint32_t rand_before) {
  Made made;
  texture_program_reset();
  EXPECT_EQ(arena_init(kArenaSize), 1);
  rand_seed(rand_before);
  EXPECT_EQ(texture_program_init(), 1);
  EXPECT_EQ(pattern_textures_init(), 1);
  made.rand_after = rand_state();
  for (int i = 0; i < texture_upload_count(); ++i) {
    made.copies.emplace_back(texture_copy(i), texture_copy(i) + kTextureBytes);
    made.textures.push_back(level_zero(texture_id(i), 256));
  }
  for (int k = 0; k < kPatternImages; ++k)
    made.patterns.push_back(level_zero(pattern_texture(static_cast<PatternImage>(k)), kPatternSide));
  arena_release();
  return made;
}

TEST(StartupWork, WorkDoneAheadOnItsThreadMakesWhatTheRoutinesMake) {
  ASSERT_TRUE(test_gl_open());
  const Made inline_made = run_routines(12345);
  ASSERT_EQ(inline_made.copies.size(), 8u);

  // On the main thread the sequence is somewhere else again when the
  // routines take the work: they must leave it where they would have.
  rand_seed(777);
  startup_work_begin();
  startup_work_finish();
  const Made ahead = run_routines(999);
  EXPECT_EQ(ahead.rand_after, inline_made.rand_after);
  ASSERT_EQ(ahead.copies.size(), inline_made.copies.size());
  for (size_t i = 0; i < ahead.copies.size(); ++i) {
    EXPECT_EQ(ahead.copies[i], inline_made.copies[i]) << "copy " << i;
    EXPECT_EQ(ahead.textures[i], inline_made.textures[i]) << "texture " << i;
  }
  for (int k = 0; k < kPatternImages; ++k) EXPECT_EQ(ahead.patterns[k], inline_made.patterns[k]) << "pattern " << k;

  // The work is taken once: a second start-up computes for itself.
  const Made again = run_routines(4242);
  EXPECT_EQ(again.rand_after, inline_made.rand_after);
  EXPECT_EQ(again.copies, inline_made.copies);
}

}  // namespace
