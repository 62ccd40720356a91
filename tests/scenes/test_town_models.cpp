// The town's models without GL: the pictures, what their slabs add up to,
// the palettes they are seen through, and the street facade quads.
#include "scenes/town/town_models.h"

#include "data/town_map.h"
#include "scenes/block_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Gives a picture's cells row by row, cols to a row, as palette indices with 255 for a hole. The
// buffer starts at kTownPictureCells because the picture's size is applied only afterwards;
// shrinking keeps the leading cols x rows cells. The fill of 7 is not 255, so a cell left
// unwritten does not pass for a hole.
std::vector<uint8_t> cells_of(TownPicture p) {
  std::vector<uint8_t> cells(kTownPictureCells, 7);
  town_picture_cells(p, cells.data());
  cells.resize(kTownPictures[p].cols * kTownPictures[p].rows);
  return cells;
}

// Row comes first, then column: in a picture 24 wide, row 8, column 5 is cell 8 x 24 + 5 = 197.
// Nothing checks the column, so one past the width reads from the next row. The whole picture is
// expanded again on each call.
uint8_t at(TownPicture p, int row, int col) { return cells_of(p)[row * kTownPictures[p].cols + col]; }

// Starts inside out, so the first corner sets both ends. With no boxes at all lo stays above hi,
// and a size comparison fails instead of passing on zeros.
struct Bounds {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};

// The boxes of a slab stack, collected.
std::vector<BlockBox> boxes_of(const TownSlab* slabs, int count, const uint8_t* own_palette) {
  std::vector<BlockBox> boxes;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> cells = cells_of(slabs[i].picture);
    const TownPictureRows& p = kTownPictures[slabs[i].picture];
    // A slab's own palette wins; own_palette serves only slabs whose palette is null. The callback
    // captures nothing, so the vector reaches it through the void pointer, and each box is copied
    // out before cells goes away at the end of the pass.
    block_mesh_walk(
        cells.data(), slabs[i].palette ? slabs[i].palette : own_palette, p.cols, p.rows, slabs[i].z_centre,
        slabs[i].depth, 1.0f,
        [](const BlockBox& b, void* out) { static_cast<std::vector<BlockBox>*>(out)->push_back(b); }, &boxes);
  }
  return boxes;
}

Bounds bounds_of(const std::vector<BlockBox>& boxes) {
  Bounds b;
  // Only the first face_count faces of a box are read.
  for (const BlockBox& box : boxes)
    for (int f = 0; f < box.face_count; ++f)
      for (const float* v : box.face[f].corner)
        for (int k = 0; k < 3; ++k) {
          b.lo[k] = std::fmin(b.lo[k], v[k]);
          b.hi[k] = std::fmax(b.hi[k], v[k]);
        }
  return b;
}

// Rows end in a zero, which is where the count stops. cells_of sizes its result as cols x rows and
// at() steps by cols, so the other picture tests rest on this width being true.
TEST(TownPictures, EveryRowHasThePicturesWidth) {
  for (int p = 0; p < kTownPictureCount; ++p) {
    const TownPictureRows& pic = kTownPictures[p];
    for (int r = 0; r < pic.rows; ++r) {
      int n = 0;
      while (pic.row[r][n]) ++n;
      EXPECT_EQ(n, pic.cols) << "picture " << p << " row " << r;
    }
  }
}

// The door-scene car's side lacks exactly the loose door: the cut-out is
// the door plate, cell for cell.
TEST(TownPictures, TheCutOutSideLacksExactlyTheDoorPlate) {
  // The plate's size has to hold before the loop: rows 6 to 8 and columns 10 to 14 become plate
  // rows 0 to 2 and columns 0 to 4, and at() does not check them.
  ASSERT_EQ(kTownPictures[kPicDoorPlate].cols, 5);
  ASSERT_EQ(kTownPictures[kPicDoorPlate].rows, 3);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 24; ++c) {
      const bool in_door = r >= 6 && r <= 8 && c >= 10 && c <= 14;
      if (in_door) {
        EXPECT_EQ(at(kPicCarSidePlain, r, c), 255) << r << ", " << c;
        EXPECT_EQ(at(kPicCarSide, r, c), at(kPicDoorPlate, r - 6, c - 10)) << r << ", " << c;
      } else {
        EXPECT_EQ(at(kPicCarSidePlain, r, c), at(kPicCarSide, r, c)) << r << ", " << c;
      }
    }
}

