// The aeroplane scene's block pictures: the body and its side slabs, the wing,
// the canopy and the pilot chute, with the palette they are drawn with.
//
// One picture row per line, row 0 first; each row lists columns 0 onwards.
// Symbols stand for the cell bytes as kPlaneSymbols says: '.' is an empty
// cell, the others are colour keys. Keys the palette does not hold show as
// their own grey. The mesh builder puts row 0 lowest; the scene turns the
// body 180 degrees about x so that row 0, the tail fin, is on top.
#pragma once
#include <cstdint>

struct PlaneSymbol {
  char symbol;
  uint8_t value;
};

inline constexpr PlaneSymbol kPlaneSymbols[] = {
  {'.', 255},  // empty
  {'#', 199},  // light grey (palette)
  {'r', 186},  // dark red (palette)
  {'n',  83},  // grey 83: nose and tail cone
  {'k', 127},  // grey 127: canopy
  {'p', 128},  // grey 128: pilot chute
};

// Count byte, then key, red, green, blue per entry.
inline constexpr uint8_t kPlanePalette[1 + 2 * 4] = {
  2,
  199, 224, 224, 224,
  186, 120,   8,  16,
};

inline constexpr int kBodyColumns = 43;
inline constexpr int kBodyRows = 10;

// The middle slab: the hull, hollow at row 5 where the windows are, and
// the tail fin rising at the right.
inline constexpr const char* kPlaneBody[kBodyRows] = {
  "........................................rrr",
  "......................................rrrrr",
  "....................................rrrrrr.",
  "..................................rrrrrrr..",
  "...##################################rrr...",
  ".n##...........................########....",
  "nn#............................#######.....",
  "nn###################################......",
  ".n#################################........",
  "....#############################..........",
};

// The two outer slabs: the gaps in row 5 are the windows.
inline constexpr const char* kPlaneSides[kBodyRows] = {
  "...........................................",
  "...........................................",
  "...........................................",
  "...........................................",
  "....###########################............",
  ".n##..##.##.##.##.##.##.##.##.#####........",
  "nn###################################......",
  "nn###################################......",
  ".n#################################........",
  "...........................................",
};

inline constexpr int kWingColumns = 22;
inline constexpr int kWingRows = 33;

// Root at row 0 with its red fairing, tapering towards the tip.
inline constexpr const char* kPlaneWing[kWingRows] = {
  "rrrrrrrrrrrrrr........",
  "rrrrrrrrrrrrrr........",
  "rrrrrrrrrrrrrr........",
  ".#############........",
  ".##############.......",
  "..#############.......",
  "..#############.......",
  "...############.......",
  "...#############......",
  "....############......",
  "....############......",
  ".....###########......",
  ".....############.....",
  "......###########.....",
  "......###########.....",
  ".......##########.....",
  ".......###########....",
  "........##########....",
  "........##########....",
  ".........#########....",
  ".........##########...",
  "..........#########...",
  "..........#########...",
  "...........########...",
  "...........#########..",
  "............########..",
  "............########..",
  ".............#######..",
  ".............########.",
  "..............#######.",
  "..............#######.",
  "...............#######",
  "...............#######",
};

inline constexpr int kCanopyColumns = 16;
inline constexpr int kCanopyRows = 3;

// An arc seen edge on: the crown in row 0, the skirt in rows 1 and 2.
inline constexpr const char* kPlaneCanopy[kCanopyRows] = {
  "...kkkkkkkkkk...",
  ".kk..........kk.",
  "k..............k",
};

inline constexpr int kChuteColumns = 4;
inline constexpr int kChuteRows = 2;

inline constexpr const char* kPlaneChute[kChuteRows] = {
  "pppp",
  "pppp",
};

// The rigging of a jumper: four black lines from the rim of its chute to the
// figure's shoulders, x > 0 to the right shoulder and x < 0 to the left one.
struct RiggingLine {
  float from[3];
  float to[3];
};

inline constexpr RiggingLine kCanopyRigging[4] = {
  {{ 8, 1.5f,  4}, { 2.5f, 7, 0}},
  {{-8, 1.5f,  4}, {-2.5f, 7, 0}},
  {{ 8, 1.5f, -4}, { 2.5f, 7, 0}},
  {{-8, 1.5f, -4}, {-2.5f, 7, 0}},
};

inline constexpr RiggingLine kChuteRigging[4] = {
  {{ 2, 0.5f,  1}, { 2.5f, 7, 0}},
  {{-2, 0.5f,  1}, {-2.5f, 7, 0}},
  {{ 2, 0.5f, -1}, { 2.5f, 7, 0}},
  {{-2, 0.5f, -1}, {-2.5f, 7, 0}},
};
