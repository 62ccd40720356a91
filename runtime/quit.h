// The run's quit request: set by Escape, a closed window or a signal, read at
// the run's checks (the init loop, the end of each frame, the waits). Once
// set it stays set for the rest of the run.
#pragma once

void request_quit();
int quit_requested();
// Clears the request; for tests that drive the window procedure.
void clear_quit_request();
