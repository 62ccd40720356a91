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

// For a handler that keeps nothing from frame to frame: a frame that is not
// drawn has nothing to step.
void keeps_no_state(int, int, double, double) {}

// What a handler does on a frame that is drawn, and on one that is not: the
// second steps exactly the state the first steps (its own, the random
// sequence's) and issues no GL. A picture that builds on earlier pictures
// (copied back from the screen or left uncleared) would have no second
// entry: its Scene is then drawn on every frame.
struct HandlerRow {
  SceneHandler drawn;
  SceneHandler unseen;
};

// One row per handler, in id order.
const HandlerRow handler_table[handler::count] = {
    {clear_black, keeps_no_state},                                  // handler::clear_black
    {offscreen_viewport, keeps_no_state},                           // handler::offscreen_viewport
    {figure_grid_stamp, figure_grid_stamp},                         // handler::figure_grid_stamp (no GL)
    {figure_grid_draw, keeps_no_state},                             // handler::figure_grid_draw
    {flash_rhythm, flash_rhythm_advance},                           // handler::flash_rhythm
    {screen_dots, keeps_no_state},                                  // handler::screen_dots
    {figure_grid_blobs, figure_grid_blobs},                         // handler::figure_grid_blobs (no GL)
    {flash_row48, flash_row48_advance},                             // handler::flash_row48
    {title_zoom, title_zoom_advance},                               // handler::title_zoom
    {beat_words, beat_words_advance},                               // handler::beat_words
    {surface_plain, surface_plain_advance},                         // handler::surface_plain
    {sponge_room, sponge_room_advance},                             // handler::sponge_room
    {surface_textured, surface_textured_advance},                   // handler::surface_textured
    {screen_colour_dots, keeps_no_state},                           // handler::screen_colour_dots
    {surface_beat_textured, surface_beat_textured_advance},         // handler::surface_beat_textured
    {flash_beat, flash_beat_advance},                               // handler::flash_beat
    {screen_dots_beat, screen_dots_beat_advance},                   // handler::screen_dots_beat
    {screen_colour_strokes, screen_colour_strokes_advance},         // handler::screen_colour_strokes
    {screen_strokes_beat, screen_strokes_beat_advance},             // handler::screen_strokes_beat
    {town_grey, town_grey_advance},                                 // handler::town_grey
    {screen_strokes, screen_strokes_advance},                       // handler::screen_strokes
    {town_colour, town_colour_advance},                             // handler::town_colour
    {full_viewport, keeps_no_state},                                // handler::full_viewport
    {slogan_words, keeps_no_state},                                 // handler::slogan_words
    {greetings_scroll, greetings_scroll_advance},                   // handler::greetings_scroll
    {plane_scene, plane_scene_advance},                             // handler::plane_scene
    {fade_black_fast, fade_black_fast_advance},                     // handler::fade_black_fast
    {screen_tiles, screen_tiles_advance},                           // handler::screen_tiles
    {glow_bands, keeps_no_state},                                   // handler::glow_bands
    {compo_names, compo_names_advance},                             // handler::compo_names
    {info_panel, info_panel_advance},                               // handler::info_panel
    {fade_black_slow, fade_black_slow_advance},                     // handler::fade_black_slow
};

bool known(int32_t id) { return id >= 0 && id < handler::count; }

}  // namespace

SceneHandler scene_handler(int32_t id) { return known(id) ? handler_table[id].drawn : nullptr; }
SceneHandler scene_handler_unseen(int32_t id) { return known(id) ? handler_table[id].unseen : nullptr; }
