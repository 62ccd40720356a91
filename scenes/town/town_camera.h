// The town's cameras: which shot each order and row uses, how each shot
// moves, and the copies of the wrapping town a camera needs.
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

// Everything the cameras carry from frame to frame; never reset in the show,
// so a later town Scene continues where the last one stopped.
struct TownFrameState {
  TownCamera camera = {};
  int first_order = -1;  // the order of the first frame
  int last_order = -1;
  int new_order = 0;     // raised by every order change, cleared by the follow shot
  int follow_walker = 0;
  int follow_mode = 0;   // 0 behind the walker, 1 in front of it (while its lens is clear)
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

// The shot for (order, row), given the order of the show's first town frame.
TownShot town_shot(int order, int row, int first_order);

// A new preset shot when the order changed (presets cycle 0..3), then the
// camera flies on by its velocity and turns by its yaw rate, wrapping.
void preset_camera(TownFrameState* s, double dt, int order);

// 11.125 degrees a second round the crossing, 17 cells out, 50 world units up.
void orbit_camera(TownFrameState* s, double dt);

// Frame steps 1 and 3 around the simulation: town_frame_begin notes the
// order, town_camera_step moves the camera for (order, row). The follow shot
// draws a walker (rand() mod 96) on its first frame after an order change
// and alternates its framing order by order; the framing from in front,
// with its eye below head height, is taken from behind instead while
// another walker walking the same way stands around that eye or within two
// cells in front of it.
void town_frame_begin(TownFrameState* s, int order);
void town_camera_step(TownFrameState* s, const TownWorld* world, int order, int row, double dt);

// The copies the camera needs to hide the town's edge.
TownCopies town_copies(const TownCamera& camera);
