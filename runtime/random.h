// The show's one random sequence.
//
// Sample synthesis, the procedural and pattern textures, the scenes' tables
// and the stroke jitter all draw from this single generator, and each user
// seeds it where its images or sounds require. The sequence is fixed: a
// 32-bit state s; seeding sets s; each draw sets s = s * 214013 + 2531011
// (mod 2^32) and yields (s >> 16) & 32767. The C library's rand() is a
// different sequence, so it is never used.
//
// Each thread has its own state: work done ahead on a start-up thread draws
// from its own sequence and hands its final state on with rand_state().
#pragma once
#include <cstdint>

constexpr int kRandMax = 32767;

void rand_seed(uint32_t seed);  // s = seed
int rand_next();                // 0..32767
uint32_t rand_state();          // s, for rand_seed to continue from
