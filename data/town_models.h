// The town's voxel models: pictures, palettes and how the slabs stack.
//
// Every model is a few flat pictures turned into slabs of boxes by the block
// mesh builder and stacked along the model's depth axis. A picture is listed
// with row 0 first, which is also how it stands in the town: the models are
// drawn turned half a turn about x, row 0 on top. Columns grow towards a
// model's front (a car's bonnet, a walker's toes).
//
// Symbols, one per cell (values a palette does not key show as their grey):
//   .  empty (255)
//   cars:    P paint 198   s door seam and trim 185   b bumper 84
//            w window 129  l lamp and hub cap 229     t tyre 0
//   lights:  h housing 16  g green lamp 126  a amber lamp 127  r red lamp 128
//            p pole 0
//   walkers: k skin 127    S shirt 223   T trousers 190   m sleeve 66
//            o shoe 0
#pragma once
#include <cstdint>

constexpr uint8_t town_cell_value(char symbol) {
  switch (symbol) {
    case 'P': return 198;
    case 's': return 185;
    case 'b': return 84;
    case 'w': return 129;
    case 'l': return 229;
    case 't': return 0;
    case 'h': return 16;
    case 'g': return 126;
    case 'a': return 127;
    case 'r': return 128;
    case 'p': return 0;
    case 'k': return 127;
    case 'S': return 223;
    case 'T': return 190;
    case 'm': return 66;
    case 'o': return 0;
    default: return 255;
  }
}

// ---- pictures ------------------------------------------------------------------
//                                    column 0 ......... 23

inline constexpr const char* kCarSidePicture[12] = {
    "........................",  // 0
    "........................",  // 1
    ".....PPPPPPPPP..........",  // 2  roof
    "...PPP...P....P.........",  // 3
    "..PP.....P.....P........",  // 4
    ".PP......P......P.......",  // 5
    "PPPPPPPPPsPPPPPsPPPPPP..",  // 6
    "PPPPPPPPPsPssPPsPPPPPPP.",  // 7  the door handle
    "bPPPP..PPsPPPPPs..PPPPP.",  // 8
    ".bPP....PsPPPPP....PPPPb",  // 9
    "........................",  // 10
    "........................",  // 11
};

// The side with the door (columns 10-14 of rows 6-8) cut out.
inline constexpr const char* kCarSidePlainPicture[12] = {
    "........................",  // 0
    "........................",  // 1
    ".....PPPPPPPPP..........",  // 2
    "...PPP...P....P.........",  // 3
    "..PP.....P.....P........",  // 4
    ".PP......P......P.......",  // 5
    "PPPPPPPPPs.....sPPPPPP..",  // 6
    "PPPPPPPPPs.....sPPPPPPP.",  // 7
    "bPPPP..PPs.....s..PPPPP.",  // 8
    ".bPP....PsPPPPP....PPPPb",  // 9
    "........................",  // 10
    "........................",  // 11
};

inline constexpr const char* kCarBodyPicture[12] = {
    "........................",  // 0
    "........................",  // 1
    ".....PPPPPPPPP..........",  // 2
    "........................",  // 3
    "........................",  // 4
    ".P..w.....w.............",  // 5
    "PPPPw.....w....PPPPPPPP.",  // 6
    "PPPPwww...wwww.PPPPPPPl.",  // 7  head lamp at column 22
    "bPPPP..P..wwww.P..PPPPl.",  // 8
    ".bPP....PPPPPPP....PPPPb",  // 9
    "........................",  // 10
    "........................",  // 11
};

inline constexpr const char* kCarWheelsPicture[12] = {
    "........................",  // 0
    "........................",  // 1
    "........................",  // 2
    "........................",  // 3
    "........................",  // 4
    "........................",  // 5
    "........................",  // 6
    "........................",  // 7
    ".....tt.........tt......",  // 8
    "....tllt.......tllt.....",  // 9
    "....tllt.......tllt.....",  // 10
    ".....tt.........tt......",  // 11
};

inline constexpr const char* kDoorPlatePicture[3] = {
    "PPPPP",
    "PssPP",
    "PPPPP",
};

// Lamps from the bottom up once the head stands upright: green, amber, red.
inline constexpr const char* kLightHeadPicture[10] = {
    "hhhhhh",  // 0
    "hhgghh",  // 1
    "hhgghh",  // 2
    "hhhhhh",  // 3
    "hhaahh",  // 4
    "hhaahh",  // 5
    "hhhhhh",  // 6
    "hhrrhh",  // 7
    "hhrrhh",  // 8
    "hhhhhh",  // 9
};