// Models are centred on the picture, with y growing down the rows: in a car picture of 12 rows by
// 24 columns, filled rows 2 to 11 run from 2 - 6 = -4 to 12 - 6 = 6, and the columns from -12 to
// 12. These bounds are whole or half units, which floats hold exactly, so they are compared
// without a tolerance.
TEST(TownModels, SizesOfTheStackedSlabs) {
  const struct {
    const char* what;
    const TownSlab* slabs;
    int count;
    float lo[3], hi[3];
  } cases[] = {
      // 24 long, rows 2-11 filled (10 high), 10 wide
      {"car", kCarSlabs, 5, {-12, -4, -5}, {12, 6, 5}},
      {"door-scene car", kDoorCarSlabs, 5, {-12, -4, -5}, {12, 6, 5}},
      {"walker", kWalkerSlabs[0], 5, {-3, -4, -2.5f}, {3, 6, 2.5f}},
      {"light head", kHeadSlabs, 1, {-3, -5, -0.5f}, {3, 5, 0.5f}},
      {"pole", kPoleSlabs, 1, {-1, -1, -18}, {1, 1, 18}},
      {"door", kDoorSlabs, 1, {-2.5f, -1.5f, -0.5f}, {2.5f, 1.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    const Bounds b = bounds_of(boxes_of(c.slabs, c.count, kPlain));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(b.lo[k], c.lo[k]) << c.what << " axis " << k;
      EXPECT_EQ(b.hi[k], c.hi[k]) << c.what << " axis " << k;
    }
  }
}

// A walker's frames swing its limbs: frame 2 is frame 0 seen from its other
// side, and frame 3 is frame 1.
TEST(TownModels, WalkFramesSwingTheLimbs) {
  // These compare addresses, not contents: frame 3 has to be the very same slab array as frame 1.
  EXPECT_EQ(walker_frame_slabs(3), walker_frame_slabs(1));
  EXPECT_EQ(walker_frame_slabs(0), kWalkerSlabs[0]);
  EXPECT_EQ(walker_frame_slabs(2), kWalkerSlabs[2]);
  for (int i = 0; i < 5; ++i) {
    // Slab i pairs with slab 4 - i at the opposite depth, so 0 goes with 4 and 1 with 3. The
    // middle slab pairs with itself, which forces its z_centre to 0.
    EXPECT_EQ(kWalkerSlabs[2][i].picture, kWalkerSlabs[0][4 - i].picture) << i;
    EXPECT_EQ(kWalkerSlabs[2][i].z_centre, -kWalkerSlabs[0][4 - i].z_centre) << i;
  }
  // The forward leg reaches the front (column 8), the back leg column 3.
  EXPECT_EQ(at(kPicLegForward, 10, 8), 0);
  EXPECT_EQ(at(kPicLegBack, 10, 3), 0);
}

TEST(TownModels, ColoursThroughTheirPalettes) {
  // One part in 255, so paint 198 becomes about 0.776. The channels are compared exactly, so this
  // must be the float that gives the same products as block_palette_colour.
  const float k = 0.003921569f;
  // Rows do not run the same way in each picture. The walker's go downwards, skin at row 2 and
  // shoes at row 11, while the light head's go upwards: bottom lamp at row 1, middle at 4, top at
  // 7.
  const struct {
    const char* what;
    TownPicture picture;
    const uint8_t* palette;
    int row, col;
    float rgb[3];
  } cases[] = {
      {"plain paint is grey 198", kPicCarSide, kPlain, 2, 5, {198 * k, 198 * k, 198 * k}},
      {"tyres are black", kPicCarWheels, kPlain, 8, 5, {0, 0, 0}},
      {"hub caps grey 229", kPicCarWheels, kPlain, 9, 5, {229 * k, 229 * k, 229 * k}},
      {"red paint", kPicCarBody, kPaintRed, 9, 2, {150 * k, 0, 0}},
      {"red paint's seams", kPicCarSide, kPaintRed, 9, 9, {120 * k, 0, 0}},
      {"windows keep their grey", kPicCarBody, kPaintBlue, 7, 10, {129 * k, 129 * k, 129 * k}},
      {"red head: top lamp lit", kPicLightHead, kLampsRed, 7, 2, {192 * k, 0, 0}},
      {"red head: bottom lamp dark", kPicLightHead, kLampsRed, 1, 2, {0, 32 * k, 0}},
      {"green head: bottom lamp lit", kPicLightHead, kLampsGreen, 2, 3, {0, 192 * k, 32 * k}},
      {"amber head: middle lamp lit", kPicLightHead, kLampsAmber, 4, 2, {192 * k, 96 * k, 0}},
      {"housing keeps its grey", kPicLightHead, kLampsAmber, 0, 0, {16 * k, 16 * k, 16 * k}},
      {"grey red head", kPicLightHead, kGreyLampsRed, 8, 3, {64 * k, 64 * k, 64 * k}},
      {"pole", kPicPole, kPolePaint, 0, 0, {128 * k, 128 * k, 0}},
      {"shirt of clothes 3", kPicWalkerBody, kClothes3, 6, 5, {190 * k, 8 * k, 57 * k}},
      {"skin", kPicWalkerBody, kClothes1, 2, 5, {235 * k, 178 * k, 169 * k}},
      {"grey trousers", kPicLegStraight, kClothesGrey, 9, 5, {171 * k, 171 * k, 171 * k}},
      {"shoes of clothes 4", kPicLegStraight, kClothes4, 11, 6, {138 * k, 164 * k, 213 * k}},
  };
  for (const auto& c : cases) {
    float rgb[3];
    block_palette_colour(c.palette, at(c.picture, c.row, c.col), rgb);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rgb[i], c.rgb[i]) << c.what << " channel " << i;
  }
  // The grey palettes are grey.
  for (const uint8_t* p : {kClothesGrey, kGreyLampsRed, kGreyLampsAmber, kGreyLampsGreen, kGreyPolePaint, kPaintDark})
    for (int e = 0; e < p[0]; ++e) {
      // Byte 0 of a palette is its number of entries, and four bytes follow for each. The colour
      // is the last three of the four: bytes 2, 3 and 4 for entry 0, bytes 6, 7 and 8 for entry 1.
      EXPECT_EQ(p[2 + 4 * e], p[3 + 4 * e]);
      EXPECT_EQ(p[2 + 4 * e], p[4 + 4 * e]);
    }
}

