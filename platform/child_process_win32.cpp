#include "platform/child_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// ChildProcess keeps the process handle in `pid` and the handles of this
// process's ends of the pipes in `input` and `second_input` (Windows handles
// carry 32 significant bits, so that an int holds one unchanged).
//
// Both pipes are named pipes written with overlapped writes: a write goes on
// while this process waits for the child to take either input, so that the
// second input is fed while the first waits (the POSIX side polls two
// non-blocking pipes for the same). The child finds the first as its
// standard input; it opens the second by its name, which is unique to the
// child and answers only one opener, and no other child inherits either.

namespace {

// One pipe to the child: this process's end, the connection of the child's
// end and the write in flight (its bytes stay here until it completes).
struct OutboundPipe {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  OVERLAPPED connect = {};
  OVERLAPPED write = {};
  bool listening = false;  // waiting for the child's end to open
  bool connected = false;
  bool writing = false;
  std::string in_flight;
};

}  // namespace

struct ChildPipes {
  OutboundPipe input;
  OutboundPipe second;
};

const char* const kChildSecondInput = "\\\\.\\pipe\\invite-second-input";

namespace {

// As on POSIX: a video encoder reads a 1.2 MB frame at a time.
constexpr DWORD kPipeBytes = 1 << 20;

std::atomic<unsigned> pipes_made{0};

HANDLE as_handle(int value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }
int as_int(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

HANDLE process_of(const ChildProcess* child) { return as_handle(child->pid); }

void close_pipe(OutboundPipe* p) {
  if (p->writing) {
    // The write is given up; its bytes must stay until the system lets go.
    DWORD ignored;
    CancelIoEx(p->pipe, &p->write);
    GetOverlappedResult(p->pipe, &p->write, &ignored, TRUE);
    p->writing = false;
  }
  if (p->listening && !p->connected) {
    DWORD ignored;
    CancelIoEx(p->pipe, &p->connect);
    GetOverlappedResult(p->pipe, &p->connect, &ignored, TRUE);
  }
  if (p->pipe != INVALID_HANDLE_VALUE) CloseHandle(p->pipe);
  for (HANDLE* event : {&p->connect.hEvent, &p->write.hEvent})
    if (*event) CloseHandle(*event), *event = nullptr;
  p->pipe = INVALID_HANDLE_VALUE;
  p->in_flight.clear();
}

// Makes the named pipe and starts waiting for the child's end to open it.
// Not inherited: only the end the child opens reaches it.
bool make_pipe(const std::string& name, OutboundPipe* p) {
  p->pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                             PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kPipeBytes, 0, 0, nullptr);
  if (p->pipe == INVALID_HANDLE_VALUE) return false;
  p->connect.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  p->write.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!p->connect.hEvent || !p->write.hEvent) return false;
  if (ConnectNamedPipe(p->pipe, &p->connect)) {
    p->connected = true;
    return true;
  }
  const DWORD why = GetLastError();
  p->connected = why == ERROR_PIPE_CONNECTED;
  p->listening = why == ERROR_IO_PENDING;
  return p->connected || p->listening;
}

// Moves the pipe on without waiting: notes the child's end opening and a
// write completing, and starts writing `more` (taking its bytes) when
// nothing is in flight. False once the child has stopped reading.
bool step(OutboundPipe* p, std::string* more) {
  DWORD n = 0;
  if (!p->connected) {
    if (!GetOverlappedResult(p->pipe, &p->connect, &n, FALSE)) return GetLastError() == ERROR_IO_INCOMPLETE;
    p->connected = true;
  }
  if (p->writing) {
    if (!GetOverlappedResult(p->pipe, &p->write, &n, FALSE)) return GetLastError() == ERROR_IO_INCOMPLETE;
    p->writing = false;
    p->in_flight.clear();
  }
  if (more->empty()) return true;
  p->in_flight.swap(*more);  // empty, the write before it over
  if (!WriteFile(p->pipe, p->in_flight.data(), static_cast<DWORD>(p->in_flight.size()), nullptr, &p->write) &&
      GetLastError() != ERROR_IO_PENDING)
    return false;
  p->writing = true;
  return true;
}

// What the pipe waits for, if anything: its child's end to open, or the
// write in flight to complete.
HANDLE waiting_on(const OutboundPipe* p) {
  if (p->pipe == INVALID_HANDLE_VALUE) return nullptr;
  if (!p->connected) return p->connect.hEvent;
  return p->writing ? p->write.hEvent : nullptr;
}

// Hands over what the child takes of the second input now; false when it
// stopped reading it. Closes it once ended and all taken.
bool drain_second(ChildProcess* child) {
  OutboundPipe* p = &child->pipes->second;
  if (!step(p, &child->second_pending)) return false;
  // A child that has ended without opening it will not read it.
  if (!p->connected && WaitForSingleObject(process_of(child), 0) == WAIT_OBJECT_0) return false;
  // Not writing once connected: nothing is left to write.
  if (p->connected && !p->writing && child->second_ending) {
    close_pipe(p);
    child->second_input = -1;
  }
  return true;
}

bool has_complained(const ChildProcess* child) {
  return child->errors && _filelengthi64(_fileno(child->errors)) > 0;
}

