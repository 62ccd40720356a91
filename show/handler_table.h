// Names for the SceneHandlers, as the built-in Timeline writes them.
//
// The Timeline is stored as a flat list of 32-bit numbers; a handler stands
// in it as one of these ids and is resolved to its function when the
// Timeline is read.
#pragma once
#include <cstdint>

#include "runtime/scene.h"

namespace handler {

enum Id : int32_t {
  clear_black,
  offscreen_viewport,
  figure_grid_stamp,
  figure_grid_draw,
  flash_rhythm,
  screen_dots,
  figure_grid_blobs,
  flash_row48,
  title_zoom,
  beat_words,
  surface_plain,
  sponge_room,
  surface_textured,
  screen_colour_dots,
  surface_beat_textured,
  flash_beat,
  screen_dots_beat,
  screen_colour_strokes,
  screen_strokes_beat,
  town_grey,
  screen_strokes,
  town_colour,
  full_viewport,
  slogan_words,
  greetings_scroll,
  plane_scene,
  fade_black_fast,
  screen_tiles,
  glow_bands,
  compo_names,
  info_panel,
  fade_black_slow,
  count,
};

}  // namespace handler

// The handler of `id`, or null for a number that names none.
SceneHandler scene_handler(int32_t id);
// What the handler of `id` does on a frame that is made but not drawn (a
// capture's frames before its first written one): the same state steps,
// no GL. Null for a number that names none, or for a handler whose picture
// needs the frames before it drawn.
SceneHandler scene_handler_unseen(int32_t id);
