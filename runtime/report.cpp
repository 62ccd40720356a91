#include "runtime/report.h"

#include <cstdarg>
#include <cstdio>

void report_failure(const char* what, const char* why_format, ...) {
  char why[1024];
  va_list args;
  va_start(args, why_format);
  std::vsnprintf(why, sizeof why, why_format, args);
  va_end(args);
  // One write, so that the line is never split by another thread's output.
  if (what && *what)
    std::fprintf(stderr, "invite: %s: %s\n", what, why);
  else
    std::fprintf(stderr, "invite: %s\n", why);
}
