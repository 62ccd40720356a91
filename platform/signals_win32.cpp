#include "platform/signals.h"

// Windows sends no signals the show acts on: its console events and the end
// of a session reach the run through host_process_start (host_process_win32.cpp).
void signals_install(void (*)()) {}
void signals_end_at_once(bool) {}
void signals_restore() {}
