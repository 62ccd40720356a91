#include "platform/host_process.h"

#include "platform/signals.h"

// stdout and stderr are the terminal's already; SIGINT, SIGTERM and SIGHUP
// become `stop` (platform/signals.h), before SDL could take them.
void host_process_start(void (*stop)()) { signals_install(stop); }
