// The GL side of the texture generator: one slot's bytes to a GL texture.
#pragma once

// Makes a new 2D texture of 256 x 256 RGBA bytes (row 0 at t = 0) with its
// full mipmap chain, modulate mode, repeat wrapping and trilinear filtering,
// leaves it bound and returns its name. Needs a current GL context.
unsigned texture_gl_upload(const unsigned char* rgba);
