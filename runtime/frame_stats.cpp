/*
 * Keeps a ring of samples whose mean and deviation come from two running sums, which stats_add
 * keeps in step with the ring so that no query walks it.
 */
#include "runtime/frame_stats.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

FrameStats* stats_create(int capacity) {
  if (capacity < 1 || static_cast<uint64_t>(capacity) > SIZE_MAX / sizeof(double)) std::abort();
  auto* ring = static_cast<FrameStats*>(std::calloc(1, sizeof(FrameStats)));
  auto* items = static_cast<double*>(std::calloc(static_cast<size_t>(capacity), sizeof(double)));
  if (!ring || !items) std::abort();
  ring->capacity = capacity;
  ring->pos = -1;
  ring->items = items;
  return ring;
}

void stats_destroy(FrameStats* ring) {
  if (!ring) return;
  std::free(ring->items);
  std::free(ring);
}

// With capacity 3 holding 1, 2, 3, adding 4 wraps pos to 0 and drops the 1: sum goes from 6 to 9,
// sum_sq from 14 to 29.
void stats_add(FrameStats* ring, double x) {
  ring->pos += 1;
  if (ring->pos == ring->capacity) ring->pos = 0;
  double old = ring->items[ring->pos];  // 0 while the ring is still filling
  ring->sum += x - old;
  ring->sum_sq += x * x - old * old;
  ring->items[ring->pos] = x;
  if (ring->count < ring->capacity) ring->count += 1;
}

double stats_mean(const FrameStats* ring) { return ring->count <= 0 ? 0.0 : ring->sum / ring->count; }

double stats_stddev(const FrameStats* ring) {
  if (ring->count < 2) return DBL_MAX;
  double n = ring->count;
  // Samples 4, 2, 3 give sqrt((29 - 81 / 3) / 2) = 1.
  return std::sqrt((ring->sum_sq - ring->sum * ring->sum / n) / (n - 1));
}

double stats_last(const FrameStats* ring) { return ring->pos < 0 ? 0.0 : ring->items[ring->pos]; }
