#include "platform/host_process.h"

#include <SDL.h>
#include <windows.h>

#include <io.h>

#include <cstdint>
#include <cstdio>

// invite.exe is a GUI program, so that Explorer opens no console for it.
// Started from a console it joins that console: its messages, --help and
// --version appear there (where the starter has not redirected them), and
// the console's Ctrl-C, Ctrl-Break and close reach it.

namespace {

void (*stop_request)() = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  if (stop_request) stop_request();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // A closed console, a logoff or a shutdown ends the process when this
  // returns: wait here instead, so that the run ends its capture and leaves
  // main (which ends this thread with the process) within the time the
  // system grants.
  Sleep(INFINITE);
  return TRUE;
}

// A GUI program's own ending of the session: the window receives it.
void SDLCALL on_window_message(void*, void*, unsigned int message, Uint64, Sint64) {
  if ((message == WM_QUERYENDSESSION || message == WM_ENDSESSION) && stop_request) stop_request();
}

// Points a standard stream at the console unless the starter gave it a
// file or a pipe (which the C library has set up already).
void join_console(FILE* stream, const char* device, const char* mode) {
  const int fd = _fileno(stream);
  const intptr_t handle = fd >= 0 ? _get_osfhandle(fd) : -1;
  if (handle != -1 && handle != -2 && GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN) return;
  if (std::freopen(device, mode, stream)) std::setvbuf(stream, nullptr, stream == stderr ? _IONBF : _IOLBF, BUFSIZ);
}

}  // namespace

void host_process_start(void (*stop)()) {
  stop_request = stop;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    join_console(stdout, "CONOUT$", "w");
    join_console(stderr, "CONOUT$", "w");
    join_console(stdin, "CONIN$", "r");
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
  SDL_SetWindowsMessageHook(on_window_message, nullptr);
}
