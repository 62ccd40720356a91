// Tables of the sponge tunnel room: the cube both of its display lists draw,
// the twenty sub-cubes of a sponge level and the walk that places the twelve
// sponges of the tunnel.
#pragma once

// One corner of a cube face: texture coordinates as multiples of the face's
// texture span (0 or 1), then the position.
struct CubeCorner {
  float s, t;
  float x, y, z;
};

struct CubeFace {
  float normal[3];
  CubeCorner corner[4];  // counter-clockwise seen from outside
};

// The cube from -1.5 to 1.5 on every axis, faces in drawing order.
constexpr CubeFace kCubeFaces[6] = {
  // normal          corner 1                   corner 2                  corner 3                  corner 4
  {{ 0,  0,  1}, {{0, 0, -1.5f, -1.5f,  1.5f}, {1, 0,  1.5f, -1.5f,  1.5f}, {1, 1,  1.5f,  1.5f,  1.5f}, {0, 1, -1.5f,  1.5f,  1.5f}}},  // front
  {{ 0,  0, -1}, {{0, 1, -1.5f,  1.5f, -1.5f}, {1, 1,  1.5f,  1.5f, -1.5f}, {1, 0,  1.5f, -1.5f, -1.5f}, {0, 0, -1.5f, -1.5f, -1.5f}}},  // back
  {{ 0, -1,  0}, {{0, 0, -1.5f, -1.5f, -1.5f}, {1, 0,  1.5f, -1.5f, -1.5f}, {1, 1,  1.5f, -1.5f,  1.5f}, {0, 1, -1.5f, -1.5f,  1.5f}}},  // bottom
  {{ 0,  1,  0}, {{0, 1, -1.5f,  1.5f,  1.5f}, {1, 1,  1.5f,  1.5f,  1.5f}, {1, 0,  1.5f,  1.5f, -1.5f}, {0, 0, -1.5f,  1.5f, -1.5f}}},  // top
  {{ 1,  0,  0}, {{0, 1,  1.5f, -1.5f, -1.5f}, {1, 1,  1.5f,  1.5f, -1.5f}, {1, 0,  1.5f,  1.5f,  1.5f}, {0, 0,  1.5f, -1.5f,  1.5f}}},  // right
  {{-1,  0,  0}, {{0, 0, -1.5f, -1.5f,  1.5f}, {1, 0, -1.5f,  1.5f,  1.5f}, {1, 1, -1.5f,  1.5f, -1.5f}, {0, 1, -1.5f, -1.5f, -1.5f}}},  // left
};

// The cell texture, 2 x 2 RGBA, bottom row first: one white texel at row 1,
// column 1. Repeated 1.5 times over a face with nearest sampling, it shows a
// 3 x 3 grid of cells whose centre alone is white.
constexpr unsigned char kCellTexels[2 * 2 * 4] = {
  0, 0, 0, 0,    0,   0,   0,   0,    // row 0
  0, 0, 0, 0,  255, 255, 255, 255,    // row 1
};

// The twenty sub-cubes of one sponge level: the points of {-1, 0, 1}^3 with
// at most one zero coordinate, in drawing order, in units of the level's
// cell pitch.
constexpr int kSpongeOffsets[20][3] = {
  {-1, -1, -1}, { 0, -1, -1}, { 1, -1, -1},
  {-1, -1,  0},               { 1, -1,  0},
  {-1, -1,  1}, { 0, -1,  1}, { 1, -1,  1},
  {-1,  0, -1},               { 1,  0, -1},
  {-1,  0,  1},               { 1,  0,  1},
  {-1,  1, -1}, { 0,  1, -1}, { 1,  1, -1},
  {-1,  1,  0},               { 1,  1,  0},
  {-1,  1,  1}, { 0,  1,  1}, { 1,  1,  1},
};

// The walk that places the twelve level-3 sponges (81 units wide) of the
// tunnel: before each sponge the modelview is moved by `step`, after
// starting again from the eye when `from_eye` is set. They become the edge
// pieces of the near and far layers and the corner pieces of the middle
// layer of a level-4 sponge 243 wide centred on (0, 0, -162), so the eye
// looks down its empty central tunnel.
struct SpongeStep {
  int from_eye;
  float step[3];
};
constexpr SpongeStep kSpongeWalk[12] = {
  {1, {  81,    0, -243}},  // far layer
  {0, {-162,    0,    0}},
  {0, {  81,   81,    0}},
  {0, {   0, -162,    0}},
  {0, {  81,    0,   81}},  // middle layer
  {0, {   0,  162,    0}},
  {0, {-162,    0,    0}},
  {0, {   0, -162,    0}},
  {1, {  81,    0,  -81}},  // near layer
  {0, {-162,    0,    0}},
  {0, {  81,   81,    0}},
  {0, {   0, -162,    0}},
};
