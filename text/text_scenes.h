// The invitation text scenes: six SceneHandlers that put the event's message
// on screen in step with the music.
//
// Each handler reacts when the row (or order) it is called with changes and
// animates with dt. Its logic is split in two pure parts over a plain state
// record: a step that moves the state on by one frame, and a layout that says
// which lines of text that state shows. The handler keeps one static record,
// runs both and draws the lines.
//
// Positions are the text drawing's centre-origin pixels of the 640 x 480 view
// (x right, y down); under the 256 x 256 off-screen viewport the same
// coordinates fill that region.
#pragma once

#include "text/font.h"

// The lines one frame of a text scene draws, in drawing order.
inline constexpr int kMaxSceneLines = 6;
struct TextLines {
  int count = 0;
  TextParams line[kMaxSceneLines];
};

// ---- beat_words: one huge word at a time slides in from the right ------------

struct BeatWordsState {
  int last_row = -1;
  int index = 0;          // word shown, 0..17
  double wx = 640.0;      // left edge of the word, pixels
  double speed = 640.0;   // pixels per second, leftwards
  double decel = 320.0;   // pixels per second squared
  double fade = 384.0;    // the last word's alpha, held while above 255
};
// Rows 0, 16 and 32 bring the next word in at the right edge (row 0 keeps the
// first word); rows 6, 10, 22, 26, 38 and 42 push the current word again. The
// push speed grows with the word's length. The last word only fades.
void beat_words_step(BeatWordsState* state, int row, double dt);
// The word in black, 128-pixel cells, while the row is below 48; the last
// word in white across the screen at any row, fading.
TextLines beat_words_lines(const BeatWordsState& state, int row);

// ---- compo_names: a competition name, then "com", then "compo" ---------------

struct CompoNamesState {
  int last_row = -1;
  int index = 0;  // competition shown, 0..5
  int show_com = 0;
  int show_compo = 0;
};
// Rows 0, 16 and 32 bring the next name (row 0 keeps the first) and hide the
// word underneath; rows 6, 22, 38 show "com", rows 10, 26, 42 "compo".
void compo_names_step(CompoNamesState* state, int row);
// The name above the middle, and "com" or "compo" below it.
TextLines compo_names_lines(const CompoNamesState& state);

// ---- title_zoom: the event's name flies across, shrinking --------------------

struct TitleZoomState {
  int last_order = -1;
  double angle = 45.0;  // degrees, clockwise on screen
  double tx = 640.0;    // centre of the name, pixels
  double ty = 480.0;
  float tscale = 48.0f;
};
// A new order starts the flight again from beyond the bottom-right corner;
// the name then moves up-left at (1280, 960) pixels per second and shrinks
// 7.2 scale steps per second, never below 12.
void title_zoom_step(TitleZoomState* state, int order, double dt);
TextLines title_zoom_lines(const TitleZoomState& state);

// ---- slogan_words: the slogan builds up in the last rows of a pattern --------

// Every piece whose row has been reached, white and pixel-sharp, together one
// centred line. Keeps no state.
TextLines slogan_words_lines(int row);

// ---- info_panel: the event's facts in a framed panel -------------------------

struct InfoPanelState {
  int last_row = 1;  // 1, not -1: a first call on row 1 is not a change (kept on purpose)
  int stage = 0;     // 0 nothing, 1 panel and name, 2 + dates and venue, 3 + web address
};
// Each new row from 58 on adds a stage, up to 3; nothing else changes it.
void info_panel_step(InfoPanelState* state, int row);
// 1 when the panel itself (frame and body) is drawn.
int info_panel_framed(const InfoPanelState& state);
TextLines info_panel_lines(const InfoPanelState& state);

// ---- greetings_scroll: the greetings line scrolls over light blue ------------

struct GreetingsState {
  double gx = 640.0;  // never reset: the line scrolls on from where it was
};
// Moves the line 1280 pixels per second to the left.
void greetings_scroll_step(GreetingsState* state, double dt);
TextLines greetings_scroll_lines(const GreetingsState& state);

// ---- SceneHandlers ------------------------------------------------------------

void beat_words(int order, int row, double time, double dt);
void compo_names(int order, int row, double time, double dt);
void title_zoom(int order, int row, double time, double dt);
void slogan_words(int order, int row, double time, double dt);
void info_panel(int order, int row, double time, double dt);
// Clears to light blue (and leaves that clear colour set), then draws the line.
void greetings_scroll(int order, int row, double time, double dt);

// Their state for a frame that is not drawn: the same steps as when drawn.
// slogan_words keeps none.
void beat_words_advance(int order, int row, double time, double dt);
void compo_names_advance(int order, int row, double time, double dt);
void title_zoom_advance(int order, int row, double time, double dt);
void info_panel_advance(int order, int row, double time, double dt);
void greetings_scroll_advance(int order, int row, double time, double dt);
