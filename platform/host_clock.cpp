/*
 * Reads the monotonic clock as a single nanosecond count and sleeps through nanosleep.
 */
#include "platform/host_clock.h"

#include <cerrno>
#include <ctime>

int64_t host_counter() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t host_frequency() { return 1000000000; }

void host_sleep_ms(int ms) {
  if (ms <= 0) return;
  timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep leaves the remaining time in ts, so the retry sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
