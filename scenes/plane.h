// The aeroplane with parachutists and clouds.
//
// A blocky passenger aeroplane hangs in a pale blue sky at the world origin,
// pitching gently while the camera circles it 100 units out. On every eighth
// row another figure drops from under it on a small pilot chute, opens a
// large grey canopy half a second later and drifts away, spinning. 256 soft
// cloud sprites stream past along +x. From order 15 on the camera circles ten
// times faster and on every quarter row the clouds shrink to half size and
// rush by five times faster, recovering within a quarter of a second.
//
// Drawn at full resolution over the light-blue clear of the greetings
// scroller; the fog has the same blue. The aeroplane, wings and chutes are
// block pictures (data/plane_pictures.h) compiled into display lists, the
// falling figures are the town's walkers, and the cloud sprite is procedural
// texture 7 turned into white with its blue channel as alpha.
//
// Units: world units, x along the fuselage (nose at -x), y up; angles in
// degrees where they go to GL, radians for the orbit and the pitch swing;
// times and dt in seconds.
#pragma once
#include <cstdint>

#include "runtime/beat_tables.h"

inline constexpr int kCloudCount = 256;
inline constexpr int kJumperCount = 34;  // the active count wraps at this
inline constexpr int kCloudTextureSize = 256;

// ---- pictures (no GL) ---------------------------------------------------------

// The cell byte of a picture symbol, or -1 for a symbol the pictures do not
// use.
int plane_symbol_value(char symbol);

// Decodes a picture of `rows` strings of `cols` symbols into cols x rows
// bytes, row 0 first. 0 when a row has another length or holds an unknown
// symbol (then `out` is partly written), else 1.
int plane_picture_cells(const char* const* picture, int cols, int rows, uint8_t* out);

// Rewrites 256 x 256 RGBA pixels in place to (255, 255, 255, B): white with
// the blue channel as coverage.
void cloud_texture_from(uint8_t* rgba);

// ---- the scene's motion (no GL) --------------------------------------------

struct CloudPosition {
  double x = 0, y = 0, z = 0;  // x and z in -128..128, y in -15..15; only x moves
};

// One figure. It starts moving on the first frame it is active and is never
// reset.
struct Jumper {
  double y = -8, x = -8;  // where it hangs in the plane z = 0
  int kind = 0;           // 0..3: which of the town's walkers
  double phase = 0;       // walk frame phase, 0 <= phase < 4
  double age = 0;         // seconds since it became active
  double spin_rate = 0;   // degrees per second under the open canopy
  double spin = 0;        // degrees
};

// Everything the scene carries from frame to frame.
struct PlaneState {
  RowWatch seen;
  int count = 0;           // active jumpers, 0..33
  double orbit = 0;        // camera angle around the aeroplane, radians
  double pitch_angle = 0;  // phase of the aeroplane's pitch swing, radians
  double sw = 16, sh = 16; // cloud sprite half-size in the pulsing orders
  double cv = 1;           // cloud speed factor in the pulsing orders
  Jumper jumpers[kJumperCount];
  CloudPosition clouds[kCloudCount];
};

// Start values, then the tables from the shared random sequence, where it
// stands: per cloud x, y, z; then per jumper kind, phase, spin rate (870
// draws).
void plane_state_start(PlaneState* s);

// True from order 15 on: fast orbit, pulsing clouds.
bool plane_pulsing(int order);

// One frame's motion, before drawing:
// - on a new row: a row divisible by 8 adds a jumper; in the pulsing orders a
//   quarter row restarts the pulse (half-size 8, speed factor 5). The count
//   then wraps at kJumperCount every frame;
// - the pitch swing advances 1 radian a second, the orbit 0.1 (1 when
//   pulsing), each kept within one turn; when pulsing the half-size grows
//   back 32 a second to 16 and the speed factor falls 20 a second to 1;
// - every active jumper ages; for its first half second it falls 50 and
//   drifts 20 a second, then 25 and 30, spinning at its rate;
// - every cloud moves 128 a second along x (times the speed factor when
//   pulsing) and comes back 256 lower once past 128.
void plane_step(PlaneState* s, int order, int row, double dt);

