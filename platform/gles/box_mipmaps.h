// The mipmap chain as GLU builds it for power-of-two images of bytes: each
// level halves the one before with a box filter (the rounded mean of 2 x 2
// texels, or the truncated mean of 2 where one side is already 1), down to
// 1 x 1. Plain computation, no GL.
#pragma once

// Side of level `level` of a side of `size` texels (never below 1).
int box_level_size(int size, int level);
// Levels down to 1 x 1, the full-size one included.
int box_level_count(int width, int height);
// The next level of `from` (width x height texels of `channels` bytes, rows
// packed) into `to`, which holds box_level_size(width, 1) x
// box_level_size(height, 1) texels.
void box_halve(const unsigned char* from, int width, int height, int channels, unsigned char* to);
// The whole chain of `data` (width x height texels of `channels` bytes, both
// sides powers of two), each level handed to `upload` in turn from the
// full-size one (level 0) down to 1 x 1.
using BoxUpload = void (*)(int level, int width, int height, const unsigned char* texels, void* context);
void box_mipmap_chain(const unsigned char* data, int width, int height, int channels, BoxUpload upload,
                      void* context);
