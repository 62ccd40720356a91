/*
 * Splits the time since the program started into consecutive named stages and prints them with
 * their total. One file-wide record holds the state: enabling starts it at the program's entry,
 * each mark charges the time since the mark before it to a name, and printing only reads what has
 * been summed. Marks and printing return at once until the record is enabled, so callers place
 * them unconditionally. The record has no lock, so marks belong on one thread; work done on
 * another thread shows up only as the time a caller spends waiting for it.
 */
#include "show/startup_timings.h"

#include <chrono>
#include <cstring>

namespace {

// Limits distinct names, not marks: with the table full, a known name still adds up. A new name is
// dropped, so its time counts in the printed total but in no stage.
constexpr int kMaxStages = 32;

struct Stage {
  // The pointer is kept, not a copy of the text, so a name must live until the record is printed;
  // a string literal does.
  const char* name;
  double seconds;
};

struct Timings {
  bool enabled = false;
  // `start` stays put once enabled, while `last` moves to each mark. Until a name is dropped, the
  // stages' seconds therefore add up to `last - start`, apart from rounding.
  std::chrono::steady_clock::time_point start, last;
  Stage stages[kMaxStages];
  int count = 0;
};

Timings timings;

// Taken as the program starts, before main: the record counts from there.
const std::chrono::steady_clock::time_point program_entry = std::chrono::steady_clock::now();

}  // namespace

// `enabled` has to be set before the closing mark, which would otherwise return without recording.
// Both time points go back to the program's entry rather than to now, so that time spent before
// this call is counted. A second call discards the stages and charges everything since the entry
// to "options".
void startup_timings_enable() {
  timings.enabled = true;
  timings.start = timings.last = program_entry;
  timings.count = 0;
  startup_timings_mark("options");
}

bool startup_timings_enabled() { return timings.enabled; }

// Marks of "a" at 5 ms, "b" at 12 ms and "a" again at 20 ms leave a = 5 + 8 = 13 ms and b = 7 ms,
// in the order the names first appeared.
void startup_timings_mark(const char* what) {
  if (!timings.enabled) return;
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - timings.last).count();
  // Moved on before the name is looked up, so that even a dropped stage's time is not charged to
  // the next one.
  timings.last = now;
  // Names are compared by their text, since equal literals in different source files need not
  // share an address.
  for (int i = 0; i < timings.count; ++i)
    if (std::strcmp(timings.stages[i].name, what) == 0) {
      timings.stages[i].seconds += seconds;
      return;
    }
  // The new stage starts with this interval's seconds, not with zero, because the loop above adds
  // only to stages it finds.
  if (timings.count < kMaxStages) timings.stages[timings.count++] = {what, seconds};
}

void startup_timings_print(FILE* out) {
  if (!timings.enabled) return;
  std::fputs("invite: start-up:", out);
  for (int i = 0; i < timings.count; ++i)
    std::fprintf(out, " %s %.1f ms,", timings.stages[i].name, timings.stages[i].seconds * 1000.0);
  // The total runs to the last mark, not to this call, so the time between the two is left out;
  // the frame loop marks "first frame" just before it prints. Each figure is rounded to 0.1 ms by
  // itself, so the printed stages may differ slightly from the total.
  std::fprintf(out, " to the first frame %.1f ms\n",
               std::chrono::duration<double>(timings.last - timings.start).count() * 1000.0);
}
