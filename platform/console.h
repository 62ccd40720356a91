// The terminal the show was started from.
#pragma once

// Waits for one key press when standard input is a terminal (raw mode for
// the wait, restored afterwards); returns at once otherwise.
void console_wait_key();
