// Where start-up time goes: named stages from the program's entry to the
// first frame on screen, for --timings. Off unless enabled; then every stage
// is measured from the end of the one before.
#pragma once
#include <cstdio>

// Turns the record on; its first stage, "options", runs from the program's
// start (before main) to this call.
void startup_timings_enable();
bool startup_timings_enabled();
// Ends a stage named `what` now. Stages of the same name add up (the loading
// bar, drawn after every routine). Does nothing when off or past 32 names.
void startup_timings_mark(const char* what);
// One line: "invite: start-up: STAGE N ms, ..., to the first frame N ms".
void startup_timings_print(FILE* out);
