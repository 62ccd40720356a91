// The word lists of the invitation text scenes.
//
// The generic words stand here as they are shown, in lower case like every
// text the font draws (data/show_texts.h says why); every text that names the
// event, its people or its place comes from there. The motion of
// the beat words and the centring of the competition names follow each
// word's own length, so any wording keeps the layout.
#pragma once

#include "data/show_texts.h"

namespace text_words {

// One huge word at a time, three to a pattern.
inline constexpr int kBeatWordCount = 18;
inline constexpr const char* kBeatWords[kBeatWordCount] = {
    show_text::kCredit1,    //  0
    show_text::kCredit2,    //  1
    show_text::kCredit3,    //  2
    "bringing",             //  3
    "some",                 //  4
    "cool news!",           //  5
    "demo",                 //  6
    "party",                //  7
    show_text::kCity,       //  8
    "get",                  //  9
    "to",                   // 10
    show_text::kEventName,  // 11
    "whatever",             // 12
    "it",                   // 13
    "takes",                // 14
    "beg",                  // 15
    "borrow",               // 16
    "steal",                // 17: the last, shown white across the screen
};

// The competitions, one a third of a pattern; "com" grows into "compo"
// underneath.
inline constexpr int kCompoCount = 6;
inline constexpr const char* kCompoNames[kCompoCount] = {
    "demo", "tracking", "wild", "graphics", "anim", "surprise",
};
inline constexpr const char* kCompoPrefix = "com";
inline constexpr const char* kCompo = "compo";

// The slogan, built up piece by piece in one line of character cells:
//   come to <first half><second half> par ty
// Each piece starts at a cell column; the pieces' rows come with the scene.
struct SloganPiece {
  int from_row;     // first row of the pattern that shows it
  const char* text;
  int column;       // first character cell in the line
};

namespace detail {
inline constexpr int kTo = 5;  // after "come "
inline constexpr int kName = kTo + 3;  // after "to "
inline constexpr int kSecondHalf = kName + static_cast<int>(show_text::length(show_text::kEventNameFirstHalf));
inline constexpr int kPar = kName + static_cast<int>(show_text::length(show_text::kEventName)) + 1;
inline constexpr int kTy = kPar + 3;
}  // namespace detail

inline constexpr int kSloganPieceCount = 6;
inline constexpr SloganPiece kSloganPieces[kSloganPieceCount] = {
    {48, "come",                           0},
    {50, "to",                             detail::kTo},
    {52, show_text::kEventNameFirstHalf,   detail::kName},
    {54, show_text::kEventNameSecondHalf,  detail::kSecondHalf},
    {56, "par",                            detail::kPar},
    {60, "ty",                             detail::kTy},
};
// Character cells of the whole line, from the first cell of "come" to the
// last of "ty".
inline constexpr int kSloganCells = detail::kTy + 2;

}  // namespace text_words