inline constexpr const char* kPolePicture[2] = {
    "pp",
    "pp",
};

//                                         column 0 .... 11
inline constexpr const char* kWalkerBodyPicture[12] = {
    "............",  // 0
    "............",  // 1
    ".....kk.....",  // 2  head
    ".....kk.....",  // 3
    ".....k......",  // 4  neck
    ".....S......",  // 5
    ".....S......",  // 6
    ".....S......",  // 7
    ".....T......",  // 8
    "............",  // 9
    "............",  // 10
    "............",  // 11
};

inline constexpr const char* kLegForwardPicture[12] = {
    "............",  // 0
    "............",  // 1
    ".....kk.....",  // 2
    ".....kk.....",  // 3
    "............",  // 4
    ".....S......",  // 5
    ".....S......",  // 6
    ".....S......",  // 7
    ".....T......",  // 8
    "......T.....",  // 9
    "......T.o...",  // 10
    ".......o....",  // 11
};

inline constexpr const char* kLegStraightPicture[12] = {
    "............",  // 0
    "............",  // 1
    ".....kk.....",  // 2
    ".....kk.....",  // 3
    "............",  // 4
    ".....S......",  // 5
    ".....S......",  // 6
    ".....S......",  // 7
    ".....T......",  // 8
    ".....T......",  // 9
    ".....T......",  // 10
    ".....oo.....",  // 11
};

inline constexpr const char* kLegBackPicture[12] = {
    "............",  // 0
    "............",  // 1
    ".....kk.....",  // 2
    ".....kk.....",  // 3
    "............",  // 4
    ".....S......",  // 5
    ".....S......",  // 6
    ".....S......",  // 7
    ".....T......",  // 8
    "....T.......",  // 9
    "...o........",  // 10
    "....o.......",  // 11
};

inline constexpr const char* kArmBackPicture[12] = {
    "............",  // 0
    "............",  // 1
    "............",  // 2
    "............",  // 3
    "............",  // 4
    ".....m......",  // 5
    "....m.......",  // 6
    "...m........",  // 7
    "...k........",  // 8  hand
    "............",  // 9
    "............",  // 10
    "............",  // 11
};

inline constexpr const char* kArmStraightPicture[12] = {
    "............",  // 0
    "............",  // 1
    "............",  // 2
    "............",  // 3
    "............",  // 4
    ".....m......",  // 5
    ".....m......",  // 6
    ".....m......",  // 7
    ".....k......",  // 8
    "............",  // 9
    "............",  // 10
    "............",  // 11
};

inline constexpr const char* kArmForwardPicture[12] = {
    "............",  // 0
    "............",  // 1
    "............",  // 2
    "............",  // 3
    "............",  // 4
    ".....m......",  // 5
    ".....m......",  // 6
    "......mk....",  // 7
    "............",  // 8
    "............",  // 9
    "............",  // 10
    "............",  // 11
};

enum TownPicture : int {
  kPicCarSide,
  kPicCarSidePlain,
  kPicCarBody,
  kPicCarWheels,
  kPicDoorPlate,
  kPicLightHead,
  kPicPole,
  kPicWalkerBody,
  kPicLegForward,
  kPicLegStraight,
  kPicLegBack,
  kPicArmBack,
  kPicArmStraight,
  kPicArmForward,
  kTownPictureCount,
};

struct TownPictureRows {
  int cols, rows;
  const char* const* row;  // `rows` strings of `cols` symbols, row 0 first
};

inline constexpr TownPictureRows kTownPictures[kTownPictureCount] = {
    {24, 12, kCarSidePicture},       // kPicCarSide
    {24, 12, kCarSidePlainPicture},  // kPicCarSidePlain
    {24, 12, kCarBodyPicture},       // kPicCarBody
    {24, 12, kCarWheelsPicture},     // kPicCarWheels
    {5, 3, kDoorPlatePicture},       // kPicDoorPlate
    {6, 10, kLightHeadPicture},      // kPicLightHead
    {2, 2, kPolePicture},            // kPicPole
    {12, 12, kWalkerBodyPicture},    // kPicWalkerBody
    {12, 12, kLegForwardPicture},    // kPicLegForward
    {12, 12, kLegStraightPicture},   // kPicLegStraight
    {12, 12, kLegBackPicture},       // kPicLegBack
    {12, 12, kArmBackPicture},       // kPicArmBack
    {12, 12, kArmStraightPicture},   // kPicArmStraight
    {12, 12, kArmForwardPicture},    // kPicArmForward
};

