#include "support/portable.h"

#include <direct.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#undef fclose  // the C library's own, below

char* mkdtemp(char* name_template) {
  const size_t n = std::strlen(name_template);
  if (n < 6 || std::strcmp(name_template + n - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = n - 6; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      name_template[i] = kLetters[(seed >> 16) % (sizeof kLetters - 1)];
    }
    if (_mkdir(name_template) == 0) return name_template;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// _putenv_s sets the C library's copy and the process's own (which SDL reads).
int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

pid_t fork() {
  errno = ENOSYS;
  return -1;
}

pid_t waitpid(pid_t, int*, int) {
  errno = ECHILD;
  return -1;
}

int kill(pid_t, int) {
  errno = ESRCH;
  return -1;
}

bool test_can_fork() { return false; }
bool test_on_windows() { return true; }

namespace {

struct MemoryStream {
  FILE* file;
  char** buffer;
  size_t* size;
};
MemoryStream memory_streams[16];

}  // namespace

// A file of its own in the user's temporary folder, removed when closed. The
// C library's tmpfile() numbers its files from 1 in every process, in the
// drive's top folder: test programs run side by side take each other's names
// and get no file.
static FILE* private_temporary_file() {
  char folder[MAX_PATH], name[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder || GetTempFileNameA(folder, "inv", 0, name) == 0) return nullptr;
  FILE* file = std::fopen(name, "w+bD");  // D: deleted as the last handle closes
  if (!file) DeleteFileA(name);
  return file;
}

FILE* open_memstream(char** buffer, size_t* size) {
  for (MemoryStream& m : memory_streams) {
    if (m.file) continue;
    FILE* file = private_temporary_file();
    if (!file) return nullptr;
    m = {file, buffer, size};
    *buffer = nullptr;
    *size = 0;
    return file;
  }
  errno = EMFILE;
  return nullptr;
}

int portable_fclose(FILE* stream) {
  for (MemoryStream& m : memory_streams) {
    if (m.file != stream) continue;
    std::fflush(stream);
    const long length = std::ftell(stream);
    char* text = static_cast<char*>(std::malloc(length > 0 ? length + 1 : 1));
    std::rewind(stream);
    const size_t got = text && length > 0 ? std::fread(text, 1, static_cast<size_t>(length), stream) : 0;
    if (text) text[got] = '\0';
    *m.buffer = text;
    *m.size = got;
    m = {};
    break;
  }
  return std::fclose(stream);
}
