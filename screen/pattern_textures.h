// The textures the screen passes read: the ten threshold patterns, uploaded
// once at start-up, and the name of the texture every pass copies the
// screen into.
#pragma once

#include "screen/patterns.h"

// InitRoutine: makes the ten pattern images in two 256 x 256 RGBA scratch
// images taken from the arena (kept for the run) and uploads each as a
// mipmapped, repeating, modulating texture: the waves filtered linearly, the
// strokes nearest. Also generates the name of the capture texture (its image
// is defined by the first capture). 0, with no texture made, when the arena
// cannot supply the scratch images; else 1. Reseeds the shared random
// sequence.
// After pattern_textures_prepare it only uploads the images that computed,
// in the same order, and leaves the random sequence where the series would.
int pattern_textures_init();

// The ten images' computing without GL, ahead of pattern_textures_init and on
// any one thread (a start-up worker), from that thread's random sequence as
// pattern_textures_init would find it: the images are kept in buffers of
// their own until pattern_textures_init takes them. The caller orders the two
// (a join).
void pattern_textures_prepare();

// GL name of a pattern's texture; 0 before pattern_textures_init.
unsigned pattern_texture(PatternImage which);

// GL name of the texture the passes copy the off-screen region into.
unsigned capture_texture();
