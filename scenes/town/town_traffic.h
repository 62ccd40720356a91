// The town's traffic: one time step of the lights, the walkers and the cars.
//
// A cellular simulation over the world of town_world.h: walkers and cars
// move continuously but claim walk-map cells and lane slots through their
// occupant bytes, and read the cells' kinds and the slots' signals to decide
// what they may do. Walkers wander, turn at obstacles, pass through doors
// and cross the streets while the lights hold the traffic; cars stop for
// the lights and for the car ahead. Everything runs on the step it is given,
// which the town's handlers may speed up.
//
// The lights cycle in simulated seconds: 6 light_a amber, 8 light_a red and
// light_b green, 14 light_b amber, 16 light_b red and light_a green, then
// the same every 16 seconds. Each change writes a signal code into the
// crossing zone (slots 13..18) of all four lanes:
//   128  light_b red, light_a green: lanes 0, 1 held, a car inside clears it
//    96  light_a amber: nobody enters; lanes 2, 3 inside clear it
//    64  light_a red, light_b green: lanes 2, 3 held, a car inside clears it
//   160  light_b amber: nobody enters; lanes 0, 1 inside clear it
// and rewrites the pedestrian crossings (data/town_map.h).
#pragma once

#include "scenes/town/town_world.h"

// Stage 1: the light timer runs by dt; at 6 seconds of green or 2 of amber
// the next light changes (any excess is dropped).
void town_lights_step(TownWorld* world, double dt);

// Stage 2 for walker i: act on the current cell's kind, then try one step
// along the heading (refused: turn 4/256 of a turn), wrap, animate.
void town_walker_step(TownWorld* world, int i, double dt);

// Stage 3 for car i: accelerate (capped at 2 lane units a second unless it
// was clearing the zone), then move to the target slot unless the light or
// the car ahead refuses it (refused: stop and draw a new acceleration).
void town_car_step(TownWorld* world, int i, double dt);

// All three stages: the lights, walkers 0..95, cars 0..23.
void town_simulate(TownWorld* world, double dt);
