/*
 * Answers the machine queries from Linux interfaces, the scheduler's affinity mask and /proc, with
 * sysconf as the fallback for the core count and memory.
 */
#include "platform/machine.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int machine_usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

long long machine_available_memory() {
  // MemAvailable counts the page cache the kernel would give up.
  if (FILE* info = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    long long kib = 0;
    while (std::fgets(line, sizeof line, info))
      if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) break;
    std::fclose(info);
    // kib stays 0 when no line matched, which leads to the fallback below; that one counts only
    // free pages, without the reclaimable cache.
    if (kib > 0) return kib * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? static_cast<long long>(pages) * page : 0;
}

bool machine_executable_path(char* path, size_t path_size) {
  if (path_size < 2) return false;
  const ssize_t n = readlink("/proc/self/exe", path, path_size - 1);
  // readlink neither terminates the path nor reports truncation, so a result that fills the space
  // is taken as too long.
  if (n <= 0 || static_cast<size_t>(n) >= path_size - 1) return false;
  path[n] = '\0';
  return true;
}

void machine_set_environment(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}
