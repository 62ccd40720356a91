#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// A background job that writes to its terminal (with `stty tostop`) or sets
// it up is stopped until it is brought to the foreground.
bool background_of(int fd) { return isatty(fd) && tcgetpgrp(fd) != getpgrp(); }

void wait_key(int (*stop)()) {
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    for (;;) {
      if (stop && stop()) break;
      pollfd in = {STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&in, 1, 100);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      char c;
      if (read(STDIN_FILENO, &c, 1) >= 0 || errno != EINTR) break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

bool console_in_foreground() { return isatty(STDIN_FILENO) && !background_of(STDIN_FILENO); }

void console_prompt_key(const char* prompt, int (*stop)()) {
  if (!background_of(STDERR_FILENO)) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
  }
  if (console_in_foreground()) wait_key(stop);
}
