// A web page is one process on one thread: a capture there is never shared.
#include "platform/machine.h"

#include <cstdlib>

int machine_usable_cores() { return 1; }
long long machine_available_memory() { return 0; }
bool machine_executable_path(char*, size_t) { return false; }

void machine_set_environment(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}
