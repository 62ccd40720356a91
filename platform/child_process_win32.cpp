#include "platform/child_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

// ChildProcess keeps the process handle in `pid` and a C library descriptor
// of the pipe in `input`. Windows handles carry 32 significant bits, so that
// an int holds one unchanged.

namespace {

HANDLE process_of(const ChildProcess* child) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(child->pid));
}

// One argument as the child's C library splits its command line: quoted
// when it holds a space, a tab or a quote, a backslash doubled only where it
// comes before a quote.
void append_argument(std::string* line, const char* arg) {
  if (!line->empty()) line->push_back(' ');
  const std::string a = arg;
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
    line->append(a);
    return;
  }
  line->push_back('"');
  size_t backslashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') line->append(backslashes * 2 + 1, '\\');
    else line->append(backslashes, '\\');
    backslashes = 0;
    line->push_back(c);
  }
  line->append(backslashes * 2, '\\');
  line->push_back('"');
}

// A temporary file the child writes its complaints into, deleted when the
// last handle to it closes.
HANDLE make_error_file() {
  char dir[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "inv", 0, path)) return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

void describe(DWORD code, char* text, size_t size) {
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                      static_cast<DWORD>(size), nullptr))
    std::snprintf(text, size, "error %lu", static_cast<unsigned long>(code));
  for (char* p = text; *p; ++p)
    if (*p == '\r' || *p == '\n') *p = '\0';
}

}  // namespace

// The Windows build has no second pipe yet: a child that needs one (ffmpeg
// taking the sound beside the pictures) is refused with a reason.
const char* const kChildSecondInput = "";

bool child_start(ChildProcess* child, const char* const* argv, char* error, size_t error_size, bool second_input) {
  if (second_input) {
    std::snprintf(error, error_size, "this Windows build cannot yet give %s a second input for the sound", argv[0]);
    return false;
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 20)) {
    char why[160];
    describe(GetLastError(), why, sizeof why);
    std::snprintf(error, error_size, "cannot make a pipe: %s", why);
    return false;
  }
  SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);  // the child gets only its end
  HANDLE errors = make_error_file();

  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = read_end;
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = errors != INVALID_HANDLE_VALUE ? errors : GetStdHandle(STD_ERROR_HANDLE);
  std::string line;
  for (const char* const* a = argv; *a; ++a) append_argument(&line, *a);
  // No application name: Windows looks for argv[0] (adding .exe) beside
  // invite.exe first, then in the current and the system folders and on
  // the PATH. No console for the child: a Ctrl-C in the show's console
  // stops the show, which then ends the encoder's input in order, and never
  // reaches the encoder itself.
  PROCESS_INFORMATION info = {};
  BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                nullptr, &start, &info);
  const DWORD failure = started ? 0 : GetLastError();
  CloseHandle(read_end);
  if (!started) {
    CloseHandle(write_end);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) {
      std::snprintf(error, error_size,
                    "%s.exe is not installed: put it beside invite.exe or into a folder on the PATH "
                    "(ffmpeg.org lists builds for Windows)",
                    argv[0]);
    } else {
      char why[160];
      describe(failure, why, sizeof why);
      std::snprintf(error, error_size, "cannot start %s: %s", argv[0], why);
    }
    return false;
  }
  CloseHandle(info.hThread);
  child->pid = static_cast<int>(reinterpret_cast<intptr_t>(info.hProcess));
  child->input = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
  if (errors != INVALID_HANDLE_VALUE) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(errors), _O_RDONLY | _O_BINARY);
    child->errors = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
  }
  return true;
}

bool child_write(ChildProcess* child, const void* data, size_t bytes) {
  if (child->input < 0) return false;
  HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(child->input));
  auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const DWORD chunk = bytes > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes);
    DWORD written = 0;
    if (!WriteFile(pipe, p, chunk, &written, nullptr)) return false;  // the child has stopped reading
    p += written;
    bytes -= written;
  }
  return true;
}

void child_close_input(ChildProcess* child) {
  if (child->input >= 0) _close(child->input);
  child->input = -1;
}

void child_kill(ChildProcess* child) {
  if (child->pid != -1) TerminateProcess(process_of(child), 1);
}

int child_finish(ChildProcess* child) {
  if (child->input >= 0) _close(child->input);
  child->input = -1;
  if (child->pid == -1) return child->exit_status;
  HANDLE process = process_of(child);
  DWORD status = 0;
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
  CloseHandle(process);
  child->pid = -1;
  if (!ended) return -1;
  // A process ended by an exception or killed reports a code above 255
  // (0xC0000005 and the like): like a signal on POSIX.
  return status > 255 ? -1 : static_cast<int>(status);
}

bool child_queue_second(ChildProcess*, const void*, size_t) { return false; }

void child_end_second(ChildProcess*) {}

bool child_running(ChildProcess* child) {
  if (child->pid == -1) return false;
  HANDLE process = process_of(child);
  if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return true;
  DWORD status = 0;
  const bool ended = GetExitCodeProcess(process, &status);
  CloseHandle(process);
  child->pid = -1;
  child->exit_status = !ended || status > 255 ? -1 : static_cast<int>(status);
  return false;
}
