/*
 * Reads back what the child wrote to `errors`, then closes that file; a null `errors` is accepted
 * by both functions.
 */
#include "platform/child_process.h"

#include <cstdio>
#include <cstring>

// The parts that do not depend on the system.

bool child_error_line(ChildProcess* child, char* line, size_t line_size) {
  if (!child->errors || line_size == 0 || std::fseek(child->errors, 0, SEEK_SET) != 0) return false;
  char buffer[512];
  bool found = false;
  while (std::fgets(buffer, sizeof buffer, child->errors)) {
    // A line over 511 bytes arrives in pieces, and its last piece is kept.
    size_t n = std::strcspn(buffer, "\r\n");
    if (n == 0) continue;
    buffer[n] = '\0';
    std::snprintf(line, line_size, "%s", buffer);
    found = true;
  }
  return found;
}

void child_release(ChildProcess* child) {
  if (child->errors) std::fclose(child->errors);
  child->errors = nullptr;
}
