// The built-in Timeline, as a stream: per Scene its start (a SongPosition),
// the number of handlers, their ids in call order, and the number of extra
// handlers (always 0). The closing entry is a start followed by 0.
#pragma once
#include <cstdint>

#include "runtime/song_position.h"
#include "show/handler_table.h"

// Drives the show as data: parse_timeline_stream turns these values into Scenes, and
// timeline_advance moves on once the song reaches the next start, so starts must rise from entry
// to entry. Each count must match the ids after it, because the parser finds the next entry by it:
// Scene 0 takes 2 + 6 + 1 = 9 values, so Scene 1 begins at index 9. The first handler count of 0
// ends the parse, and the frame loop stops on reaching that entry. Its start must equal
// kShowEndPosition, which show_end.h defines separately.
inline constexpr int32_t kTimelineStream[] = {
    // start, handler count, handlers in call order, extra count
    // Scene 0: 0:0
    song_position_make(0, 0), 6,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_stamp,
        handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots,
    0,
    // Scene 1: 0:48
    song_position_make(0, 48), 8,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom,
        handler::screen_dots,
    0,
    // Scene 2: 1:0
    song_position_make(1, 0), 8,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::beat_words,
        handler::screen_dots,
    0,
    // Scene 3: 1:48
    song_position_make(1, 48), 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::surface_plain,
        handler::title_zoom, handler::screen_dots,
    0,
    // Scene 4: 2:0
    song_position_make(2, 0), 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::surface_plain, handler::flash_rhythm,
        handler::beat_words, handler::screen_dots,
    0,
    // Scene 5: 2:48
    song_position_make(2, 48), 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::surface_plain, handler::flash_row48,
        handler::title_zoom, handler::screen_dots,
    0,
    // Scene 6: 3:0
    song_position_make(3, 0), 9,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::surface_plain, handler::flash_rhythm,
        handler::beat_words, handler::screen_dots,
    0,
    // Scene 7: 3:48
    song_position_make(3, 48), 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room, handler::surface_textured,
        handler::beat_words, handler::flash_row48, handler::screen_colour_dots,
    0,
    // Scene 8: 4:0
    song_position_make(4, 0), 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room,
        handler::surface_beat_textured, handler::beat_words, handler::flash_beat, handler::screen_dots_beat,
    0,
    // Scene 9: 4:48
    song_position_make(4, 48), 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room, handler::surface_textured,
        handler::beat_words, handler::flash_row48, handler::screen_colour_strokes,
    0,
    // Scene 10: 5:0
    song_position_make(5, 0), 7,
        handler::clear_black, handler::offscreen_viewport, handler::sponge_room,
        handler::surface_beat_textured, handler::beat_words, handler::flash_beat, handler::screen_strokes_beat,
    0,
    // Scene 11: 5:48
    song_position_make(5, 48), 5,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::flash_row48,
        handler::screen_strokes,
    0,
    // Scene 12: 6:0
    song_position_make(6, 0), 6,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::flash_rhythm,
        handler::beat_words, handler::screen_strokes,
    0,
    // Scene 13: 6:38
    song_position_make(6, 38), 5,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::beat_words,
        handler::screen_strokes,
    0,
    // Scene 14: 6:48
    song_position_make(6, 48), 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::screen_strokes,
    0,
    // Scene 15: 7:0
    song_position_make(7, 0), 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_grey, handler::screen_strokes,
    0,
    // Scene 16: 9:0
    song_position_make(9, 0), 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour,
        handler::screen_colour_strokes,
    0,
    // Scene 17: 10:48
    song_position_make(10, 48), 3,
        handler::full_viewport, handler::clear_black, handler::slogan_words,
    0,
    // Scene 18: 11:0
    song_position_make(11, 0), 3,
        handler::full_viewport, handler::clear_black, handler::town_colour,
    0,
    // Scene 19: 13:0
    song_position_make(13, 0), 3,
        handler::full_viewport, handler::greetings_scroll, handler::plane_scene,
    0,
    // Scene 20: 15:0
    song_position_make(15, 0), 3,
        handler::full_viewport, handler::greetings_scroll, handler::plane_scene,
    0,
    // Scene 21: 17:0
    song_position_make(17, 0), 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::screen_colour_dots,
    0,
    // Scene 22: 18:48
    song_position_make(18, 48), 7,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::fade_black_fast,
        handler::screen_colour_dots, handler::full_viewport, handler::slogan_words,
    0,
    // Scene 23: 19:0
    song_position_make(19, 0), 4,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::screen_tiles,
    0,
    // Scene 24: 20:48
    song_position_make(20, 48), 5,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::fade_black_fast,
        handler::screen_tiles,
    0,
    // Scene 25: 21:0
    song_position_make(21, 0), 7,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::glow_bands,
        handler::flash_rhythm, handler::compo_names, handler::screen_colour_dots,
    0,
    // Scene 26: 21:48
    song_position_make(21, 48), 6,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::flash_row48,
        handler::title_zoom, handler::screen_colour_dots,
    0,
    // Scene 27: 22:0
    song_position_make(22, 0), 7,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::glow_bands,
        handler::flash_rhythm, handler::compo_names, handler::screen_colour_dots,
    0,
    // Scene 28: 22:48
    song_position_make(22, 48), 6,
        handler::clear_black, handler::offscreen_viewport, handler::town_colour, handler::flash_row48,
        handler::title_zoom, handler::screen_colour_dots,
    0,
    // Scene 29: 23:0
    song_position_make(23, 0), 6,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_stamp,
        handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots,
    0,
    // Scene 30: 23:48
    song_position_make(23, 48), 8,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_row48, handler::title_zoom,
        handler::screen_dots,
    0,
    // Scene 31: 24:0
    song_position_make(24, 0), 7,
        handler::clear_black, handler::offscreen_viewport, handler::figure_grid_blobs,
        handler::figure_grid_stamp, handler::figure_grid_draw, handler::flash_rhythm, handler::screen_dots,
    0,
    // Scene 32: 24:48
    song_position_make(24, 48), 5,
        handler::full_viewport, handler::clear_black, handler::town_colour, handler::info_panel,
        handler::flash_row48,
    0,
    // Scene 33: 25:0
    song_position_make(25, 0), 4,
        handler::full_viewport, handler::clear_black, handler::town_colour, handler::info_panel,
    0,
    // Scene 34: 29:48
    song_position_make(29, 48), 5,
        handler::full_viewport, handler::clear_black, handler::town_colour, handler::info_panel,
        handler::fade_black_slow,
    0,
    // closing entry: the show ends at 30:0
    song_position_make(30, 0), 0,
};
