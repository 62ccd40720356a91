// Threshold screen passes: the last handler of most Scenes.
//
// Each copies the 256 x 256 off-screen region and redraws it over the whole
// 640 x 480 window as clamp((captured - pattern) x 4): a halftone through a
// wave pattern, or an engraving through one of four stroke patterns that
// change every frame the pass is drawn and jitter by a random offset. The
// beat-switched forms flip between the grey and the coloured look on the
// beat rows of the song. Needs multitexture_init and pattern_textures_init.
#pragma once

// One threshold pass with `pattern` (a GL texture name). With `jitter` the
// pattern is shifted by rand() / 32767 on both axes, drawn after the capture.
void threshold_pass(unsigned pattern, bool jitter);

// SceneHandlers.
// The first of every Scene: clears colour and depth to black (alpha 0),
// leaving that clear colour set.
void clear_black(int order, int row, double time, double dt);
void screen_dots(int order, int row, double time, double dt);            // grey wave
void screen_colour_dots(int order, int row, double time, double dt);     // coloured wave
void screen_strokes(int order, int row, double time, double dt);         // grey strokes 1, 2, 3, 0, ...
void screen_colour_strokes(int order, int row, double time, double dt);  // coloured strokes 1, 2, 3, 0, ...
void screen_dots_beat(int order, int row, double time, double dt);       // dots, grey or coloured by beat
void screen_strokes_beat(int order, int row, double time, double dt);    // strokes, grey or coloured by beat

// The same handlers' state for a frame that is not drawn: the stroke
// patterns, the jitter's draw from the random sequence and the beat toggles
// step exactly as when drawn. The dots keep no state.
void screen_strokes_advance(int order, int row, double time, double dt);
void screen_colour_strokes_advance(int order, int row, double time, double dt);
void screen_dots_beat_advance(int order, int row, double time, double dt);
void screen_strokes_beat_advance(int order, int row, double time, double dt);
