#include "text/text_scenes.h"

#include <GL/gl.h>

#include "data/show_texts.h"
#include "data/text_words.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"

namespace {

int characters(const char* text) { return static_cast<int>(show_text::length(text)); }

void add_line(TextLines* lines, float x, float y, const uint8_t (&colour)[4], const char* text, float scale,
              float x_start, float angle, int filter) {
  if (lines->count >= kMaxSceneLines) return;
  lines->line[lines->count++] =
      TextParams{x, y, {colour[0], colour[1], colour[2], colour[3]}, text, scale, x_start, angle, filter};
}

// The beat words and the competition names show three items a pattern, one
// every 16 rows from row 0, each with beats 6 and 10 rows after it starts.
enum ThirdBeat { kNoBeat, kNextItem, kSixRowsOn, kTenRowsOn };

ThirdBeat third_beat(int row) {
  if (row < 0 || row >= 48) return kNoBeat;
  switch (row % 16) {
    case 0: return kNextItem;
    case 6: return kSixRowsOn;
    case 10: return kTenRowsOn;
    default: return kNoBeat;
  }
}

// Row 0 keeps the first item: the very first pattern starts on it.
bool item_advances(int row, int index) { return row != 0 || index != 0; }

constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// ---- beat_words -------------------------------------------------------------------

constexpr int kLastBeatWord = text_words::kBeatWordCount - 1;
constexpr float kBeatScale = 16;  // 128-pixel cells

// A push gives a word of n characters 80 n + 1340 pixels per second.
double push_speed(int index) { return characters(text_words::kBeatWords[index]) * 80 + 1340; }

void next_beat_word(BeatWordsState* s) { s->index = (s->index + 1) % text_words::kBeatWordCount; }

// ---- compo_names ------------------------------------------------------------------

constexpr float kCompoNameScale = 10;  // 80-pixel cells
constexpr float kCompoWordScale = 12;  // 96-pixel cells

// ---- info_panel ---------------------------------------------------------------------

constexpr float kPanelLineScale = 2;  // the lines below the panel: 16-pixel cells

struct PanelLine {
  int from_stage;
  const char* text;
  float x, y;
  float scale;
  float x_start;
  int filter;
};

// The x translation that centres a line below the panel.
float below_panel(const char* text) { return centred_x_start(characters(text), kPanelLineScale); }

// The name is centred by its x start; the tagline sits at a fixed place in the
// panel; the four lines below the panel are centred by their x translation.
const PanelLine kPanelLines[] = {
  // stage  text                    x                                      y     scale            x start                                              filter
  {1,     show_text::kEventName,  0,                                     -8,   8,               centred_x_start(characters(show_text::kEventName), 8), GL_NEAREST},
  {1,     show_text::kTagline,    -110,                                  34,   1.48f,           0,                                                   GL_LINEAR},
  {2,     show_text::kDates,      below_panel(show_text::kDates),        96,   kPanelLineScale, 0,                                                   GL_NEAREST},
  {2,     show_text::kVenue,      below_panel(show_text::kVenue),        120,  kPanelLineScale, 0,                                                   GL_NEAREST},
  {3,     show_text::kRegister,   below_panel(show_text::kRegister),     184,  kPanelLineScale, 0,                                                   GL_NEAREST},
  {3,     show_text::kWebAddress, below_panel(show_text::kWebAddress),   208,  kPanelLineScale, 0,                                                   GL_NEAREST},
};
static_assert(sizeof(kPanelLines) / sizeof(kPanelLines[0]) <= kMaxSceneLines);

// ---- drawing ----------------------------------------------------------------------

void draw_lines(const TextLines& lines) {
  for (int i = 0; i < lines.count; ++i) draw_text(lines.line[i]);
}

void quad(float x0, float y0, float x1, float y1) {
  imm_vertex(x0, y0);
  imm_vertex(x1, y0);
  imm_vertex(x1, y1);
  imm_vertex(x0, y1);
}

// A dark grey body with an 8-pixel light grey border.
void draw_panel() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  gl_flat_layer(GL_FLAT);
  gl_view_centred();
  imm_begin(GL_QUADS);
  imm_colour(0.5f, 0.5f, 0.5f, 1);
  quad(-238, -64, 238, 64);
  imm_colour(0.25f, 0.25f, 0.25f, 1);
  quad(-230, -56, 230, 56);
  imm_end();
  glPopAttrib();
}