// ---- facades ------------------------------------------------------------------------

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(Facades, FourWallsOfDoorsGroundFloorsAndUpperFloors) {
  FacadeQuad q[kFacadeQuads];
  ASSERT_EQ(town_facade_quads(q), 80);
  for (int i = 0; i < kFacadeQuads; ++i) {
    // Door quads come first, 8 to a wall, then the wall pieces, 12 to a wall: 4 x 8 + 4 x 12 = 80.
    // Quad 45 is wall piece 13, so it belongs to wall 13 / 12 = 1.
    const FacadeWall& wall = kFacadeWalls[i < kFacadeDoorQuads ? i / 8 : (i - kFacadeDoorQuads) / 12];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(q[i].normal[k], wall.normal[k]) << "quad " << i;
    // In the wall's plane, facing the street (towards the crossing centre).
    for (const double* v : q[i].corner) EXPECT_EQ(v[wall.along_x ? 2 : 0], wall.at) << "quad " << i;
    // Points from the wall back to the origin, along the one axis on which the wall is fixed.
    const double out[3] = {wall.along_x ? 0 : -wall.at, 0, wall.along_x ? -wall.at : 0};
    EXPECT_GT(dot(q[i].normal, out), 0) << "quad " << i;
    // Counter-clockwise seen from the street.
    const double* a = q[i].corner[0];
    const double e1[3] = {q[i].corner[1][0] - a[0], q[i].corner[1][1] - a[1], q[i].corner[1][2] - a[2]};
    const double e2[3] = {q[i].corner[2][0] - a[0], q[i].corner[2][1] - a[1], q[i].corner[2][2] - a[2]};
    // The cross product of the first two edges from corner 0. Going round the corners the other
    // way flips its sign and fails the check below.
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    EXPECT_GT(dot(n, q[i].normal), 0) << "quad " << i;
  }
}

// Run position and height of a facade corner.
double run_of(const FacadeQuad& q, int wall, int k) { return q.corner[k][kFacadeWalls[wall].along_x ? 0 : 2]; }

