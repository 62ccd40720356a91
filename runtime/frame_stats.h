// FrameStats: the last `capacity` samples of a quantity, with running sums.
#pragma once

struct FrameStats {
  int capacity;   // samples kept
  int pos;        // index of the newest sample, -1 while empty
  int count;      // samples held, 0..capacity
  double sum_sq;  // running sum of the squares of the held samples
  double sum;     // running sum of the held samples
  double* items;  // capacity samples, 0 at creation
};

// A zeroed ring from the heap. Aborts when the size would overflow (the show
// only asks for 48).
FrameStats* stats_create(int capacity);
void stats_destroy(FrameStats* ring);

// Replaces the oldest sample; the sums are updated, never recomputed.
void stats_add(FrameStats* ring, double x);
double stats_mean(const FrameStats* ring);    // 0 while empty
double stats_stddev(const FrameStats* ring);  // sample deviation; largest double below 2 samples
double stats_last(const FrameStats* ring);    // newest sample, 0 while empty
