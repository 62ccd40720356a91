#include "music/replayer.h"

#include <cstring>

#include "music/channel.h"
#include "music/embedded_effects.h"
#include "music/replay_common.h"
#include "music/xm_effects.h"

namespace {

void count_loop(Song* song) {
  song->loops += 1;
  std::memset(song->played, 0, sizeof song->played);
}

// Moves to the position planned on the last row read: the row after, or
// where a jump leads. Passing the last order, or coming onto a position
// already played (a B/D jump back, or the rows after a jump forward into
// played ground), counts one loop of the song: from there on it repeats.
// Rows a pattern loop (E6) plays again do not count.
void enter_next_position(Song* song) {
  const bool loop = song->jump_kind == kJumpLoop;
  if (song->next_order >= 0) song->order = song->next_order;
  if (song->next_row >= 0) song->row = song->next_row;
  if (song->wrap_pending) {
    count_loop(song);
    song->wrap_pending = 0;
  } else if (!loop && row_played(song, song->order, song->row)) {
    count_loop(song);
  }
  mark_row_played(song, song->order, song->row);
}

int pattern_rows(const Song* song, int order) {
  return static_cast<int>(song->patterns[song->order_table[order]].rows);
}

// After a row's first tick: where the song goes next.
void plan_next_position(Song* song) {
  if (song->jump_kind != kJumpNone) {
    int order = song->next_order;
    bool wraps = order >= song->song_length;
    if (wraps) order = song->restart_position;
    song->next_order = order;
    if (song->next_row >= pattern_rows(song, order)) song->next_row = 0;
    song->wrap_pending = wraps;
    return;
  }
  song->next_row = song->row + 1;
  if (song->next_row >= pattern_rows(song, song->order)) {
    bool wraps = song->order + 1 >= song->song_length;
    song->next_order = wraps ? song->restart_position : song->order + 1;
    song->wrap_pending = wraps;
    song->next_row = 0;
  }
}

}  // namespace

void replay_row(Song* song) {
  song->next_order = -1;
  song->next_row = -1;
  if (song->embedded_effects) embedded_row(song);
  else xm_row(song, false);
}

void replay_tick_effects(Song* song) {
  if (song->embedded_effects) embedded_later_tick(song);
  else xm_later_tick(song);
}

void replay_start(Song* song) {
  song->global_volume = song->initial_global_volume;
  song->next_order = song->next_row = -1;
  song->speed = song->default_speed;
  song->row = song->order = 0;
  song->samples_left = 0;
  song->tick = 0;
  song->time = 0;
  song->loops = song->wrap_pending = 0;
  song->jump_kind = kJumpNone;
  song->pattern_delay = 0;
  std::memset(song->played, 0, sizeof song->played);
  set_bpm(song, song->default_bpm);
  channels_reset(song->channel_count);
}

void replay_tick(Song* song) {
  if (song->tick == 0) {
    if (song->pattern_delay > 0) {
      song->pattern_delay -= 1;
      xm_row(song, true);  // only the full effect set delays rows
    } else {
      enter_next_position(song);
      song->next_order = song->next_row = -1;
      song->jump_kind = kJumpNone;
      replay_row(song);
      plan_next_position(song);
    }
  } else {
    replay_tick_effects(song);
  }
  song->tick += 1;
  if (song->tick >= song->speed) song->tick = 0;
}
