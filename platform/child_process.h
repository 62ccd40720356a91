// A child program fed through a pipe on its standard input.
#pragma once
#include <cstddef>
#include <cstdio>

struct ChildProcess {
  int pid = -1;
  int input = -1;            // write end of the child's standard input
  FILE* errors = nullptr;    // what it writes to its standard error
};

// Starts the program argv[0], found on PATH, with arguments argv (null-
// terminated, passed as they are: no shell is involved). Its standard output
// is the caller's; its standard error is kept for child_error_line (the
// caller's when no temporary file can be made). False with a reason in
// `error` when it cannot be started (for example when it is not installed).
bool child_start(ChildProcess* child, const char* const* argv, char* error, size_t error_size);

// Writes all `bytes`; false once the child has stopped reading.
bool child_write(ChildProcess* child, const void* data, size_t bytes);

// Closes its input and waits for it: its exit status, or -1 when it was
// killed or could not be waited for.
int child_finish(ChildProcess* child);

// The last line the child wrote to its standard error, without its newline;
// false when it wrote none. For after child_finish.
bool child_error_line(ChildProcess* child, char* line, size_t line_size);

// Lets go of what child_start kept (after child_finish).
void child_release(ChildProcess* child);
