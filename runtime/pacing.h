// Frame pacing: frames are presented on whole multiples of the display's
// refresh period, at most 48 frames per second.
//
// After each swap the next frame's target time T is a whole number of
// refresh periods after the swap just made; before each swap the loop waits,
// sleeping whole milliseconds and then spinning, until the swap can be
// expected to complete at T.
#pragma once

struct FrameStats;

// Where the refresh rate comes from, in frames per second: the run passes the
// window's refresh_rate(); null (the default) assumes 60.
void pacing_set_rate_source(int (*rate)());

// The smallest n in 1..9 with R <= 48 n and n / R > estimate (compared in
// extended precision, NaN counting as false); 10 when there is none.
int refresh_multiple(double estimate);

// Creates the rings, stamps the swap now and sets the first target time.
void pacing_init();
// Releases the rings.
void pacing_release();

// The frame loop's stamps, on the show clock.
void stamp_frame_start();
void stamp_after_messages();
void stamp_after_wait();
void stamp_swap();  // previous swap stamp = swap stamp; swap stamp = now

// Waits until the moment to call swap (returns at once when late).
void wait_for_swap();
// Feeds the rings from this frame's stamps and computes the next T.
void pacing_update();

// The target time of the frame being drawn.
double pacing_target();

// Whole milliseconds the wait sleeps before spinning, for a wait of
// `seconds` (0.7 ms sleeps 0, 3.9 ms sleeps 3).
int pacing_sleep_ms(double seconds);

// The rings: frame intervals, waits, swap durations.
const FrameStats* pacing_frame_ring();
const FrameStats* pacing_wait_ring();
const FrameStats* pacing_swap_ring();
