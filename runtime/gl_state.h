// Drawing state that several layers of a frame set up the same way: the
// flat 2D layers (loading screen, text, panel, grid, overlays, mosaic) and
// the lit 3D scenes.
#pragma once

// Shade model `shade` (GL_FLAT or GL_SMOOTH), no face culling, no depth test,
// and the current colour as ambient and diffuse material of both faces.
void gl_flat_layer(unsigned shade);

// Projection = identity then the 640 x 480 view with y down: origin at the
// top left (0..640, 0..480), or at the centre (-320..320, -240..240) of
// whatever viewport is current. Modelview = identity; it stays the current
// matrix.
void gl_view_top_left();
void gl_view_centred();

// Projection = identity then gluPerspective(fovy, aspect, 1, far_plane);
// modelview = identity, left current. The scenes drawn into the square
// off-screen region use the 4:3 aspect of the window it is stretched to.
void gl_view_perspective(double fovy, double aspect, double far_plane);
constexpr double kWindowAspect = 1.3333333730697632;

// Light 1 with the given ambient and diffuse colours at `position` in eye
// space (set with whatever modelview is current), lighting and light 1 on.
void gl_light_one(const float ambient[4], const float diffuse[4], const float position[4]);