TEST(Facades, DoorsAndWallsCoverEachBuildingFaceOnce) {
  FacadeQuad q[kFacadeQuads];
  town_facade_quads(q);
  for (int wall = 0; wall < 4; ++wall) {
    // Ground floor: mark every unit of the run covered by a door or a wall piece.
    std::vector<int> cover(1280, 0);
    // Takes the extremes of the four corners, so their order does not matter. The run is counted
    // half open: a piece from 90 to 100 marks 90 to 99, and a neighbour starting at 100 does not
    // count twice. Adding 640 turns -640 into index 0.
    auto mark = [&](const FacadeQuad& quad, double h0, double h1) {
      double lo = 1e9, hi = -1e9, bottom = 1e9, top = -1e9;
      for (int k = 0; k < 4; ++k) {
        lo = std::fmin(lo, run_of(quad, wall, k));
        hi = std::fmax(hi, run_of(quad, wall, k));
        bottom = std::fmin(bottom, quad.corner[k][1]);
        top = std::fmax(top, quad.corner[k][1]);
      }
      EXPECT_EQ(bottom, h0);
      EXPECT_EQ(top, h1);
      for (int p = static_cast<int>(lo); p < static_cast<int>(hi); ++p) ++cover[p + 640];
    };
    for (int d = 0; d < 8; ++d) mark(q[wall * 8 + d], 0, 15);
    for (int g = 0; g < 10; ++g) mark(q[kFacadeDoorQuads + wall * 12 + g], 0, 15);
    // The 180 units between -90 and 90 are the crossing street and stay bare; the other 1100 must
    // be covered exactly once, so both gaps and overlaps show up.
    for (int p = -640; p < 640; ++p) EXPECT_EQ(cover[p + 640], p >= -90 && p < 90 ? 0 : 1) << "wall " << wall << " at " << p;
    std::vector<int> upper(1280, 0);
    // mark holds a reference to cover itself, so swapping in the zeroed contents lets it count the
    // upper floors afresh.
    cover.swap(upper);
    for (int u = 10; u < 12; ++u) mark(q[kFacadeDoorQuads + wall * 12 + u], 15, 550);
    for (int p = -640; p < 640; ++p) EXPECT_EQ(cover[p + 640], p >= -90 && p < 90 ? 0 : 1) << "wall " << wall << " at " << p;
  }
}

TEST(Facades, DoorGapsLieOverTheMapsDoors) {
  for (const double a : kFacadeDoorStarts) {
    // The town's 1280 world units span 256 map cells, 5 to a cell, with world -640 at map 0; world
    // 90 is map (90 + 640) / 5 = 146.
    const double m0 = (a + 640) / 5, m1 = (a + kFacadeDoorWidth + 640) / 5;  // world to map
    int inside = 0;
    // A door range names its last cell inclusively, so its far edge is one further on: a range
    // ending at cell 22 reaches to 23.
    for (const auto& d : kDoorRanges) inside += d[0] >= m0 && d[1] + 1 <= m1;
    EXPECT_EQ(inside, 1) << "door gap at " << a;
  }
}

TEST(Facades, TheTextureCoversEachBuildingFaceOnce) {
  FacadeQuad q[kFacadeQuads];
  town_facade_quads(q);
  for (int wall = 0; wall < 4; ++wall)
    for (int i = 0; i < 12; ++i) {
      const FacadeQuad& quad = q[kFacadeDoorQuads + wall * 12 + i];
      for (int k = 0; k < 4; ++k) {
        const double p = run_of(quad, wall, k), h = quad.corner[k][1];
        // Both sides of the street run from 0 to 1 over 550 units, but from different ends: on the
        // negative side s is 0 at the street corner, -90, and 1 at -640; on the positive side it
        // is 1 at 90 and 0 at 640.
        const double s = p < 0 ? (-90 - p) / 550 : (640 - p) / 550;
        EXPECT_NEAR(quad.st[k][0], s, 0.01) << "wall " << wall << " at " << p;  // laid to two places
        // t runs downwards, 0 at the top and 1 at the ground. The ground floor's upper edge is 1 -
        // 15 / 550 = 0.9727, kept as 0.973, and the match is exact.
        const double t = h == 0 ? 1.0 : h == 15 ? 0.973 : 0.0;
        EXPECT_EQ(quad.st[k][1], t) << "wall " << wall << " at height " << h;
      }
    }
}

}  // namespace
