// Off-screen framing and the two-unit threshold machinery of the screen passes.
//
// Most Scenes draw into a 256 x 256 viewport in the lower-left corner of the
// 640 x 480 back buffer; a screen pass then copies that region into a texture
// and redraws it over the whole window. The threshold form runs the copy on
// texture unit 0 and subtracts a pattern on unit 1 with the texture-combine
// environment, scaled by 4: clamp((captured - pattern) x 4, 0, 1) per RGB
// channel, so pixels brighter than the pattern light up and darker ones go
// black. Texture names are plain GL names (GLuint).
#pragma once

// InitRoutine: looks up glActiveTextureARB, glMultiTexCoord2fARB and
// glClientActiveTextureARB (the last is required, never called). 1 when all
// three exist, else 0. Everything below that uses unit 1 needs it first.
int multitexture_init();

// Framing SceneHandlers (arguments ignored); they leave the viewport set for
// the handlers after them: the 256 x 256 off-screen region, or the window.
void offscreen_viewport(int order, int row, double time, double dt);
void full_viewport(int order, int row, double time, double dt);

// Copies the lower-left 256 x 256 of the read buffer into `texture` on the
// active unit (linear filtering, clamped to the edge); leaves it bound and
// 2D texturing off.
void capture_frame(unsigned texture);

// Unit 0: `capture` receives the copied region and is sampled times the
// current colour (white). Unit 1: `pattern` is subtracted and the result
// scaled by 4. Leaves both units enabled and unit 1 active.
void setup_threshold_units(unsigned capture, unsigned pattern);

// One quad over the 640 x 480 pass projection (y down): the captured image
// upright across the window, the pattern repeating 2.5 x 1.875 times from
// (offset, offset), one pattern texel per window pixel.
void draw_threshold_quad(float offset);

// Disables texturing on units 1 and 0 and leaves unit 0 active.
void multitexture_off();

// Sets the viewport, projection and modelview every screen pass draws with:
// the whole 640 x 480 window, origin top left, y down.
void pass_projection();
