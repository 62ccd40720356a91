// Beat predicates: which rows of the song carry an accent.
//
// Handlers that react to the music do not listen to it; they test the current
// order and row against fixed tables written for this song (data/beat_rows.h).
// Callers follow one convention: they remember the row they saw last and
// evaluate a predicate only when the row changes, so a hit acts once however
// many frames fall on that row. Rows that pass while a caller's Scene is not
// current are never seen by it.
#pragma once

// 1 when `row` is in the beat list of `order`, else 0 (also 0 for orders
// without a list, negative orders and rows not in the list).
int beat_row(int order, int row);

// 1 for the rhythm rows 0, 6, 10, 16, 22, 26, 32, 38, 42, 48; else 0.
int rhythm_row(int row);

// 1 for every multiple of 4 from 0 to 60; else 0 (negative rows included).
int quarter_row(int row);

// One caller's row-change memory; the first call always sees a new row.
struct RowWatch {
  int last_row = -1;
};

// True when `row` differs from the row seen last, which it then becomes.
bool row_is_new(RowWatch* watch, int row);

// A look that flips on every beat row: on a new row the toggle becomes
// (toggle + beat_row(order, row)) mod 2.
struct BeatToggle {
  RowWatch watch;
  int toggle = 0;
};

// Applies this frame's row to the toggle and returns it (0 or 1).
int beat_toggle_step(BeatToggle* state, int order, int row);