// Waits until `first` (the event of a write on the first pipe, or null) is
// set, feeding the second input meanwhile; false once the child has stopped
// reading, or has ended, before that.
bool wait_feeding(ChildProcess* child, HANDLE first) {
  for (;;) {
    if (child->second_input != -1 && !drain_second(child)) return false;
    HANDLE events[3];
    DWORD count = 0;
    if (first) events[count++] = first;
    HANDLE second = child->second_input != -1 ? waiting_on(&child->pipes->second) : nullptr;
    if (second) events[count++] = second;
    if (!first && !second) return true;  // the second input is all taken
    events[count++] = process_of(child);
    const DWORD woken = WaitForMultipleObjects(count, events, FALSE, 500);
    if (first && woken == WAIT_OBJECT_0) return true;
    if (woken == WAIT_OBJECT_0 + count - 1) {
      // Ended: what it took before it ended still counts.
      if (first) return WaitForSingleObject(first, 0) == WAIT_OBJECT_0;
      return drain_second(child) && child->second_input == -1;
    }
    // A child that has complained and takes nothing more is giving up (as
    // on POSIX: it may wait for its other input to end before it exits).
    if (woken == WAIT_TIMEOUT && has_complained(child)) return false;
    if (woken == WAIT_FAILED) return false;
  }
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

bool child_start(ChildProcess* child, const char* const* argv, char* error, size_t error_size, bool second_input) {
  const unsigned n = pipes_made.fetch_add(1);
  const std::string base = "\\\\.\\pipe\\invite-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n);
  auto* pipes = new ChildPipes;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = INVALID_HANDLE_VALUE;
  bool made = make_pipe(base + "-input", &pipes->input);
  if (made) {
    read_end = CreateFileA((base + "-input").c_str(), GENERIC_READ, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    made = read_end != INVALID_HANDLE_VALUE;
  }
  if (made && second_input) made = make_pipe(base, &pipes->second);
  if (!made) {
    char why[160];
    describe(GetLastError(), why, sizeof why);
    std::snprintf(error, error_size, "cannot make a pipe: %s", why);
    if (read_end != INVALID_HANDLE_VALUE) CloseHandle(read_end);
    close_pipe(&pipes->input);
    close_pipe(&pipes->second);
    delete pipes;
    return false;
  }
  HANDLE errors = make_error_file();

  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = read_end;
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = errors != INVALID_HANDLE_VALUE ? errors : GetStdHandle(STD_ERROR_HANDLE);
  std::string line;
  for (const char* const* a = argv; *a; ++a)
    append_argument(&line, second_input && std::strcmp(*a, kChildSecondInput) == 0 ? base.c_str() : *a);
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
    close_pipe(&pipes->input);
    close_pipe(&pipes->second);
    delete pipes;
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
  // The child has its copy of the error file; children started later get none.
  if (errors != INVALID_HANDLE_VALUE) SetHandleInformation(errors, HANDLE_FLAG_INHERIT, 0);
  child->pid = as_int(info.hProcess);
  child->pipes = pipes;
  child->input = as_int(pipes->input.pipe);
  child->second_input = second_input ? as_int(pipes->second.pipe) : -1;
  if (errors != INVALID_HANDLE_VALUE) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(errors), _O_RDONLY | _O_BINARY);
    child->errors = fd >= 0 ? _fdopen(fd, "rb") : nullptr;
  }
  return true;
}

bool child_write(ChildProcess* child, const void* data, size_t bytes) {
  if (child->input == -1) return false;
  OutboundPipe* p = &child->pipes->input;
  auto* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const DWORD chunk = bytes > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes);
    DWORD written = 0;
    if (!WriteFile(p->pipe, at, chunk, nullptr, &p->write) && GetLastError() != ERROR_IO_PENDING) return false;
    p->writing = true;
    // The caller's bytes are written in place: the write is over, done or
    // given up, before this returns.
    const bool done = wait_feeding(child, p->write.hEvent) && GetOverlappedResult(p->pipe, &p->write, &written, FALSE);
    if (!done) {
      CancelIoEx(p->pipe, &p->write);
      GetOverlappedResult(p->pipe, &p->write, &written, TRUE);
      p->writing = false;
      return false;
    }
    p->writing = false;
    at += written;
    bytes -= written;
  }
  return true;
}

bool child_queue_second(ChildProcess* child, const void* data, size_t bytes) {
  if (child->second_input == -1) return false;
  child->second_pending.append(static_cast<const char*>(data), bytes);
  return drain_second(child);
}

void child_end_second(ChildProcess* child) {
  if (child->second_input == -1) return;
  child->second_ending = true;
  drain_second(child);
}

void child_close_input(ChildProcess* child) {
  if (child->pipes) close_pipe(&child->pipes->input);
  child->input = -1;
}

void child_kill(ChildProcess* child) {
  if (child->pid != -1) TerminateProcess(process_of(child), 1);
}

int child_finish(ChildProcess* child) {
  ChildPipes* pipes = child->pipes;
  if (pipes) {
    close_pipe(&pipes->input);
    child->input = -1;
    if (child->second_input != -1) {
      // The rest of the second input, now that the first has ended.
      child->second_ending = true;
      wait_feeding(child, nullptr);
    }
    close_pipe(&pipes->second);
    delete pipes;
    child->pipes = nullptr;
  }
  child->second_input = -1;
  child->second_pending.clear();
  child->second_ending = false;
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