struct TextScenes {
  BeatWordsState beat;
  CompoNamesState compo;
  TitleZoomState title;
  InfoPanelState info;
  GreetingsState greetings;
};
TextScenes ts;

}  // namespace

void text_scenes_reset() { ts = TextScenes{}; }

// ---- beat_words -------------------------------------------------------------------

void beat_words_step(BeatWordsState* s, int row, double dt) {
  if (row != s->last_row) {
    s->last_row = row;
    switch (third_beat(row)) {
      case kNextItem:
        s->wx = 320;  // the right edge of the screen
        s->decel = 3200;
        if (item_advances(row, s->index)) next_beat_word(s);
        s->speed = push_speed(s->index);
        break;
      case kSixRowsOn:
      case kTenRowsOn:
        s->speed = push_speed(s->index);  // a new push; the word stays where it is
        break;
      case kNoBeat:
        break;
    }
  }
  s->speed -= s->decel * dt;
  if (s->speed < 0) s->speed = 0;
  s->wx -= s->speed * dt;
  if (s->index == kLastBeatWord) {
    s->fade -= 255 * dt;
    if (s->fade < 0) s->fade = 0;
  }
}

TextLines beat_words_lines(const BeatWordsState& s, int row) {
  TextLines lines;
  const char* word = text_words::kBeatWords[s.index];
  if (s.index == kLastBeatWord) {
    // Fully opaque while the fade is above 255, then its whole part.
    const uint8_t alpha = s.fade > 255 ? 255 : static_cast<uint8_t>(static_cast<int>(s.fade));
    add_line(&lines, -320, 0, {255, 255, 255, alpha}, word, kBeatScale, 0, 0, GL_LINEAR);
  } else if (row < 48) {
    add_line(&lines, static_cast<float>(s.wx), 0, kBlack, word, kBeatScale, 0, 0, GL_LINEAR);
  }
  return lines;
}

// ---- compo_names ------------------------------------------------------------------

void compo_names_step(CompoNamesState* s, int row) {
  if (row != s->last_row) {
    s->last_row = row;
    switch (third_beat(row)) {
      case kNextItem:
        if (item_advances(row, s->index)) ++s->index;
        s->show_com = s->show_compo = 0;
        break;
      case kSixRowsOn:
        s->show_com = 1;
        break;
      case kTenRowsOn:
        s->show_compo = 1;
        break;
      case kNoBeat:
        break;
    }
  }
  s->index %= text_words::kCompoCount;
}

TextLines compo_names_lines(const CompoNamesState& s) {
  TextLines lines;
  const char* name = text_words::kCompoNames[s.index];
  add_line(&lines, 0, -40, kBlack, name, kCompoNameScale, centred_x_start(characters(name), kCompoNameScale), 0,
           GL_LINEAR);
  // Both start where the five letters of "compo" are centred, so "com" grows into it.
  const float left = centred_x_start(characters(text_words::kCompo), kCompoWordScale);
  if (s.show_compo)
    add_line(&lines, 0, 48, kBlack, text_words::kCompo, kCompoWordScale, left, 0, GL_LINEAR);
  else if (s.show_com)
    add_line(&lines, 0, 48, kBlack, text_words::kCompoPrefix, kCompoWordScale, left, 0, GL_LINEAR);
  return lines;
}

// ---- title_zoom -------------------------------------------------------------------

void title_zoom_step(TitleZoomState* s, int order, double dt) {
  if (order != s->last_order) *s = TitleZoomState{order};
  s->tx -= 1280 * dt;
  s->ty -= 960 * dt;
  s->tscale = static_cast<float>(s->tscale - 7.2f * dt);
  if (s->tscale < 12) s->tscale = 12;
}

