// The town's frame step, its cameras and its two SceneHandlers.
//
// Each frame the town advances its traffic, chooses and moves the camera by
// the music position and draws the town once unshifted, plus up to two
// copies shifted by 256 cells along x or y, so that the wrapping edge of the
// town is never seen. town_grey and town_colour differ in palette and in how
// they bend time: both run the town three times as fast in orders 11 and 12,
// and the colour town jolts to seven times its speed on every fourth row of
// orders 17 to 20, falling back to normal within 0.2 seconds.
//
// The camera, read by draw_town: the world is translated by
// (5 cam_x - 640, 5 cam_y, 5 cam_z - 640), so the eye stands at map
// (256 - cam_x, 256 - cam_z) and 5 * -cam_y world units up; pitch in degrees
// (positive looks down), yaw in degrees in 0 <= yaw < 360, looking along
// (sin yaw, -cos yaw) in world (X, Z).
#pragma once

#include "scenes/town/town_world.h"

struct TownCamera {
  double cam_x, cam_y, cam_z;
  double pitch, yaw;
};

// Which camera a frame uses.
enum TownShot : int {
  kShotPreset,  // one of four flying shots, a new one every order
  kShotStreet,  // standing in the street, watching the door scene
  kShotOrbit,   // circling the crossing
  kShotFollow,  // behind or in front of one walker
};

// Everything the frame step carries from frame to frame; never reset in the
// show, so a later town Scene continues where the last one stopped.
struct TownFrameState {
  TownCamera camera = {};
  int first_order = -1;  // the order of the first frame
  int last_order = -1;
  int new_order = 0;     // raised by every order change, cleared by the follow shot
  int follow_walker = 0;
  int follow_mode = 0;   // 0 behind the walker, 1 in front of it
  int preset_order = -1;
  int preset = 2;        // the first preset shot is 3
  double vel_x = 0, vel_z = 0, yaw_rate = 0;
  double orbit_angle = 0;  // degrees
};

// What one frame draws: the town's shifts in map units, unshifted first.
struct TownCopies {
  int count;           // 1..3
  double shift[3][2];  // (shift_x, shift_y)
};

// The colour town's speed-up on every fourth row.
struct TownBurst {
  int last_row = -1;
  double burst = 1.0;
};

// ---- cameras and timing (no GL) ------------------------------------------------

// The shot for (order, row), given the order of the show's first town frame.
TownShot town_shot(int order, int row, int first_order);

// A new preset shot when the order changed (presets cycle 0..3), then the
// camera flies on by its velocity and turns by its yaw rate, wrapping.
void preset_camera(TownFrameState* s, double dt, int order);

// 11.125 degrees a second round the crossing, 17 cells out, 50 world units up.
void orbit_camera(TownFrameState* s, double dt);

// Frame steps 1 and 3 around the simulation: town_frame_begin notes the
// order, town_camera_step moves the camera for (order, row). The follow shot
// draws a walker (rand() mod 96) on its first frame after an order change.
void town_frame_begin(TownFrameState* s, int order);
void town_camera_step(TownFrameState* s, const TownWorld* world, int order, int row, double dt);

// The copies the camera needs to hide the town's edge.
TownCopies town_copies(const TownCamera& camera);

// The step the grey town runs on: 3 dt in orders 11 and 12, else dt.
double town_grey_dt(int order, double dt);

// The colour town's step: arms the burst (7) on a new quarter row, then
// 3 dt in orders 11 and 12, burst x dt in orders 17 to 20, else dt.
double town_colour_dt(TownBurst* b, int order, int row, double dt);
// After the frame: the burst falls by 30 a second (of unscaled dt) to 1.
void town_burst_decay(TownBurst* b, double dt);

// ---- the show's frame step and handlers ------------------------------------------

// Frame steps 1-3 on the show's town: notes the order, simulates dt, moves
// the camera; returns the copies to draw. No GL.
TownCopies town_step_update(int order, int row, double dt);

// One frame: town_step_update, then draw_town for every copy. dt is already
// scaled by the handler; grey 1 for the grey town, 0 for colour.
void town_step(int order, int row, double dt, int grey);

// SceneHandlers; `time` is not used.
void town_grey(int order, int row, double time, double dt);
void town_colour(int order, int row, double time, double dt);

// The show's frame state: its camera is the one draw_town reads.
TownFrameState* town_frame_state();
// Puts the frame state and the colour town's burst back to their start.
void town_frame_reset();
