// The host's monotonic high-resolution clock and millisecond sleeps.
#pragma once
#include <cstdint>

int64_t host_counter();    // ticks of a monotonic clock
int64_t host_frequency();  // ticks per second

// Sleeps `ms` whole milliseconds (nothing for ms <= 0). Linux sleeps are
// already precise to well under a millisecond, so there is no timer
// resolution to request or give back around them.
void host_sleep_ms(int ms);
