/*
 * Formats a position into a struct returned by value, so nothing needs freeing.
 */
#include "runtime/song_position.h"

#include <cstdio>

SongPositionText song_position_text(SongPosition position) {
  SongPositionText out;
  std::snprintf(out.text, sizeof out.text, "%d:%02d", song_position_order(position), song_position_row(position));
  return out;
}
