// Drawing a batch of vertices the way glBegin / glEnd does (a primitive
// mode, then per vertex its attributes and its position), handed to the
// driver as one draw of its own.
//
// The driver's immediate mode packs vertices into a buffer it keeps from draw
// to draw and cuts a batch in two wherever that buffer fills; where the cut
// falls depends on every vertex drawn before, since the context was made, and
// a cut batch can come out a shade different (Mesa's software rasteriser
// moves the halftone's dots over a lit surface). A batch drawn here reaches
// the driver as a vertex-array draw of its own: a frame's pixels depend on
// that frame's calls alone, so a capture that reaches its first frame
// without drawing the earlier ones gets the pixels of one that drew them.
//
// An attribute a batch gives applies to the vertices after it (those before
// take the GL's current value), one it does not give is the GL's current
// value throughout, as in immediate mode. What the GL's current colour,
// normal and texture coordinates are after imm_end is left open (the driver's
// form leaves them as they were before the batch, the layer's as glEnd does):
// every caller sets what it draws with or restores it with glPopAttrib.
// (Setting them after the draw is no way out: Mesa lets a current colour set
// just before a glPopAttrib override the one the pop restores.)
// Modes: GL_QUADS and GL_LINES (a batch longer than the buffer is drawn in
// pieces that end on a primitive, counted from the batch's own start).
// Display lists are compiled with the GL's own calls: their vertices are
// stored with the list, not in the driver's stream.
//
// Over the fixed-function layer (INVITE_GL_LAYER) the calls are passed to the
// layer's own immediate mode, which already draws each batch on its own.
#pragma once

void imm_begin(unsigned mode);
void imm_colour(float r, float g, float b, float a);
void imm_normal(float x, float y, float z);
// Texture coordinates of unit 0 (GL_TEXTURE0) or unit 1.
void imm_tex_coord(float s, float t);
void imm_tex_coord_unit(int unit, float s, float t);
void imm_vertex(float x, float y, float z = 0.0f);
void imm_end();
