// PNG files from RGBA pixel rows (libpng).
#pragma once

// Writes `width` x `height` pixels of 4 bytes (R, G, B, A) as an 8-bit RGBA
// PNG file at `path`, replacing any file there. Row r of the picture starts
// at rgba + r * stride_bytes; rows are given top row first, or bottom row
// first when `bottom_up` (the order glReadPixels returns). compression_level
// is zlib's 0 (none) .. 9 (smallest); values outside are clamped.
// False when an argument is unusable (null, a size below 1, a stride shorter
// than a row) or the file cannot be written; a partly written file is removed
// and errno names the cause. Prints nothing.
bool png_write_rgba(const char* path, const unsigned char* rgba, int width, int height, int stride_bytes,
                    bool bottom_up, int compression_level);

// Writes `width` x `height` opaque pixels, given as 4 bytes (R, G, B and an
// alpha that is ignored) with the same stride and row order rules, as an
// 8-bit RGB PNG: rows unfiltered, compressed by libdeflate at its level 1.
// Frame captures use it: about a quarter of png_write_rgba's time at level 1
// for smaller files, and the decoded R, G, B are the same. Safe to call from
// several threads at once. False, with errno and no file left behind, as
// png_write_rgba. Prints nothing.
bool png_write_opaque(const char* path, const unsigned char* rgba, int width, int height, int stride_bytes,
                      bool bottom_up);
