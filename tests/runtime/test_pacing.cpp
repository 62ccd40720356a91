// FrameStats, the refresh multiple and the first frames' target times.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "runtime/clock.h"
#include "runtime/frame_stats.h"
#include "runtime/pacing.h"

namespace {

TEST(FrameStats, EmptyOneAndTwoSamples) {
  FrameStats* ring = stats_create(48);
  EXPECT_EQ(stats_last(ring), 0.0);
  EXPECT_EQ(stats_mean(ring), 0.0);
  EXPECT_EQ(stats_stddev(ring), DBL_MAX);
  stats_add(ring, 0.25);
  EXPECT_EQ(stats_stddev(ring), 1.7976931348623157e308);
  EXPECT_EQ(stats_mean(ring), 0.25);
  stats_add(ring, 0.25);
  EXPECT_EQ(stats_stddev(ring), 0.0);
  EXPECT_EQ(stats_last(ring), 0.25);
  stats_destroy(ring);
}

TEST(FrameStats, RingReplacesItsOldestSample) {
  FrameStats* ring = stats_create(48);
  for (int i = 1; i <= 49; ++i) stats_add(ring, i);
  EXPECT_EQ(ring->pos, 0);
  EXPECT_EQ(ring->count, 48);
  EXPECT_EQ(stats_last(ring), 49.0);
  EXPECT_EQ(ring->items[1], 2.0);
  // 2..49 are held: mean 25.5, and the running sums agree with them.
  EXPECT_DOUBLE_EQ(stats_mean(ring), 25.5);
  double var = 0;
  for (int i = 2; i <= 49; ++i) var += (i - 25.5) * (i - 25.5);
  EXPECT_NEAR(stats_stddev(ring), std::sqrt(var / 47), 1e-9);
  stats_destroy(ring);
}

int fake_rate = 60;
int fake_rate_source() { return fake_rate; }

TEST(Pacing, RefreshMultipleFollowsTheFortyEightRule) {
  pacing_set_rate_source(fake_rate_source);
  struct Case {
    int rate, n;
  };
  const Case cases[] = {{60, 2}, {72, 2}, {75, 2}, {85, 2}, {96, 2}, {97, 3}, {100, 3}, {120, 3}, {144, 3}, {145, 4}, {240, 5}};
  for (const Case& c : cases) {
    fake_rate = c.rate;
    EXPECT_EQ(refresh_multiple(-0.00001), c.n) << c.rate << " Hz";
    EXPECT_LE(static_cast<double>(c.rate) / c.n, 48.0);
  }
  fake_rate = 60;
  EXPECT_EQ(refresh_multiple(0.04), 3);       // a frame longer than two periods needs three
  EXPECT_EQ(refresh_multiple(1.0), 10);       // nothing fits
  EXPECT_EQ(refresh_multiple(DBL_MAX), 10);
  EXPECT_EQ(refresh_multiple(NAN), 10);       // a comparison with NaN is false
  fake_rate = 500;
  EXPECT_EQ(refresh_multiple(0), 10);         // no n up to 9 satisfies 48 n >= R
  pacing_set_rate_source(nullptr);
}

// A clock that moves when told to, when slept on, and by a microsecond at
// each reading (so that the spin at the end of a wait ends).
long long fake_ticks = 0;  // microseconds
int64_t fake_counter() { return fake_ticks++; }
int64_t fake_frequency() { return 1000000; }
void fake_sleep(int ms) { fake_ticks += ms * 1000LL; }
const ClockSource fake_clock = {fake_counter, fake_frequency, fake_sleep};

void advance(double seconds) { fake_ticks += static_cast<long long>(std::llround(seconds * 1e6)); }

// One frame as the loop stamps it: busy for `busy` seconds, then the wait,
// then a swap that takes `swap` seconds.
void frame(double busy, double swap) {
  stamp_frame_start();
  advance(busy);
  stamp_after_messages();
  wait_for_swap();
  stamp_after_wait();
  advance(swap);
  stamp_swap();
  pacing_update();
}

TEST(Pacing, FirstAndSecondFrameTargets) {
  fake_ticks = 5000000;
  clock_use_source(&fake_clock);
  pacing_set_rate_source(fake_rate_source);
  fake_rate = 60;
  clock_reset_base();
  pacing_init();
  // The first frame is meant for two refresh periods after the first stamp.
  EXPECT_NEAR(pacing_target(), 2.0 / 60, 1e-5);
  frame(0.005, 0.0001);
  // It was swapped on target; with one frame-interval sample the deviation
  // is unknown, so the second frame comes ten periods later.
  const double first_swap = 2.0 / 60 + 0.0001;
  EXPECT_NEAR(pacing_target(), first_swap + 10.0 / 60, 2e-5);
  frame(0.005, 0.0001);
  // From then on the 48 rule alone decides: two periods at 60 Hz.
  const double second_swap = first_swap + 10.0 / 60;
  EXPECT_NEAR(pacing_target(), second_swap + 2.0 / 60, 3e-5);
  double before = pacing_target();
  frame(0.020, 0.0001);
  EXPECT_NEAR(pacing_target() - before, 2.0 / 60, 2e-5);
  pacing_release();
  pacing_set_rate_source(nullptr);
  clock_use_source(nullptr);
}

TEST(Pacing, LateFrameIsSwappedAtOnceAndLatenessDoesNotAccumulate) {
  fake_ticks = 0;
  clock_use_source(&fake_clock);
  pacing_set_rate_source(fake_rate_source);
  fake_rate = 144;
  pacing_init();
  frame(0.0, 0.0);
  frame(0.0, 0.0);
  double target = pacing_target();
  frame(0.5, 0.0);  // far past its target
  // Swapped without waiting, and the next target counts from that swap.
  EXPECT_GT(now_seconds(), target + 0.4);
  EXPECT_NEAR(pacing_target(), now_seconds() + 3.0 / 144, 2e-5);
  pacing_release();
  pacing_set_rate_source(nullptr);
  clock_use_source(nullptr);
}

TEST(Pacing, WaitSleepsWholeMillisecondsThenSpins) {
  struct Case {
    double seconds;
    int ms;
  };
  const Case cases[] = {{0.0007, 0}, {0.0039, 3}, {0.001, 1}, {0.0, 0}, {-0.5, 0}, {0.0333, 33}};
  for (const Case& c : cases) EXPECT_EQ(pacing_sleep_ms(c.seconds), c.ms) << c.seconds;
}

}  // namespace
