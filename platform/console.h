// The terminal the show was started from.
#pragma once

// Writes `prompt` to stderr and waits for one key press, when standard input
// is a terminal and the show is its foreground job (raw mode for the wait,
// restored afterwards). A show started in the background (`invite &`) or
// without a terminal neither waits nor stops for the terminal: it writes the
// prompt only where that cannot stop it (stderr not the terminal it is in
// the background of) and returns at once. The wait also ends once `stop`
// (may be null) returns nonzero: a quit request by a signal.
void console_prompt_key(const char* prompt, int (*stop)());

// Whether the show may read from and set up the terminal on standard input:
// it is a terminal and the show's process group is its foreground group.
bool console_in_foreground();
