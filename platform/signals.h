// The termination requests a user or the system sends: SIGINT (Ctrl-C in the
// terminal), SIGTERM (kill, a logout or a shutdown) and SIGHUP (the terminal
// went away).
#pragma once

// From now on each of them calls `on_request` (from the signal handler:
// it must be async-signal-safe, such as a store to a lock-free atomic)
// instead of ending the process; a request sent twice (`timeout` signals the
// show and then its whole process group) is one request. Installed before
// the window system starts, so that it keeps its hands off them.
void signals_install(void (*on_request)());

// While set, a request ends the process at once (by the signal itself, as
// its default would): for the stretches where the run cannot look at its quit
// request, such as a question box that waits for the user. Nothing the
// process made needs undoing then.
void signals_end_at_once(bool on);

// Back to the defaults (tests, child processes).
void signals_restore();