TextLines title_zoom_lines(const TitleZoomState& s) {
  TextLines lines;
  add_line(&lines, static_cast<float>(s.tx), static_cast<float>(s.ty), kBlack, show_text::kEventName, s.tscale,
           centred_x_start(characters(show_text::kEventName), s.tscale), static_cast<float>(s.angle), GL_LINEAR);
  return lines;
}

// ---- slogan_words -----------------------------------------------------------------

TextLines slogan_words_lines(int row) {
  constexpr float kScale = 2;  // 16-pixel cells
  const float line_start = centred_x_start(text_words::kSloganCells, kScale);
  TextLines lines;
  for (const auto& piece : text_words::kSloganPieces)
    if (row >= piece.from_row)
      add_line(&lines, piece.column * 8 * kScale, 0, kWhite, piece.text, kScale, line_start, 0, GL_NEAREST);
  return lines;
}

// ---- info_panel -------------------------------------------------------------------

void info_panel_step(InfoPanelState* s, int row) {
  if (row == s->last_row) return;
  s->last_row = row;
  if (row >= 58 && s->stage < 3) ++s->stage;
}

int info_panel_framed(const InfoPanelState& s) { return s.stage >= 1; }

TextLines info_panel_lines(const InfoPanelState& s) {
  TextLines lines;
  for (const auto& l : kPanelLines)
    if (s.stage >= l.from_stage) add_line(&lines, l.x, l.y, kWhite, l.text, l.scale, l.x_start, 0, l.filter);
  return lines;
}

// ---- greetings_scroll -------------------------------------------------------------

void greetings_scroll_step(GreetingsState* s, double dt) { s->gx -= 1280 * dt; }

TextLines greetings_scroll_lines(const GreetingsState& s) {
  constexpr float kScale = 24;  // 192-pixel cells
  TextLines lines;
  // 144 below the middle (scale x 6); the line's left edge starts 64 pixels
  // right of its translation (x start = scale x -24).
  add_line(&lines, static_cast<float>(s.gx), kScale * 6, {255, 255, 255, 127}, show_text::kGreetings, kScale,
           kScale * -24, 0, GL_NEAREST);
  return lines;
}

// ---- SceneHandlers ----------------------------------------------------------------

void beat_words(int, int row, double, double dt) {
  beat_words_step(&ts.beat, row, dt);
  draw_lines(beat_words_lines(ts.beat, row));
}

void compo_names(int, int row, double, double) {
  compo_names_step(&ts.compo, row);
  draw_lines(compo_names_lines(ts.compo));
}

void title_zoom(int order, int, double, double dt) {
  title_zoom_step(&ts.title, order, dt);
  draw_lines(title_zoom_lines(ts.title));
}

void slogan_words(int, int row, double, double) { draw_lines(slogan_words_lines(row)); }

void info_panel(int, int row, double, double) {
  info_panel_step(&ts.info, row);
  if (info_panel_framed(ts.info)) draw_panel();
  draw_lines(info_panel_lines(ts.info));
}

void beat_words_advance(int, int row, double, double dt) { beat_words_step(&ts.beat, row, dt); }
void compo_names_advance(int, int row, double, double) { compo_names_step(&ts.compo, row); }
void title_zoom_advance(int order, int, double, double dt) { title_zoom_step(&ts.title, order, dt); }
void info_panel_advance(int, int row, double, double) { info_panel_step(&ts.info, row); }
void greetings_scroll_advance(int, int, double, double dt) { greetings_scroll_step(&ts.greetings, dt); }

void greetings_scroll(int, int, double, double dt) {
  glClearColor(0.541f, 0.722f, 0.953f, 0);  // light blue; stays set for the handlers after
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  greetings_scroll_step(&ts.greetings, dt);
  draw_lines(greetings_scroll_lines(ts.greetings));
}
