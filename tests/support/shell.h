// Shell commands for tests that run programs whole (the show's executable,
// the install and packaging tools).
#pragma once
#include <string>

struct ShellOutcome {
  int status;          // exit status; -1 when the command did not exit normally or could not start
  std::string output;  // everything it wrote to standard output
};

// Runs `command` through /bin/sh and collects its standard output; a command
// that wants its errors collected redirects them there itself (2>&1).
ShellOutcome run_shell(const std::string& command);
