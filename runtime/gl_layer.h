// Drawing state shared by the flat 2D layers: the loading screen, text, the
// facts panel, the blob grid, the overlays and the mosaic.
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
