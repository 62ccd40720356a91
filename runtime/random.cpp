#include "runtime/random.h"

namespace {
thread_local uint32_t state = 1;  // the sequence before any seeding, as after seed 1
}

void rand_seed(uint32_t seed) { state = seed; }

uint32_t rand_state() { return state; }

int rand_next() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 32767u);
}
