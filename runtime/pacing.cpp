#include "runtime/pacing.h"

#include "runtime/clock.h"
#include "runtime/frame_stats.h"

namespace {

constexpr int kRingCapacity = 48;

// The rate assumed until the run names its display's.
int default_rate() { return 60; }

struct Pacing {
  int (*rate)() = default_rate;
  FrameStats* frames = nullptr;  // F: frame intervals
  FrameStats* waits = nullptr;   // W: how long each wait lasted
  FrameStats* swaps = nullptr;   // S: how long each swap call took
  double frame_start = 0, after_messages = 0, after_wait = 0, swap = 0, previous_swap = 0;
  double target = 0;  // T
};

Pacing pacing;

double next_target(double estimate) {
  return pacing.swap + static_cast<double>(refresh_multiple(estimate)) / pacing.rate();
}

}  // namespace

void pacing_set_rate_source(int (*rate)()) { pacing.rate = rate ? rate : default_rate; }

int refresh_multiple(double estimate) {
  const long double R = pacing.rate();
  int n = 1;
  int limit = 48;
  for (;;) {
    if (R <= limit && static_cast<long double>(n) / R > static_cast<long double>(estimate)) return n;
    n += 1;
    limit += 48;
    if (limit >= 480) return n;
  }
}

void pacing_init() {
  pacing_release();
  pacing.frames = stats_create(kRingCapacity);
  pacing.waits = stats_create(kRingCapacity);
  pacing.swaps = stats_create(kRingCapacity);
  pacing.swap = now_seconds();
  pacing.previous_swap = pacing.swap;
  pacing.target = next_target(0.0);
}

void pacing_release() {
  stats_destroy(pacing.frames);
  stats_destroy(pacing.waits);
  stats_destroy(pacing.swaps);
  pacing.frames = pacing.waits = pacing.swaps = nullptr;
}

void stamp_frame_start() { pacing.frame_start = now_seconds(); }
void stamp_after_messages() { pacing.after_messages = now_seconds(); }
void stamp_after_wait() { pacing.after_wait = now_seconds(); }
void stamp_swap() {
  pacing.previous_swap = pacing.swap;
  pacing.swap = now_seconds();
}

int pacing_sleep_ms(double seconds) {
  long long us = static_cast<long long>(seconds * 1000000.0);
  return us > 0 ? static_cast<int>(us / 1000) : 0;
}

void wait_for_swap() {
  // Call swap early by the average swap duration, so that it completes at T.
  double w = pacing.target - stats_mean(pacing.swaps);
  double now = now_seconds();
  if (now > w) return;  // late frame: no wait
  sleep_us(static_cast<long long>((w - now) * 1000000.0));
  while (now_seconds() < w) {
  }
}

void pacing_update() {
  stats_add(pacing.waits, pacing.after_wait - pacing.after_messages);
  stats_add(pacing.swaps, pacing.swap - pacing.after_wait);
  // The gap between the end of the previous frame and the start of this one:
  // a few microseconds below zero, so the frame rate is set by the 48 rule
  // and does not drop on a slow frame.
  stats_add(pacing.frames, pacing.previous_swap - pacing.frame_start);
  double estimate = stats_stddev(pacing.frames) + (stats_last(pacing.frames) - stats_last(pacing.waits));
  pacing.target = next_target(estimate);
}

double pacing_target() { return pacing.target; }

const FrameStats* pacing_frame_ring() { return pacing.frames; }
const FrameStats* pacing_wait_ring() { return pacing.waits; }
const FrameStats* pacing_swap_ring() { return pacing.swaps; }
