#include "show/init_sequence.h"

#include <GL/gl.h>

#include "data/show_texts.h"
#include "music/music_init.h"
#include "runtime/arena.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"
#include "scenes/figure_grid.h"
#include "scenes/plane.h"
#include "scenes/sponge_room.h"
#include "scenes/surface.h"
#include "scenes/town/town.h"
#include "screen/multitexture.h"
#include "screen/pattern_textures.h"
#include "show/startup_timings.h"
#include "show/startup_work.h"
#include "text/font.h"
#include "textures/texture_program.h"

namespace {

// The built-in init routines, in run order, with the names --timings gives them.
struct NamedRoutine {
  InitRoutine routine;
  const char* name;
};
const NamedRoutine builtin_init_routines[] = {
    {music_init, "music"},                     // the module loaded, its samples synthesised, the audio output open
    {multitexture_init, "multitexture"},       // the multitexture entry points of the screen passes
    {texture_program_init, "textures"},        // the procedural textures of the 3D scenes
    {pattern_textures_init, "patterns"},       // wave and stroke patterns, the screen-capture texture
    {sponge_room_init, "sponge room"},         // the sponge picture, the room texture and their display lists
    {town_init, "town"},                       // the town: walk map, walkers, cars, lights, models
    {plane_scene_init, "aeroplane"},           // the aeroplane, its jumpers and the cloud sprite
    {surface_init, "surface"},                 // the morphing surface
    {figure_grid_init, "figure grid"},         // the blob grid and the dancing figure's masks
};
constexpr int kBuiltinCount = sizeof builtin_init_routines / sizeof builtin_init_routines[0];

const char* routine_name(InitRoutine routine) {
  for (const NamedRoutine& r : builtin_init_routines)
    if (r.routine == routine) return r.name;
  return "init routine";
}

struct InitProgress {
  int font_ready = 0;
  int routines_done = 0;
};

InitProgress progress;

TextParams loading_line(const uint8_t (&colour)[4], float y, const char* text) {
  TextParams p{};
  p.x = 0;
  p.y = y;
  for (int i = 0; i < 4; ++i) p.colour[i] = colour[i];
  p.text = text;
  p.scale = 4;  // 32-pixel glyphs
  p.x_start = centred_x_start(static_cast<int>(show_text::length(text)), 4);
  p.angle = 0;
  p.mag_filter = GL_NEAREST;
  return p;
}

}  // namespace

InitTable* build_init_table_from(const InitRoutine* list) {
  auto* table = static_cast<InitTable*>(arena_alloc_aligned(sizeof(InitTable), alignof(InitTable)));
  if (!table) return nullptr;
  int count = 0;
  while (list[count]) ++count;
  table->count = count;
  table->routines = static_cast<InitRoutine*>(
      arena_alloc_aligned(count * static_cast<int>(sizeof(InitRoutine)), alignof(InitRoutine)));
  if (!table->routines && count > 0) return nullptr;
  for (int i = 0; i < count; ++i) table->routines[i] = list[i];
  return table;
}

InitTable* build_init_table() {
  InitRoutine list[kBuiltinCount + 1] = {};
  for (int i = 0; i < kBuiltinCount; ++i) list[i] = builtin_init_routines[i].routine;
  return build_init_table_from(list);
}

int init_step(const InitTable* table) {
  if (!progress.font_ready) {
    // A font failure counts as a failure of routine 0.
    if (!font_init()) return -1;
    progress.font_ready = 1;
    startup_timings_mark("font");
  }
  if (progress.routines_done >= table->count) return -1;
  startup_work_finish();  // its results are the routines' to take
  const InitRoutine routine = table->routines[progress.routines_done];
  if (!routine()) return -1;
  startup_timings_mark(routine_name(routine));
  progress.routines_done += 1;
  draw_loading_bar(table->count, progress.routines_done);
  startup_timings_mark("loading bar");
  return progress.routines_done;
}

int init_routines_done() { return progress.routines_done; }

void init_sequence_reset() { progress = InitProgress{}; }

void draw_loading_bar(int total, int done) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  gl_flat_layer(GL_FLAT);
  gl_view_top_left();  // one unit per pixel of the window
  glColor4f(1, 1, 1, 1);
  const float w = total > 0 ? static_cast<float>(640.0 / total * done) : 0.0f;
  imm_begin(GL_QUADS);
  imm_vertex(0, 200);
  imm_vertex(w, 200);
  imm_vertex(w, 280);
  imm_vertex(0, 280);
  imm_end();
  glPopAttrib();

  TextParams lines[kLoadingLineCount];
  loading_screen_lines(lines);
  for (const TextParams& line : lines) draw_text(line);
}

void loading_screen_lines(TextParams lines[kLoadingLineCount]) {
  static constexpr uint8_t black[4] = {0, 0, 0, 255};
  static constexpr uint8_t white[4] = {255, 255, 255, 255};
  lines[0] = loading_line(black, 0, show_text::kSlogan);
  lines[1] = loading_line(white, -176, show_text::kEventNameAndYear);
  lines[2] = loading_line(white, 176, show_text::kWebAddress);
}