// ---- palettes: entry count, then key, red, green, blue per entry ------------------

inline constexpr uint8_t kPaintRed[] = {2,
    198, 150,   0,   0,
    185, 120,   0,   0};
inline constexpr uint8_t kPlain[] = {0};
inline constexpr uint8_t kPaintBlue[] = {2,
    198,   0,  40, 150,
    185,   0,  40, 120};
inline constexpr uint8_t kPaintDark[] = {2,
    198,  64,  64,  64,
    185,  48,  48,  48};
inline constexpr uint8_t kLampsRed[] = {3,
    128, 192,   0,   0,
    127,  32,  32,   0,
    126,   0,  32,   0};
inline constexpr uint8_t kLampsAmber[] = {3,
    128,  32,   0,   0,
    127, 192,  96,   0,
    126,   0,  32,   0};
inline constexpr uint8_t kLampsGreen[] = {3,
    128,  32,   0,   0,
    127,  32,  32,   0,
    126,   0, 192,  32};
inline constexpr uint8_t kPolePaint[] = {1,
      0, 128, 128,   0};
//                                   shirt              trousers           skin               sleeves            shoes
inline constexpr uint8_t kClothes1[] = {5, 223, 249, 234, 191,  190, 138, 164, 213,  127, 235, 178, 169,   66, 249, 234, 191,    0,  38,   6,   9};
inline constexpr uint8_t kClothes2[] = {5, 223, 138, 164, 213,  190, 249, 234, 191,  127, 235, 178, 169,   66, 138, 164, 213,    0,  38,   6,   9};
inline constexpr uint8_t kClothes3[] = {5, 223, 190,   8,  57,  190, 138, 164, 213,  127, 235, 178, 169,   66, 190,   8,  57,    0,  38,   6,   9};
inline constexpr uint8_t kClothes4[] = {5, 223, 190,   8,  57,  190,  38,   6,   9,  127, 235, 178, 169,   66, 235, 178, 169,    0, 138, 164, 213};
inline constexpr uint8_t kClothesGrey[] = {5, 223, 224, 224, 224,  190, 171, 171, 171,  127, 194, 194, 194,   66,  85,  85,  85,    0,  17,  17,  17};
inline constexpr uint8_t kGreyLampsRed[] = {3,
    128,  64,  64,  64,
    127,  21,  21,  21,
    126,  10,  10,  10};
inline constexpr uint8_t kGreyLampsAmber[] = {3,
    128,  10,  10,  10,
    127,  96,  96,  96,
    126,  10,  10,  10};
inline constexpr uint8_t kGreyLampsGreen[] = {3,
    128,  10,  10,  10,
    127,  21,  21,  21,
    126,  74,  74,  74};
inline constexpr uint8_t kGreyPolePaint[] = {1,
      0,  85,  85,  85};

// ---- how the slabs stack ------------------------------------------------------------

// One build_block_mesh call: a picture through a palette, centred at
// z_centre, depth deep, cell size 1. A null palette stands for the model's
// own paint or clothes, chosen per list.
struct TownSlab {
  TownPicture picture;
  const uint8_t* palette;
  float z_centre, depth;
};

// A car: the body 8 deep between two side panels, wheels overlapping them.
inline constexpr TownSlab kCarSlabs[5] = {
    {kPicCarBody,   nullptr,  0.0f, 8.0f},
    {kPicCarSide,   nullptr,  4.5f, 1.0f},
    {kPicCarSide,   nullptr, -4.5f, 1.0f},
    {kPicCarWheels, kPlain,   4.0f, 2.0f},
    {kPicCarWheels, kPlain,  -4.0f, 2.0f},
};

// The door-scene car: plain, its +z side without the door.
inline constexpr TownSlab kDoorCarSlabs[5] = {
    {kPicCarBody,      kPlain,  0.0f, 8.0f},
    {kPicCarSidePlain, kPlain,  4.5f, 1.0f},
    {kPicCarSide,      kPlain, -4.5f, 1.0f},
    {kPicCarWheels,    kPlain,  4.0f, 2.0f},
    {kPicCarWheels,    kPlain, -4.0f, 2.0f},
};

inline constexpr TownSlab kDoorSlabs[1] = {{kPicDoorPlate, kPlain, 0.0f, 1.0f}};

