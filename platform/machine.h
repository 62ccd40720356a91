// What the machine offers a process: processors, memory, its own program
// file, and the environment its children start with.
#pragma once
#include <cstddef>

// Processors this process may run on (its affinity where the system has
// one), at least 1.
int machine_usable_cores();
// Memory the system could hand out now without swapping, in bytes; 0 when
// it cannot tell.
long long machine_available_memory();
// The path of the running program's file, for starting it again; false when
// it cannot be found or does not fit.
bool machine_executable_path(char* path, size_t path_size);
// Sets (or, with a null value, removes) a variable of this process's
// environment, which the children started afterwards inherit.
void machine_set_environment(const char* name, const char* value);
