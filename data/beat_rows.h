// Rows of the song on which the beat-driven effects fire.
//
// Written by hand for this song: the beat lists mark the accents of the
// orders that carry them, the rhythm rows the pulse of a 64-row pattern.
// Every list ends with -1.
#pragma once

constexpr int kBeatListEnd = -1;

constexpr int kBeatRows1[] = { 12, 27, 30, 44,                                         kBeatListEnd };
constexpr int kBeatRows2[] = {  4, 11, 14, 20, 28, 36, 43, 46, 52,             62,     kBeatListEnd };
constexpr int kBeatRows3[] = {  4, 11, 14, 20, 28, 36, 43, 46, 58, 59, 60, 61, 62, 63, kBeatListEnd };

// The beat list of each order; null where an order has none. Orders past the
// end of this table have none either.
constexpr const int* kBeatRowsByOrder[] = {
  //  +0          +1          +2          +3          +4          +5          +6          +7
  nullptr,    kBeatRows1, kBeatRows2, kBeatRows3, kBeatRows2, kBeatRows3, kBeatRows1, nullptr,     //  0..7
  nullptr,    nullptr,    nullptr,    nullptr,    nullptr,    nullptr,    nullptr,    nullptr,     //  8..15
  nullptr,    nullptr,    nullptr,    nullptr,    nullptr,    kBeatRows2, kBeatRows3, kBeatRows1,  // 16..23
};
constexpr int kBeatOrders = sizeof(kBeatRowsByOrder) / sizeof(kBeatRowsByOrder[0]);

// The pulse of a pattern: steps of 6, 4, 6, 6, 4, 6, 6, 4, 6 rows, none after
// row 48.
constexpr int kRhythmRows[] = { 0, 6, 10, 16, 22, 26, 32, 38, 42, 48, kBeatListEnd };

// Quarter rows are every fourth row from 0 to kQuarterLastRow.
constexpr int kQuarterStep    = 4;
constexpr int kQuarterLastRow = 60;
