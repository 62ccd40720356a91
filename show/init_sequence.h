// The start-up sequence: the init routines, run one per frame behind a
// loading bar.
#pragma once

#include "runtime/scene.h"
#include "text/font.h"

struct InitTable {
  int count;
  InitRoutine* routines;
};

// Copies a null-terminated routine list into the arena; null when the arena
// is exhausted.
InitTable* build_init_table_from(const InitRoutine* list);
// The built-in list, in run order.
InitTable* build_init_table();

// Runs the next routine (the font set-up first, once), then draws the loading
// bar. The new number of routines done, or -1 when the font set-up or the
// routine failed (nothing is drawn then and the count stays).
int init_step(const InitTable* table);
// Routines done so far (and whether the font is ready), for the run and tests.
int init_routines_done();
void init_sequence_reset();

// The whole loading screen into the back buffer: a white bar growing from the
// left by done / total, the slogan in black across it (seen only where the
// bar has grown), the event's name above and its web address below.
void draw_loading_bar(int total, int done);
// The loading screen's three text lines, in drawing order: the slogan across
// the bar, the name with its year above, the web address below; 32-pixel
// cells, each line centred.
inline constexpr int kLoadingLineCount = 3;
void loading_screen_lines(TextParams lines[kLoadingLineCount]);
