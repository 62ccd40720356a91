// The built-in Timeline, as a stream: per Scene its start (order * 64 + row),
// the number of handlers, their ids in call order, and the number of extra
// handlers (always 0). The closing entry is a start followed by 0.
#pragma once
#include <cstdint>

#include "runtime/handler_table.h"

// Schedules the show as one flat run of integers, in which starts only ever rise and each Scene
// gives way to the next one's start. Entries differ in length, so the next is found only through
// the handler count: Scene 13 starts at 6 * 64 + 38 = 422, lists 4 ids and a 0, takes 7 values and
// lasts 10 rows, until 432. Adding or removing an id without changing its count would make a
// reader take ids for starts. A count of 0 marks the end, so no Scene can have an empty list.
// Order matters within an entry: Scene 22 switches to full_viewport only before slogan_words.
inline constexpr int32_t kTimelineStream[] = {
    // start      handlers, extras
     0 * 64 +  0, 6, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots, 0,  // Scene 0
     0 * 64 + 48, 8, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom, handler::screen_dots, 0,  // Scene 1
     1 * 64 +  0, 8, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::beat_words, handler::screen_dots, 0,  // Scene 2
     1 * 64 + 48, 8, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom, handler::screen_dots, 0,  // Scene 3
     2 * 64 +  0, 8, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::beat_words, handler::screen_dots, 0,  // Scene 4
     2 * 64 + 48, 8, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom, handler::screen_dots, 0,  // Scene 5
     3 * 64 +  0, 8, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::beat_words, handler::screen_dots, 0,  // Scene 6
     3 * 64 + 48, 5, handler::clear_black, handler::offscreen_viewport, handler::beat_words, handler::flash_row48, handler::screen_colour_dots, 0,  // Scene 7
     4 * 64 +  0, 5, handler::clear_black, handler::offscreen_viewport, handler::beat_words, handler::flash_beat, handler::screen_dots_beat, 0,  // Scene 8
     4 * 64 + 48, 5, handler::clear_black, handler::offscreen_viewport, handler::beat_words, handler::flash_row48, handler::screen_colour_strokes, 0,  // Scene 9
     5 * 64 +  0, 5, handler::clear_black, handler::offscreen_viewport, handler::beat_words, handler::flash_beat, handler::screen_strokes_beat, 0,  // Scene 10
     5 * 64 + 48, 4, handler::clear_black, handler::offscreen_viewport, handler::flash_row48, handler::screen_strokes, 0,  // Scene 11
     6 * 64 +  0, 5, handler::clear_black, handler::offscreen_viewport, handler::flash_rhythm, handler::beat_words, handler::screen_strokes, 0,  // Scene 12
     6 * 64 + 38, 4, handler::clear_black, handler::offscreen_viewport, handler::beat_words, handler::screen_strokes, 0,  // Scene 13
     6 * 64 + 48, 3, handler::clear_black, handler::offscreen_viewport, handler::screen_strokes, 0,  // Scene 14
     7 * 64 +  0, 3, handler::clear_black, handler::offscreen_viewport, handler::screen_strokes, 0,  // Scene 15
     9 * 64 +  0, 3, handler::clear_black, handler::offscreen_viewport, handler::screen_colour_strokes, 0,  // Scene 16
    10 * 64 + 48, 3, handler::full_viewport, handler::clear_black, handler::slogan_words, 0,  // Scene 17
    11 * 64 +  0, 2, handler::full_viewport, handler::clear_black, 0,  // Scene 18
    13 * 64 +  0, 2, handler::full_viewport, handler::greetings_scroll, 0,  // Scene 19
    15 * 64 +  0, 2, handler::full_viewport, handler::greetings_scroll, 0,  // Scene 20
    17 * 64 +  0, 3, handler::clear_black, handler::offscreen_viewport, handler::screen_colour_dots, 0,  // Scene 21
    18 * 64 + 48, 6, handler::clear_black, handler::offscreen_viewport, handler::fade_black_fast, handler::screen_colour_dots, handler::full_viewport, handler::slogan_words, 0,  // Scene 22
    19 * 64 +  0, 3, handler::clear_black, handler::offscreen_viewport, handler::screen_tiles, 0,  // Scene 23
    20 * 64 + 48, 4, handler::clear_black, handler::offscreen_viewport, handler::fade_black_fast, handler::screen_tiles, 0,  // Scene 24
    21 * 64 +  0, 6, handler::clear_black, handler::offscreen_viewport, handler::glow_bands, handler::flash_rhythm, handler::compo_names, handler::screen_colour_dots, 0,  // Scene 25
    21 * 64 + 48, 5, handler::clear_black, handler::offscreen_viewport, handler::flash_row48, handler::title_zoom, handler::screen_colour_dots, 0,  // Scene 26
    22 * 64 +  0, 6, handler::clear_black, handler::offscreen_viewport, handler::glow_bands, handler::flash_rhythm, handler::compo_names, handler::screen_colour_dots, 0,  // Scene 27
    22 * 64 + 48, 5, handler::clear_black, handler::offscreen_viewport, handler::flash_row48, handler::title_zoom, handler::screen_colour_dots, 0,  // Scene 28
    23 * 64 +  0, 6, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots, 0,  // Scene 29
    23 * 64 + 48, 8, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom, handler::screen_dots, 0,  // Scene 30
    24 * 64 +  0, 7, handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs, handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots, 0,  // Scene 31
    24 * 64 + 48, 4, handler::full_viewport, handler::clear_black, handler::info_panel, handler::flash_row48, 0,  // Scene 32
    25 * 64 +  0, 3, handler::full_viewport, handler::clear_black, handler::info_panel, 0,  // Scene 33
    29 * 64 + 48, 4, handler::full_viewport, handler::clear_black, handler::info_panel, handler::fade_black_slow, 0,  // Scene 34
    30 * 64 +  0, 0,  // closing entry: the show ends here
};
