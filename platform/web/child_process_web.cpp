// A web page starts no programs: captures to video (ffmpeg) are the native
// build's.
#include <cstdio>

#include "platform/child_process.h"

const char* const kChildSecondInput = "pipe:3";

bool child_start(ChildProcess*, const char* const* argv, char* error, size_t error_size, bool) {
  std::snprintf(error, error_size, "a web page cannot start %s", argv && argv[0] ? argv[0] : "a program");
  return false;
}

bool child_write(ChildProcess*, const void*, size_t) { return false; }
bool child_queue_second(ChildProcess*, const void*, size_t) { return false; }
void child_end_second(ChildProcess*) {}
int child_finish(ChildProcess*) { return -1; }
bool child_running(ChildProcess*) { return false; }
void child_close_input(ChildProcess*) {}
void child_kill(ChildProcess*) {}