// One jumper's frame of motion (part of plane_step).
void jumper_step(Jumper* j, double dt);

// True once the canopy is open: from age 0.5 on.
bool jumper_open(const Jumper& j);

// The walker list a jumper shows: kind x 4 + the whole part of its phase.
int jumper_figure(const Jumper& j);

// Where the camera sits this frame, as the modelview translation (x, -12, z)
// applied after the turn by `yaw` degrees about y and 15 degrees about x.
struct PlaneCamera {
  double x, z, yaw;
};
PlaneCamera plane_camera(double orbit, int order);

// The aeroplane's pitch in degrees: cos(pitch angle) x 22.5.
double plane_pitch(double pitch_angle);

// Half-size of the cloud sprites this frame.
double plane_sprite_half_width(const PlaneState& s, int order);
double plane_sprite_half_height(const PlaneState& s, int order);

// The modelview matrix the camera sets up (column-major, as GL returns it).
void plane_camera_matrix(const PlaneCamera& c, float m[16]);

// A camera-facing sprite: corners counter-clockwise from the lower left and
// the alpha it is drawn with.
struct CloudQuad {
  double corner[4][3];
  double alpha;
};

// The sprite of half-size d x e centred on (x, y, z), facing the camera of
// modelview m, with alpha f faded by the distance W from the origin (W / 128
// below 128). 0 when W is not above 0 (nothing to draw), else 1.
int cloud_sprite_quad(const float m[16], double x, double y, double z, double d, double e, double f,
                      CloudQuad* out);

// ---- GL -----------------------------------------------------------------------

// Adds one sprite (see cloud_sprite_quad) with texture coordinates (0, 0),
// (1, 0), (1, 1), (0, 1) and its fade as the colour's alpha to the batch the
// caller opened with imm_begin(GL_QUADS); the caller binds the texture and
// sets blending.
void draw_cloud_sprite(const float m[16], double x, double y, double z, double d, double e, double f);

// Draws the frame of `s` in `order` with its own matrices: the lit, fogged
// aeroplane and jumpers, then the clouds blended over them without writing
// depth. Leaves the GL state as it found it, apart from the matrices.
void plane_draw(const PlaneState& s, int order);

// ---- InitRoutine and SceneHandler -------------------------------------------

// InitRoutine 6: compiles the aeroplane body, wing, canopy and pilot chute
// lists, turns texture_copy(7) into the cloud sprite texture (in place) and
// fills the cloud and jumper tables from the shared random sequence. Needs
// the texture program and the town's walker lists. 0 when texture 7's copy
// is missing, else 1. Running it again replaces the lists and the texture,
// but the sprite comes out solid unless the texture program ran again in
// between: the rewrite of the copy cannot be repeated.
int plane_scene_init();

// The SceneHandler: steps the motion by (order, row, dt) and draws the frame.
void plane_scene(int order, int row, double time, double dt);
// Its state for a frame that is not drawn: the motion, stepped as when drawn.
void plane_scene_advance(int order, int row, double time, double dt);

// ---- for tests and benchmarks ------------------------------------------------

struct PlaneLists {
  unsigned body, wing, canopy, chute;  // display lists
  unsigned cloud_texture;
};
PlaneLists plane_scene_lists();

// Compiles the four lists again in `form` (benchmarks: both forms draw the
// same pictures). Needs plane_scene_init to have run.
enum TownListForm : int;
void plane_build_lists_as(TownListForm form);

// The aeroplane at the current modelview, pitched by `pitch` degrees: the
// body turned half a turn about x, then the wings 8 below the middle and 34
// to either side, each turned a quarter about x so that its root (row 0)
// meets the body; and one jumper under its chute (plane_draw's own steps).
void plane_draw_aeroplane(double pitch);
void plane_draw_jumper(const Jumper& j);

// The state plane_scene works on.
const PlaneState& plane_scene_state();
