// What the viewer reads: every text the show draws, at the scale it draws it.
//
// The texts are collected by walking the built-in Timeline row by row, three
// frames a row, through the text scenes' own steps and layouts, together with
// the loading screen's lines. A capital of the font is its letter cut out of
// a filled cell, which reads as a block, not a letter: no drawn text shows
// one.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "data/show_texts.h"
#include "data/text_words.h"
#include "music/music.h"
#include "runtime/arena.h"
#include "runtime/song_position.h"
#include "show/init_sequence.h"
#include "show/show_end.h"
#include "show/timeline.h"
#include "text/text_scenes.h"

namespace {

// Each text drawn, with the smallest scale it is drawn at.
using DrawnTexts = std::map<std::string, float>;

void note(DrawnTexts* drawn, const TextLines& lines) {
  for (int i = 0; i < lines.count; ++i) {
    auto [at, fresh] = drawn->try_emplace(lines.line[i].text, lines.line[i].scale);
    if (!fresh && lines.line[i].scale < at->second) at->second = lines.line[i].scale;
  }
}

DrawnTexts every_drawn_text() {
  DrawnTexts drawn;
  TextLines loading;
  loading.count = kLoadingLineCount;
  loading_screen_lines(loading.line);
  note(&drawn, loading);

  EXPECT_EQ(arena_init(kArenaSize), 1);
  const Timeline* timeline = parse_timeline();
  EXPECT_NE(timeline, nullptr);
  if (!timeline) return drawn;
  BeatWordsState beat;
  CompoNamesState compo;
  TitleZoomState title;
  InfoPanelState info;
  GreetingsState greetings;
  constexpr int kFramesPerRow = 3;
  const double dt = 6 * 787 / 44100.0 / kFramesPerRow;  // a row is 6 ticks of 787 frames
  int cursor = 0;
  for (int at = 0; at < song_position_order(kShowEndPosition) * 64; ++at)  // the song's 64-row patterns
    for (int frame = 0; frame < kFramesPerRow; ++frame) {
      const int order = at / 64, row = at % 64;
      cursor = timeline_advance(timeline, cursor, song_position_make(order, row));
      const Scene& scene = timeline->scenes[cursor];
      for (int h = 0; h < scene.handler_count; ++h) {
        const SceneHandler handler = scene.handlers[h];
        if (handler == beat_words) {
          beat_words_step(&beat, row, dt);
          note(&drawn, beat_words_lines(beat, row));
        } else if (handler == compo_names) {
          compo_names_step(&compo, row);
          note(&drawn, compo_names_lines(compo));
        } else if (handler == title_zoom) {
          title_zoom_step(&title, order, dt);
          note(&drawn, title_zoom_lines(title));
        } else if (handler == slogan_words) {
          note(&drawn, slogan_words_lines(row));
        } else if (handler == info_panel) {
          info_panel_step(&info, row);
          note(&drawn, info_panel_lines(info));
        } else if (handler == greetings_scroll) {
          greetings_scroll_step(&greetings, dt);
          note(&drawn, greetings_scroll_lines(greetings));
        }
      }
    }
  arena_release();
  return drawn;
}

bool has_capital(const std::string& word) {
  for (char c : word) {
    const int glyph = glyph_index(c);
    if (glyph >= glyph_index('A') && glyph <= glyph_index('Z')) return true;
  }
  return false;
}

TEST(ShowTexts, NoDrawnTextShowsACapital) {
  const DrawnTexts drawn = every_drawn_text();

  // The walk met every text scene: all the words of the lists, the facts and
  // the loading screen.
  for (const char* word : text_words::kBeatWords) EXPECT_EQ(drawn.count(word), 1u) << word;
  for (const char* name : text_words::kCompoNames) EXPECT_EQ(drawn.count(name), 1u) << name;
  for (const char* text : {show_text::kSlogan, show_text::kEventNameAndYear, show_text::kWebAddress,
                           show_text::kEventNameFirstHalf, show_text::kEventNameSecondHalf, show_text::kTagline,
                           show_text::kDates, show_text::kVenue, show_text::kRegister, show_text::kGreetings,
                           text_words::kCompo, text_words::kCompoPrefix})
    EXPECT_EQ(drawn.count(text), 1u) << text;

  for (const auto& [text, scale] : drawn) {
    std::istringstream words(text);
    for (std::string word; words >> word;)
      EXPECT_FALSE(has_capital(word)) << "\"" << word << "\" in \"" << text << "\" shows a capital at scale "
                                      << scale << " (" << 8 * scale << "-pixel cells)";
  }
}

}  // namespace
