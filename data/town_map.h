// The town's layout: the walk map's row patterns, the pedestrian crossings
// the traffic lights rewrite, and the textured ground quads.
//
// The map is 256 x 256 cells, x across and y down the rows. The street along
// y runs through columns 111-144 (pavements 111-118 and 137-144, kerbs 119
// and 136, road 120-135); the street along x through rows 111-144 the same
// way. Buildings stand everywhere else, with doors on both sides of both
// streets at the positions of kDoorRanges, used as rows and as columns.
#pragma once
#include <cstdint>

// ---- walk-map row patterns --------------------------------------------------------

inline constexpr int kDoorRanges[8][2] = {
    { 21,  23}, { 46,  48}, { 71,  73}, { 96,  98},
    {157, 159}, {182, 184}, {207, 209}, {232, 234},
};

// Cells x0..x1 of a row are `kind`.
struct MapSpan {
  int x0, x1;
  uint8_t kind;
};

// One row's cells. Outside the street (x < 111 or x > 144) a door column
// (x in kDoorRanges) is `door_x` and any other column `other_x`; then the
// spans are laid over it. Every cell named by neither is wall (255).
struct MapRowPattern {
  uint8_t door_x, other_x;
  int span_count;
  MapSpan spans[7];
};

enum MapPatternId : int {
  kRowStreet,         // the street along y between the buildings
  kRowStreetDoor,     // the same at a door: doors, doorways, door fronts
  kRowBuildingLine,   // 109 and 146: the doors of the street along x
  kRowKerbLine,       // 110 and 145: doorways; the road along y turns to road
  kRowPavementEdge,   // 111 and 144: pavement along x, doorways
  kRowPavementNear,   // 112-117: pavement along x, door fronts at y = 109
  kRowPavementKerbNear,  // 118: the last pavement row before the kerb
  kRowKerb,           // 119 and 136: the kerbs of the street along x
  kRowRoad,           // 120-135: the road along x
  kRowPavementKerbFar,   // 137: the first pavement row after the kerb
  kRowPavementFar,    // 138-143: pavement along x, door fronts at y = 146
  kMapPatternCount,
};

//                                                door  other       spans: x0, x1 = kind
inline constexpr MapRowPattern kMapPatterns[kMapPatternCount] = {
    /* kRowStreet           */ {255, 255, 3, {{111, 118,  96}, {120, 135,  32}, {137, 144,  96}}},
    /* kRowStreetDoor       */ {255, 255, 7, {{109, 109, 128}, {110, 111, 232}, {112, 118,  72}, {120, 135, 32},
                                              {137, 143,  80}, {144, 145, 232}, {146, 146, 128}}},
    /* kRowBuildingLine     */ {128, 255, 3, {{111, 118,  96}, {120, 135,  32}, {137, 144,  96}}},
    /* kRowKerbLine         */ {232, 255, 3, {{111, 118,  96}, {120, 135,   0}, {137, 144,  96}}},
    /* kRowPavementEdge     */ {232,  64, 5, {{111, 118, 192}, {119, 119,  64}, {120, 135,   0}, {136, 136, 64},
                                              {137, 144, 192}}},
    /* kRowPavementNear     */ {104,  64, 5, {{111, 118, 192}, {119, 119,  64}, {120, 135,   0}, {136, 136, 64},
                                              {137, 144, 192}}},
    /* kRowPavementKerbNear */ {104,  64, 3, {{111, 117, 192}, {120, 135,   0}, {138, 144, 192}}},
    /* kRowKerb             */ {255, 255, 3, {{111, 117,  96}, {120, 135,   0}, {138, 144,  96}}},
    /* kRowRoad             */ {  0,   0, 1, {{  0, 255,   0}}},
    /* kRowPavementKerbFar  */ {112,  64, 3, {{111, 117, 192}, {120, 135,   0}, {138, 144, 192}}},
    /* kRowPavementFar      */ {112,  64, 5, {{111, 118, 192}, {119, 119,  64}, {120, 135,   0}, {136, 136, 64},
                                              {137, 144, 192}}},
};

// Rows y0..y1 follow `pattern`, or `door_pattern` where y is a door row.
struct MapRowBand {
  int y0, y1;
  MapPatternId pattern, door_pattern;
};

