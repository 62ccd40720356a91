// The town's models and display lists: cars, walkers, traffic lights, the
// door-scene car and its loose door, and the street facades.
//
// The models are pictures of data/town_models.h stacked into slabs of boxes
// (scenes/block_mesh.h) and compiled once into display lists; the grey town
// uses the same pictures through grey palettes. Model units: one picture
// cell is 1; a car is 24 long (x, front at +x), 10 high and 10 wide (z from
// -5 to 5); a walker 10 high and 5 deep; rows grow downwards once a model
// is drawn turned half a turn about x. The facades are one list of textured
// quads in world units around the crossing centre.
#pragma once
#include <cstdint>

#include "data/town_models.h"

constexpr int kCarListCount = 5;      // four paints, then the door-scene car
constexpr int kDoorSceneCar = 4;
constexpr int kGreyCarPaint = 3;      // paint_dark: the grey town's cars
constexpr int kWalkerKinds = 5;       // four clothes, then grey
constexpr int kGreyWalker = 4;
constexpr int kWalkFrames = 4;        // frame 3 is frame 1 again
constexpr int kLightStates = 3;       // 0 green, 1 amber, 2 red lit
constexpr int kTownTextureCount = 5;  // facades, pavements, road, crossing square, zebra crossings
constexpr int kPedestrianListCount = 16;  // the colour walkers, kind x 4 + frame

// How a model list hands its boxes to the renderer. Both forms draw the same
// quads in the same order, so the same pictures to the byte; one batch per
// model is many times cheaper to draw on a renderer that pays per batch.
enum TownListForm : int {
  kListBatchPerBox,    // one glBegin/glEnd per box, as the builder emits them
  kListBatchPerModel,  // one glBegin/glEnd for all the slabs of a model
};

// Radii of spheres round each model's origin that hold the whole model
// however it is turned (model units), for skipping models off the screen.
struct TownModelBounds {
  float car;     // every car list, the door-scene car included
  float door;    // the loose door
  float walker;  // every walk frame
  float head, pole;
};

// GL names made by build_town_lists; all 0 before it ran.
struct TownLists {
  unsigned car_lists[kCarListCount];
  unsigned door_list;
  unsigned walker_lists[kWalkerKinds][kWalkFrames];
  unsigned head_lists[kLightStates], pole_list;
  unsigned grey_head_lists[kLightStates], grey_pole_list;
  unsigned facade_list;
  unsigned town_textures[kTownTextureCount];  // texture_id(0..4)
  TownModelBounds bounds;
};

// ---- pictures and facades (no GL) --------------------------------------------

constexpr int kTownPictureCells = 24 * 12;  // the largest picture

// Writes picture `picture` as BlockGrid bytes (cols x rows, row 0 first) to
// `out`, which holds kTownPictureCells bytes.
void town_picture_cells(TownPicture picture, uint8_t* out);

// The slabs of walk frame `frame` (0..3; 3 is frame 1).
const TownSlab* walker_frame_slabs(int frame);

struct FacadeQuad {
  double normal[3];
  double corner[4][3];  // counter-clockwise seen from the street
  double st[4][2];      // texture coordinates (unused by the door quads)
};

constexpr int kFacadeDoorQuads = 32;      // 8 per wall, black
constexpr int kFacadeTexturedQuads = 48;  // 10 ground-floor and 2 upper per wall
constexpr int kFacadeQuads = kFacadeDoorQuads + kFacadeTexturedQuads;

// The facade quads in drawing order: every wall's doors, wall after wall,
// then every wall's ground floor and upper floors. Returns kFacadeQuads.
int town_facade_quads(FacadeQuad out[kFacadeQuads]);

// The bounding radii of the models, from their pictures.
TownModelBounds town_model_bounds();

// ---- GL ------------------------------------------------------------------------------

// Compiles every model list and the facade list (glGenLists(1) and one
// GL_COMPILE list each) and takes town_textures from the texture program.
// Needs a current context and the texture program's uploads. Running it
// again deletes the lists it made before. The show's lists are one batch
// per model; build_town_lists_as makes them in either form (benchmarks).
void build_town_lists();
void build_town_lists_as(TownListForm form);

// The lists and textures of the last build_town_lists.
const TownLists& town_lists();

// The sixteen lists of the four colour walkers, indexed kind x 4 + frame
// (kind 0..3, frame 0..3), for other scenes that draw the townsfolk.
const unsigned* pedestrian_lists();
