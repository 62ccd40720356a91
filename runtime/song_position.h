// Song positions: an order and a row in one int, in the order the song plays
// them, so that positions compare and sort as the song goes.
//
// order x 256 + row, with orders 0..255 and rows 0..255 (a pattern holds up
// to 256 rows); a negative value stands for no position. Only these helpers
// make, take apart and print one.
#pragma once

using SongPosition = int;

constexpr int kSongPositionRows = 256;  // rows a position can hold in one order

constexpr SongPosition song_position_make(int order, int row) { return order * kSongPositionRows + row; }
constexpr int song_position_order(SongPosition position) { return position >> 8; }
constexpr int song_position_row(SongPosition position) { return position & (kSongPositionRows - 1); }

// A position as ORDER:ROW, the row in two digits at least ("3:08"), as the
// options read it and every message prints it.
struct SongPositionText {
  char text[16];
};
SongPositionText song_position_text(SongPosition position);
