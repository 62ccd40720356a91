// The show's town: its one world, cameras and door scene, the start-up that
// builds them, the frame step and the two SceneHandlers.
//
// Each frame the town advances its traffic, chooses and moves the camera by
// the music position and draws the town once unshifted, plus up to two
// copies shifted by 256 cells along x or y, so that the wrapping edge of the
// town is never seen. town_grey and town_colour differ in palette and in how
// they bend time: both run the town three times as fast in orders 11 and 12,
// and the colour town jolts to seven times its speed on every fourth row of
// orders 17 to 20, falling back to normal within 0.2 seconds.
//
// Nothing here is reset once the show has started, so a later town Scene
// continues where the last one stopped.
#pragma once

#include "scenes/town/town_camera.h"
#include "scenes/town/town_render.h"
#include "scenes/town/town_world.h"

// The colour town's speed-up on every fourth row.
struct TownBurst {
  int last_row = -1;
  double burst = 1.0;
};

// ---- the show's town ---------------------------------------------------------------

TownWorld* town_world();
// Its cameras: the camera in here is the one the town is drawn from.
TownFrameState* town_frame_state();
DoorScene* town_door_scene();

// InitRoutine 5: town_reset, then build_town_lists (GL context and the
// texture program's uploads needed). Always 1.
int town_init();

// Puts the world, the cameras, the colour town's burst and the door scene
// back to their start, as town_init does; no GL.
void town_reset();
// The cameras and the burst alone; the door scene alone.
void town_frame_reset();
void door_scene_reset();

// ---- timing (no GL) -----------------------------------------------------------------

// The step the grey town runs on: 3 dt in orders 11 and 12, else dt.
double town_grey_dt(int order, double dt);

// The colour town's step: arms the burst (7) on a new quarter row, then
// 3 dt in orders 11 and 12, burst x dt in orders 17 to 20, else dt.
double town_colour_dt(TownBurst* b, int order, int row, double dt);
// After the frame: the burst falls by 30 a second (of unscaled dt) to 1.
void town_burst_decay(TownBurst* b, double dt);

// ---- the frame step and handlers ----------------------------------------------------

// Notes the order, simulates dt, moves the camera; returns the copies to
// draw. No GL.
TownCopies town_step_update(int order, int row, double dt);

// One frame: town_step_update, then draw_town for every copy. dt is already
// scaled by the handler; grey 1 for the grey town, 0 for colour.
void town_step(int order, int row, double dt, int grey);

// The same frame without drawing: town_step_update, and the door scene moved
// as often as town_step's copies would move it. No GL.
void town_step_unseen(int order, int row, double dt);

// SceneHandlers; `time` is not used.
void town_grey(int order, int row, double time, double dt);
void town_colour(int order, int row, double time, double dt);
// Their state for a frame that is not drawn.
void town_grey_advance(int order, int row, double time, double dt);
void town_colour_advance(int order, int row, double time, double dt);
