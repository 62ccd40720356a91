// The run: start-up, the frame loop and shutdown.
#pragma once

#include "runtime/scene.h"

struct RunSettings {
  // -1: ask the fullscreen question; 0: windowed; 1: fullscreen.
  int fullscreen_answer = -1;
  // A null-terminated list of init routines to run instead of the show's
  // own (tests); null for the built-in list.
  const InitRoutine* init_routines = nullptr;
};

// The whole show; 0 on every path.
int run_show(const RunSettings& settings);

// Ends the run at its next check (the init loop, the end of a frame). Never
// cleared again within a run.
void request_quit();
int quit_requested();
// Clears the flag; for tests that drive the window procedure.
void clear_quit_request();

// Order and row of a SongPosition, as handlers receive them.
inline int position_order(int position) { return position >> 6; }
inline int position_row(int position) { return position & 63; }
