/*
 * Runs a command through popen, reads its output until the pipe closes, and only then collects the
 * exit status with pclose.
 */
#include "support/shell.h"

#include <sys/wait.h>

#include <cstdio>

ShellOutcome run_shell(const std::string& command) {
  ShellOutcome outcome{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}
