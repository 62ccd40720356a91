#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The sequence written out from its definition, independently of the code:
// s = s * 214013 + 2531011 (mod 2^32), value = (s >> 16) & 32767.
int reference_draw(uint64_t& s) {
  s = (s * 214013u + 2531011u) % 4294967296u;
  return static_cast<int>((s >> 16) & 32767u);
}

TEST(Random, FirstValuesFollowTheFormula) {
  for (uint32_t seed : {0u, 12345678u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    rand_seed(seed);
    uint64_t s = seed;
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(rand_next(), reference_draw(s)) << seed << " draw " << i;
  }
}

TEST(Random, KnownValuesAfterSeeding) {
  struct Case {
    uint32_t seed;
    int first[5];
  };
  // Seed 0: the first state is 2531011 = 0x00269EC3, so the first value is
  // 0x26 = 38. The rest were worked out with exact integer arithmetic.
  const Case cases[] = {
      {0, {38, 7719, 21238, 2437, 8855}},
      {12345678, {11188, 29462, 10945, 26170, 10388}},
  };
  for (const Case& c : cases) {
    rand_seed(c.seed);
    for (int v : c.first) EXPECT_EQ(rand_next(), v) << "seed " << c.seed;
  }
}

TEST(Random, ReseedingRestartsTheSequence) {
  rand_seed(77);
  int a = rand_next(), b = rand_next();
  rand_seed(77);
  EXPECT_EQ(rand_next(), a);
  EXPECT_EQ(rand_next(), b);
}

}  // namespace
