// The show clock: seconds from a monotonic high-resolution counter.
//
// The counter and the sleeps come from a ClockSource: the host's own clock
// for the live show, or a virtual one that an offline mode steps itself.
#pragma once
#include <cstdint>

struct ClockSource {
  int64_t (*counter)();    // ticks, monotonic
  int64_t (*frequency)();  // ticks per second
  void (*sleep_ms)(int);   // sleeps whole milliseconds
};

extern const ClockSource host_clock_source;

// Chooses where time comes from (null: the host clock) and takes a new base.
void clock_use_source(const ClockSource* source);

// Reads the counter frequency and takes the counter base. (A 1 ms timer
// resolution is not requested: Linux sleeps are that precise already.)
void clock_init();
// Base = now: time 0 of every later reading.
void clock_reset_base();
// (counter - base) / frequency, subtracted and divided in extended precision.
double now_seconds();
void clock_release();

// Sleeps microseconds / 1000 whole milliseconds when microseconds > 0.
void sleep_us(long long microseconds);
