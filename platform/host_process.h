// The process as the system started it: where its messages go and which of
// the system's requests end it.
#pragma once

// Called first thing in main. Afterwards the messages on stdout and stderr
// reach the terminal or console the show was started from (when there is
// one), and the system's requests to stop (Ctrl-C, a closed console, the
// end of a session) call `stop` instead of ending the process, so that the
// run can end the way Escape ends it: a capture keeps what it wrote. `stop`
// may be called from another thread and must only set an atomic flag.
void host_process_start(void (*stop)());
