// Drawing one copy of the town, and the door scene.
//
// draw_town draws a town as a camera sees it: the textured ground, the
// street facades, the 96 walkers, the 24 cars and the four traffic lights,
// lit by one light from the viewer and fading into black fog between 512 and
// 1024 world units. A copy shifted by (shift_x, shift_y) map units puts map
// (mx, my) at world X = 5 (shift_x + mx) - 640, Z = 5 (shift_y + my) - 640.
//
// From row 48 of order 6 and through all of order 7 the cars give way to the
// door scene: a car pulls up at the crossing, its door swings open into a
// passing pedestrian, who falls, and the car drives off. The scene advances
// on every draw_town call, so with three copies a frame it moves three times
// a frame (its timing counts on that), and every copy draws it in the same
// place, unshifted.
#pragma once

#include "scenes/town/town_camera.h"
#include "scenes/town/town_world.h"

// Where the door scene stands; map units, angles as noted. Never reset in
// the show.
struct DoorScene {
  double scene_car_x = 96.0, scene_car_y = 124.0;  // on lane 3's line, heading +x
  double victim_x = 108.0, victim_y = 113.0;       // the walking pedestrian
  double fallen_x = 108.0, fallen_y = 123.0;       // once knocked down
  double door_phase = 0.0;                         // radians, 0..3.141592
  double scene_walk = 0.0;                         // walk cycle, 0..4
  double tilt = 0.0;                               // degrees: the car's shake
};

// What one call of the door scene draws.
struct DoorScenePose {
  int frame;          // walk frame of the victim and the fallen victim
  double door_angle;  // degrees, 0 shut to -90 open
  int door_open;      // rows 58, 59: the car with its door apart, the door on its hinge
  int shaking;        // row 60: the car turned by tilt about (0, 1, 1)
  int victim;         // rows below 60: the victim on its feet
  int victim_frame;   // its walk frame; standing (1) at rows 58 and 59
  int fallen;         // rows from 59: the victim lying on the ground
  int driver;         // every row but 59
};

// ---- logic (no GL) ------------------------------------------------------------------

// One call's motion for `row`: the walk cycle, the door swinging open from
// row 58, one random number for the shake, the car rolling from row 48 and
// waiting at x = 108 until row 61, the victim walking from row 53 up to
// y = 122, the fallen victim sliding away from row 59. Returns the pose.
DoorScenePose door_scene_advance(DoorScene* s, int row, double dt);

// 1 when (order, row) plays the door scene instead of the cars.
int door_scene_time(int order, int row);

// The walker list drawn for a record: kind 4 (grey) in the grey town, else
// its variant; frame trunc(anim) & 3.
int walker_model_kind(int grey, int variant);
int walk_frame(double anim);

// The car list drawn: 3 (dark paint) in the grey town, else the variant.
int car_model(int grey, int variant);

// ---- GL ------------------------------------------------------------------------------

// Draws one copy of `world` as `camera` sees it into the current viewport
// with its own matrices, leaving every attribute as it found it. What cannot
// reach the screen is not drawn (town_set_culling); the pictures are the
// same. grey 1: the grey models; order and row pick cars or the door scene,
// which advances by dt.
void draw_town(const TownWorld& world, const TownCamera& camera, DoorScene* door, double shift_x, double shift_y,
               int grey, int order, int row, double dt);

// Whether draw_town skips the models, lights and whole copies that lie
// outside the view volume (on unless turned off; tests compare both). The
// door scene and the random numbers it draws advance either way.
void town_set_culling(int on);

// The models and lights (each light with its two heads and pole counting
// once) the last draw_town call drew: 96 + 24 + 4 for a copy seen whole with
// cars, fewer where some were skipped.
int town_drawn_models();
