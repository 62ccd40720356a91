#include "platform/console.h"

#include <cstdio>

// The console a Windows run writes to is its starter's (see
// host_process_win32.cpp): the command interpreter goes on reading its keys
// while the show runs, so a wait here would take the user's next key from
// it. The prompt line is written; the run does not hold the console.
void console_prompt_key(const char* prompt, int (*)()) {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
}

bool console_in_foreground() { return false; }
