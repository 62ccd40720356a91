// What the town's camera can see: the view volume of draw_town's projection
// and camera, for skipping models, lights and whole copies of the town that
// cannot reach the screen.
//
// The tests are conservative: a sphere or box is reported unseen only when
// it lies wholly outside one face of the view volume (the four sides, the
// near plane and the far plane) by a margin that covers the renderer's own
// single-precision rounding. Everything such a test rejects would have been
// clipped away entirely, so skipping it changes no pixel.
#pragma once

#include "scenes/town/town_camera.h"

struct TownView {
  double rotation[3][3];  // world to eye: the turn by pitch about x after yaw about y
  double translation[3];  // world units, applied before the turn
  double tan_x, tan_y;    // half-widths of the view volume at unit distance
  double near_plane, far_plane;
};

// The view of draw_town for `camera`: the eye transform glRotated(pitch,
// 1, 0, 0), glRotated(yaw, 0, 1, 0), glTranslated(5 cam_x - 640, 5 cam_y,
// 5 cam_z - 640) and gluPerspective(fovy, aspect, near_plane, far_plane).
TownView town_view(const TownCamera& camera, double fovy, double aspect, double near_plane, double far_plane);

// A world point in eye space (the eye looks along -z).
void town_view_eye(const TownView& view, const double world[3], double eye[3]);

// 0 when the sphere at world (x, y, z) with radius r lies wholly outside
// the view volume; 1 when any part of it may be inside.
int town_view_sees_sphere(const TownView& view, double x, double y, double z, double r);

// The same for the world box lo..hi.
int town_view_sees_box(const TownView& view, const double lo[3], const double hi[3]);
