/*
 * Turns ticks from a replaceable source into seconds since a stored base. Source, frequency and
 * base share one static state, so clock_init or clock_use_source must run before now_seconds means
 * seconds.
 */
#include "runtime/clock.h"

#include "platform/host_clock.h"

const ClockSource host_clock_source = {host_counter, host_frequency, host_sleep_ms};

namespace {

struct ShowClock {
  const ClockSource* source = &host_clock_source;
  int64_t frequency = 1;
  int64_t base = 0;
};

ShowClock show_clock;

}  // namespace

void clock_use_source(const ClockSource* source) {
  show_clock.source = source ? source : &host_clock_source;
  clock_init();
}

void clock_init() {
  show_clock.frequency = show_clock.source->frequency();
  // Keeps the division in now_seconds away from zero.
  if (show_clock.frequency <= 0) show_clock.frequency = 1;
  show_clock.base = show_clock.source->counter();
}

void clock_reset_base() { show_clock.base = show_clock.source->counter(); }

double now_seconds() {
  long double counter = static_cast<long double>(show_clock.source->counter());
  long double base = static_cast<long double>(show_clock.base);
  return static_cast<double>((counter - base) / static_cast<long double>(show_clock.frequency));
}

void clock_release() {}

void sleep_us(long long microseconds) {
  // The division truncates: 1999 microseconds sleep 1 ms, and 1 to 999 still call sleep_ms, with
  // 0.
  if (microseconds > 0) show_clock.source->sleep_ms(static_cast<int>(microseconds / 1000));
}