// Walk frames 0..2 (frame 3 repeats frame 1): arm, leg, body, leg, arm.
inline constexpr TownSlab kWalkerSlabs[3][5] = {
    {{kPicArmBack,     nullptr, -2.0f, 1.0f},
     {kPicLegForward,  nullptr, -1.0f, 1.0f},
     {kPicWalkerBody,  nullptr,  0.0f, 1.0f},
     {kPicLegBack,     nullptr,  1.0f, 1.0f},
     {kPicArmForward,  nullptr,  2.0f, 1.0f}},
    {{kPicArmStraight, nullptr, -2.0f, 1.0f},
     {kPicLegStraight, nullptr, -1.0f, 1.0f},
     {kPicWalkerBody,  nullptr,  0.0f, 1.0f},
     {kPicLegStraight, nullptr,  1.0f, 1.0f},
     {kPicArmStraight, nullptr,  2.0f, 1.0f}},
    {{kPicArmForward,  nullptr, -2.0f, 1.0f},
     {kPicLegBack,     nullptr, -1.0f, 1.0f},
     {kPicWalkerBody,  nullptr,  0.0f, 1.0f},
     {kPicLegForward,  nullptr,  1.0f, 1.0f},
     {kPicArmBack,     nullptr,  2.0f, 1.0f}},
};

inline constexpr TownSlab kHeadSlabs[1] = {{kPicLightHead, nullptr, 0.0f, 1.0f}};
inline constexpr TownSlab kPoleSlabs[1] = {{kPicPole, nullptr, 0.0f, 36.0f}};

// The paints and clothes the lists are made in, by list index.
inline constexpr const uint8_t* kCarPaints[4] = {kPaintRed, kPlain, kPaintBlue, kPaintDark};
inline constexpr const uint8_t* kWalkerClothes[5] = {kClothes1, kClothes2, kClothes3, kClothes4, kClothesGrey};
inline constexpr const uint8_t* kHeadLamps[3] = {kLampsGreen, kLampsAmber, kLampsRed};  // by light state
inline constexpr const uint8_t* kGreyHeadLamps[3] = {kGreyLampsGreen, kGreyLampsAmber, kGreyLampsRed};

// ---- the street facades ---------------------------------------------------------------
// World units around the crossing centre. Four walls stand on the building
// lines x = +-90 and z = +-90, each running from -640 to 640 and broken by
// the crossing street between -90 and 90. Along a wall's run p the facade
// texture covers each building face once, s falling from 1 to 0.

struct FacadeWall {
  int along_x;       // 1: the wall runs along x at z = at; 0: along z at x = at
  double at;
  double normal[3];  // facing the street
};

inline constexpr FacadeWall kFacadeWalls[4] = {
    {0,  90, {-1, 0,  0}},
    {0, -90, { 1, 0,  0}},
    {1,  90, { 0, 0, -1}},
    {1, -90, { 0, 0,  1}},
};

// Door gaps: [a, a + 25] along every wall, 15 high.
inline constexpr double kFacadeDoorStarts[8] = {-540, -415, -290, -165, 140, 265, 390, 515};
inline constexpr double kFacadeDoorWidth = 25;

// A piece of wall from p0 to p1 and its s at both ends.
struct FacadeSpan {
  double p0, p1, s0, s1;
};

// The ground floor between the doors; s to two places as the texture was
// laid out (0.54 at -390 is kept as it was laid, not rounded up).
inline constexpr FacadeSpan kFacadeGround[10] = {
    {-640, -540, 1.00, 0.82},
    {-515, -415, 0.77, 0.59},
    {-390, -290, 0.54, 0.36},
    {-265, -165, 0.32, 0.14},
    {-140,  -90, 0.09, 0.00},
    {  90,  140, 1.00, 0.91},
    { 165,  265, 0.86, 0.68},
    { 290,  390, 0.64, 0.45},
    { 415,  515, 0.41, 0.23},
    { 540,  640, 0.18, 0.00},
};

// Everything above the ground floor, one piece per building face.
inline constexpr FacadeSpan kFacadeUpper[2] = {
    {-640, -90, 1.0, 0.0},
    {  90, 640, 1.0, 0.0},
};

// Heights and the texture's t at them.
inline constexpr double kFacadeGroundFloor = 15, kFacadeTop = 550;
inline constexpr double kFacadeTBase = 1.0, kFacadeTGroundFloor = 0.973, kFacadeTTop = 0.0;
