// The pattern images as picture files, for looking at them outside the show.
#pragma once

// Writes wave_grey.png, wave_colour.png, line_grey0.png .. line_grey3.png and
// line_colour0.png .. line_colour3.png (256 x 256 RGBA, row 0 at the top)
// into the existing directory `dir`, made exactly as pattern_textures_init
// makes them. Needs no GL context; reseeds the shared random sequence. 1 on
// success, 0 when memory is short or a file cannot be written.
int pattern_textures_export(const char* dir);
