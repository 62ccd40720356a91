// The morphing surface: a lit, tumbling blob whose radius ripples.
//
// A closed surface in spherical coordinates, theta around the vertical axis
// (0..2pi) and phi from the top pole (0..pi), with the radius
//   R = sin^2(3 phi + ph) + cos^2(phi + w) + sin^2(theta) + cos^2(3 theta)
// (0..4), where the ripple phase ph and the wobble w move every frame. It is
// drawn quad by quad each frame, 48 x 48 quads, into the current viewport,
// untextured or with procedural texture 6. All surface arithmetic is single
// precision, as the picture was tuned with it.
#pragma once

#include "runtime/beat_tables.h"

// ---- shape and motion (no GL) -----------------------------------------------

constexpr int kSurfaceSteps = 48;               // quads around and from pole to pole
constexpr float kSurfaceDTheta = 0.13089967f;   // 2pi / 48
constexpr float kSurfaceDPhi = 0.065449834f;    // pi / 48
constexpr float kSurfaceProbeTheta = 0.013089967f;  // normal probe steps,
constexpr float kSurfaceProbePhi = 0.0065449835f;   // a tenth of a grid step

// Everything the blob carries from frame to frame. Angles: rot in degrees,
// ph and w in radians.
struct SurfaceState {
  float px = 0, py = 0, pz = 0;  // where the blob sits in eye space
  float rot = 0;                 // tumble about (1, 1, 0.1)
  float ph = 0;                  // ripple phase of the first term
  float w = 0;                   // wobble of the second term, follows rot
};

// The blob's start: up and to the right of the view, out of sight.
SurfaceState surface_start();

// R(theta, phi) for the given phase and wobble.
float surface_radius(float theta, float phi, float ph, float w);

struct SurfaceVertex {
  float normal[3];    // cross product of the two normalised probe edges
  float texcoord[2];  // (0.5 + 0.5 cos(theta/2), 0.5 + 0.5 sin(phi/2))
  float position[3];  // R (sin phi cos theta, cos phi, sin phi sin theta)
};

// The vertex at (theta, phi). Its normal is a x b with
// a = S(theta + probe, phi) - S(theta, phi) and
// b = S(theta, phi + probe) - S(theta + probe, phi), each normalised first
// (an edge of length 0 is left as it is).
SurfaceVertex surface_vertex(float theta, float phi, float ph, float w);

// The four corners of quad (i, j), i around and j down, in drawing order:
// (theta, phi), (theta + dtheta, phi), (theta + dtheta, phi + dphi),
// (theta, phi + dphi).
void surface_quad(int i, int j, float ph, float w, SurfaceVertex out[4]);

// Slide-in: on rows past 47 the blob moves 10 units a second down and to the
// left; x and y then stop at 0 (on every row).
void surface_slide(SurfaceState* s, int row, double dt);

// After drawing: the ripple phase advances 0.75 turns a second and the
// tumble 90 degrees a second, each wrapped into one turn; the wobble is taken
// from the tumble angle this frame was drawn with.
void surface_animate(SurfaceState* s, double dt);

// Light 1 of the blob: bright without ambient before order 4, dimmer with
// some ambient from order 4 on (over the room).
struct SurfaceLight {
  float ambient[4];
  float diffuse[4];
};
const SurfaceLight& surface_light(int order);

// How each handler decides on texture 6.
enum SurfaceLook {
  kLookPlain,         // never textured
  kLookTextured,      // always textured
  kLookBeatTextured,  // flips on each new beat row, starting untextured
};

// 1 when this frame is textured; `beat` is the toggle of kLookBeatTextured
// (stepped by (order, row) for that look only).
int surface_texturing(SurfaceLook look, BeatToggle* beat, int order, int row);

// ---- InitRoutine and SceneHandlers ----------------------------------------

// InitRoutine 7: puts the blob at its start (10, 10, -10), tumble, ripple
// and beat toggle at rest. Always 1.
int surface_init();

// The blob drawn into the current viewport with its own projection; they
// share one blob, so its motion carries over between Scenes.
void surface_plain(int order, int row, double time, double dt);
void surface_textured(int order, int row, double time, double dt);
void surface_beat_textured(int order, int row, double time, double dt);
// Their state for a frame that is not drawn: the beat toggle, the slide and
// the animation step exactly as when drawn.
void surface_plain_advance(int order, int row, double time, double dt);
void surface_textured_advance(int order, int row, double time, double dt);
void surface_beat_textured_advance(int order, int row, double time, double dt);
