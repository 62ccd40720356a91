// The built-in Timeline, as a stream: per Scene its start (order * 64 + row),
// the number of handlers, their ids in call order, and the number of extra
// handlers (always 0). The closing entry is a start followed by 0.
#pragma once
#include <cstdint>

#include "show/handler_table.h"

inline constexpr int32_t kTimelineStream[] = {
    // start, handler count, handlers in call order, extra count
    // Scene 0: 0:0
    0 * 64 + 0, 6,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_stamp,
        handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots,
    0,
    // Scene 1: 0:48
    0 * 64 + 48, 8,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom,
        handler::screen_dots,
    0,
    // Scene 2: 1:0
    1 * 64 + 0, 8,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::beat_words,
        handler::screen_dots,
    0,
    // Scene 3: 1:48
    1 * 64 + 48, 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::surface_plain,
        handler::title_zoom, handler::screen_dots,
    0,
    // Scene 4: 2:0
    2 * 64 + 0, 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::surface_plain, handler::flash_rhythm,
        handler::beat_words, handler::screen_dots,
    0,
    // Scene 5: 2:48
    2 * 64 + 48, 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::surface_plain, handler::flash_row48,
        handler::title_zoom, handler::screen_dots,
    0,
    // Scene 6: 3:0
    3 * 64 + 0, 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::surface_plain, handler::flash_rhythm,
        handler::beat_words, handler::screen_dots,
    0,
    // Scene 7: 3:48
    3 * 64 + 48, 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room, handler::surface_textured,
        handler::beat_words, handler::flash_row48, handler::screen_colour_dots,
    0,
    // Scene 8: 4:0
    4 * 64 + 0, 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room,
        handler::surface_beat_textured, handler::beat_words, handler::flash_beat, handler::screen_dots_beat,
    0,
    // Scene 9: 4:48
    4 * 64 + 48, 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room, handler::surface_textured,
        handler::beat_words, handler::flash_row48, handler::screen_colour_strokes,
    0,
    // Scene 10: 5:0
    5 * 64 + 0, 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room,
        handler::surface_beat_textured, handler::beat_words, handler::flash_beat, handler::screen_strokes_beat,
    0,
    // Scene 11: 5:48
    5 * 64 + 48, 5,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::flash_row48,
        handler::screen_strokes,
    0,
    // Scene 12: 6:0
    6 * 64 + 0, 6,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::flash_rhythm,
        handler::beat_words, handler::screen_strokes,
    0,
    // Scene 13: 6:38
    6 * 64 + 38, 5,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::beat_words,
        handler::screen_strokes,
    0,
    // Scene 14: 6:48
    6 * 64 + 48, 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::screen_strokes,
    0,
    // Scene 15: 7:0
    7 * 64 + 0, 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::screen_strokes,
    0,
    // Scene 16: 9:0
    9 * 64 + 0, 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour,
        handler::screen_colour_strokes,
    0,
    // Scene 17: 10:48
    10 * 64 + 48, 3,
        handler::full_viewport, handler::clear_black, handler::slogan_words,
    0,
    // Scene 18: 11:0
    11 * 64 + 0, 3,
        handler::full_viewport, handler::clear_black, handler::town_colour,
    0,
    // Scene 19: 13:0
    13 * 64 + 0, 3,
        handler::full_viewport, handler::greetings_scroll, handler::plane_scene,
    0,
    // Scene 20: 15:0
    15 * 64 + 0, 3,
        handler::full_viewport, handler::greetings_scroll, handler::plane_scene,
    0,
    // Scene 21: 17:0
    17 * 64 + 0, 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::screen_colour_dots,
    0,
    // Scene 22: 18:48
    18 * 64 + 48, 7,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::fade_black_fast,
        handler::screen_colour_dots, handler::full_viewport, handler::slogan_words,
    0,
    // Scene 23: 19:0
    19 * 64 + 0, 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::screen_tiles,
    0,
    // Scene 24: 20:48
    20 * 64 + 48, 5,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::fade_black_fast,
        handler::screen_tiles,
    0,
    // Scene 25: 21:0
    21 * 64 + 0, 7,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::glow_bands,
        handler::flash_rhythm, handler::compo_names, handler::screen_colour_dots,
    0,
    // Scene 26: 21:48
    21 * 64 + 48, 6,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::flash_row48,
        handler::title_zoom, handler::screen_colour_dots,
    0,
    // Scene 27: 22:0
    22 * 64 + 0, 7,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::glow_bands,
        handler::flash_rhythm, handler::compo_names, handler::screen_colour_dots,
    0,
    // Scene 28: 22:48
    22 * 64 + 48, 6,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::flash_row48,
        handler::title_zoom, handler::screen_colour_dots,
    0,
    // Scene 29: 23:0
    23 * 64 + 0, 6,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_stamp,
        handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots,
    0,
    // Scene 30: 23:48
    23 * 64 + 48, 8,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom,
        handler::screen_dots,
    0,
    // Scene 31: 24:0
    24 * 64 + 0, 7,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots,
    0,
    // Scene 32: 24:48
    24 * 64 + 48, 5,
        handler::full_viewport, handler::clear_black, handler::town_colour, handler::info_panel,
        handler::flash_row48,
    0,
    // Scene 33: 25:0
    25 * 64 + 0, 4,
        handler::full_viewport, handler::clear_black, handler::town_colour, handler::info_panel,
    0,
    // Scene 34: 29:48
    29 * 64 + 48, 5,
        handler::full_viewport, handler::clear_black, handler::town_colour, handler::info_panel,
        handler::fade_black_slow,
    0,
    // closing entry: the show ends at 30:0
    30 * 64 + 0, 0,
};
