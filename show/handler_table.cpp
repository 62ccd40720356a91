#include "show/handler_table.h"

#include "scenes/figure_grid.h"
#include "scenes/plane.h"
#include "scenes/sponge_room.h"
#include "scenes/surface.h"
#include "scenes/town/town.h"
#include "screen/mosaic.h"
#include "screen/multitexture.h"
#include "screen/overlays.h"
#include "screen/passes.h"
#include "text/text_scenes.h"

namespace {

// One row per handler, in id order.
const SceneHandler handler_table[handler::count] = {
    clear_black,            // handler::clear_black
    offscreen_viewport,     // handler::offscreen_viewport
    figure_grid_stamp,      // handler::figure_grid_stamp
    figure_grid_draw,       // handler::figure_grid_draw
    flash_rhythm,           // handler::flash_rhythm
    screen_dots,            // handler::screen_dots
    figure_grid_blobs,      // handler::figure_grid_blobs
    flash_row48,            // handler::flash_row48
    title_zoom,             // handler::title_zoom
    beat_words,             // handler::beat_words
    surface_plain,          // handler::surface_plain
    sponge_room,            // handler::sponge_room
    surface_textured,       // handler::surface_textured
    screen_colour_dots,     // handler::screen_colour_dots
    surface_beat_textured,  // handler::surface_beat_textured
    flash_beat,             // handler::flash_beat
    screen_dots_beat,       // handler::screen_dots_beat
    screen_colour_strokes,  // handler::screen_colour_strokes
    screen_strokes_beat,    // handler::screen_strokes_beat
    town_grey,              // handler::town_grey
    screen_strokes,         // handler::screen_strokes
    town_colour,            // handler::town_colour
    full_viewport,          // handler::full_viewport
    slogan_words,           // handler::slogan_words
    greetings_scroll,       // handler::greetings_scroll
    plane_scene,            // handler::plane_scene
    fade_black_fast,        // handler::fade_black_fast
    screen_tiles,           // handler::screen_tiles
    glow_bands,             // handler::glow_bands
    compo_names,            // handler::compo_names
    info_panel,             // handler::info_panel
    fade_black_slow,        // handler::fade_black_slow
};

}  // namespace

SceneHandler scene_handler(int32_t id) { return id >= 0 && id < handler::count ? handler_table[id] : nullptr; }
