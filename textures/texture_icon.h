// The show's icon: one of its procedural textures cut to a rounded square.
// The package's icon files (tools/ship_build) and the window's icon are
// both made here, so they are the same picture.
#pragma once

// The colourful liquid-metal texture: the most recognisable of the eight at
// a glance, even at 32 pixels.
constexpr int kIconTexture = 6;

// The 256 x 256 RGBA `texture` cut to a rounded square and averaged down to
// size x size RGBA pixels into `icon` (size * size * 4 bytes, rows top
// first): every icon pixel is the mean of the texture pixels whose centres
// fall in it, colour weighted by coverage so the cut edge does not darken.
// `size` from 16 to 256.
void texture_icon(const unsigned char* texture, int size, unsigned char* icon);
