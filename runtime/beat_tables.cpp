#include "runtime/beat_tables.h"

#include "data/beat_rows.h"

namespace {

// 1 when `row` is in the list (ended by kBeatListEnd, which is never a match);
// a null list has none.
int row_in_list(const int* list, int row) {
  if (!list) return 0;
  for (; *list != kBeatListEnd; ++list)
    if (*list == row) return 1;
  return 0;
}

}  // namespace

int beat_row(int order, int row) {
  if (order < 0 || order >= kBeatOrders) return 0;
  return row_in_list(kBeatRowsByOrder[order], row);
}

int rhythm_row(int row) { return row_in_list(kRhythmRows, row); }

int quarter_row(int row) { return row >= 0 && row <= kQuarterLastRow && row % kQuarterStep == 0; }

bool row_is_new(RowWatch* watch, int row) {
  if (row == watch->last_row) return false;
  watch->last_row = row;
  return true;
}

int beat_toggle_step(BeatToggle* state, int order, int row) {
  if (row_is_new(&state->watch, row)) state->toggle = (state->toggle + beat_row(order, row)) % 2;
  return state->toggle;
}
