/*
 * Answers the same machine queries through the Win32 API and sets variables through the C runtime.
 */
#include "platform/machine.h"

#include <windows.h>

#include <cstdlib>

int machine_usable_cores() {
  DWORD_PTR process = 0, system = 0;
  int count = 0;
  // Each step clears the lowest set bit: 1011 becomes 1010, 1000, then 0, counting 3.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

long long machine_available_memory() {
  MEMORYSTATUSEX status{};
  // GlobalMemoryStatusEx fails unless the size is set first.
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? static_cast<long long>(status.ullAvailPhys) : 0;
}

bool machine_executable_path(char* path, size_t path_size) {
  const DWORD n = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(path_size));
  // A truncated path returns the buffer size itself, hence the strict comparison.
  return n > 0 && n < path_size;
}

void machine_set_environment(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }
