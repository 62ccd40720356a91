#include "support/shell.h"

// The Windows build of the tests has no /bin/sh: the command-line tests are
// not part of it (tests/CMakeLists.txt), and the Windows stage of
// tools/run-tests.sh runs invite.exe's command lines from the Linux shell.
ShellOutcome run_shell(const std::string&) { return {-1, ""}; }