inline constexpr MapRowBand kMapRowBands[] = {
    {  0, 108, kRowStreet,           kRowStreetDoor},
    {109, 109, kRowBuildingLine,     kRowBuildingLine},
    {110, 110, kRowKerbLine,         kRowKerbLine},
    {111, 111, kRowPavementEdge,     kRowPavementEdge},
    {112, 117, kRowPavementNear,     kRowPavementNear},
    {118, 118, kRowPavementKerbNear, kRowPavementKerbNear},
    {119, 119, kRowKerb,             kRowKerb},
    {120, 135, kRowRoad,             kRowRoad},
    {136, 136, kRowKerb,             kRowKerb},
    {137, 137, kRowPavementKerbFar,  kRowPavementKerbFar},
    {138, 143, kRowPavementFar,      kRowPavementFar},
    {144, 144, kRowPavementEdge,     kRowPavementEdge},
    {145, 145, kRowKerbLine,         kRowKerbLine},
    {146, 146, kRowBuildingLine,     kRowBuildingLine},
    {147, 255, kRowStreet,           kRowStreetDoor},
};

// ---- pedestrian crossings --------------------------------------------------------

// Cells x0..x1 x y0..y1.
struct MapRect {
  int x0, x1, y0, y1;
};

// Over the road along y (open while lanes 0 and 1 are held).
inline constexpr MapRect kCrossingsOverRoadY[2] = {
    {120, 135, 111, 117},
    {120, 135, 138, 144},
};
// Over the road along x (open while lanes 2 and 3 are held).
inline constexpr MapRect kCrossingsOverRoadX[2] = {
    {111, 117, 120, 135},
    {138, 144, 120, 135},
};

// ---- the ground -------------------------------------------------------------------

// One textured ground quad: the map rectangle mx0..mx1 x my0..my1, drawn
// through town texture `texture` with corners (mx0, my0), (mx0, my1),
// (mx1, my1), (mx1, my0), counter-clockwise seen from above, and these
// texture coordinates in that corner order.
struct GroundQuad {
  int texture;  // 1 pavements, 2 road, 3 crossing square, 4 zebra crossings
  double mx0, mx1, my0, my1;
  float st[4][2];
};

// In drawing order; quads of one texture form one batch. The road repeats
// its texture every 16 cells along each arm, the pavement every 10.
inline constexpr GroundQuad kGroundQuads[17] = {
    // road
    {2,   0, 110, 120, 136, {{1, 0}, {0, 0}, {0, 6.875f}, {1, 6.875f}}},
    {2, 120, 136, 146, 256, {{1, 0}, {1, 6.875f}, {0, 6.875f}, {0, 0}}},
    {2, 146, 256, 120, 136, {{1, 0}, {0, 0}, {0, 6.875f}, {1, 6.875f}}},
    {2, 120, 136,   0, 110, {{0, 0}, {0, 6.875f}, {1, 6.875f}, {1, 0}}},
    // zebra crossings
    {4, 120, 136, 110, 120, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {4, 136, 146, 120, 136, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
    {4, 120, 136, 136, 146, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    {4, 110, 120, 120, 136, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    // crossing square
    {3, 120, 136, 120, 136, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    // pavements
    {1,   0, 120, 110, 120, {{0, 0}, {1, 0}, {1, 12}, {0, 12}}},
    {1,   0, 120, 136, 146, {{0, 0}, {1, 0}, {1, 12}, {0, 12}}},
    {1, 110, 120,   0, 110, {{0, 0}, {0, 11}, {1, 11}, {1, 0}}},
    {1, 110, 120, 146, 256, {{0, 0}, {0, 11}, {1, 11}, {1, 0}}},
    {1, 136, 146,   0, 110, {{0, 0}, {0, 11}, {1, 11}, {1, 0}}},
    {1, 136, 256, 110, 120, {{0, 0}, {1, 0}, {1, 12}, {0, 12}}},
    {1, 136, 256, 136, 146, {{0, 0}, {1, 0}, {1, 12}, {0, 12}}},
    {1, 136, 146, 146, 256, {{0, 0}, {0, 11}, {1, 11}, {1, 0}}},
};
