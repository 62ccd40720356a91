// Every text the show puts on screen or in a window title, in one place.
//
// The event, its people and its greeted groups are fictional. Many texts are
// laid out by a fixed character count (the loading screen centres its lines
// by it, the beat words move by it, the facts panel places its lines by it),
// so each length is checked here at compile time.
//
// The texts drawn with the show's font are written in lower case. Its
// lower-case letters already look like small capitals; its capitals are the
// letter cut out of a filled cell, which at most sizes and over most pictures
// reads as a solid block, not a letter, so none of them uses a capital. The
// window title is drawn by the system and is written as usual.
#pragma once
#include <cstddef>

namespace show_text {

constexpr size_t length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Window title and the caption of both message boxes: the event, its year and
// its city.
inline constexpr const char* kCaption = "Quarix 2027 - Lindhaven";

// The event's name, and the name with its year.
inline constexpr const char* kEventName = "quarix";
inline constexpr const char* kEventNameAndYear = "quarix 2027";
inline constexpr const char* kCity = "lindhaven";

// The invitation slogan, naming the event.
inline constexpr const char* kSlogan = "come to quarix 2027";
inline constexpr const char* kWebAddress = "quarixparty.example";

// The three credits shown by the beat words.
inline constexpr const char* kCredit1 = "tarn quillow";
inline constexpr const char* kCredit2 = "vimm";
inline constexpr const char* kCredit3 = "pelko";

// The facts panel.
inline constexpr const char* kTagline = "a demo party in lindhaven";
inline constexpr const char* kDates = "april 16-18 2027";
inline constexpr const char* kVenue = "central depot";
inline constexpr const char* kRegister = "register yourself online at";

// The greetings line: an opening phrase, the greeted groups, and a closing
// phrase naming the community.
inline constexpr const char* kGreetings =
    "greetings to mirefox, quiet cogs, tinfoil beat, kobold twelve, low orbit club, "
    "saltmarsh ink, glimmerhaus, paper lanterns and brassmoth. love to the demo scene :)";

// The last two pieces of the slogan scene are the event name's halves.
inline constexpr const char* kEventNameFirstHalf = "qua";
inline constexpr const char* kEventNameSecondHalf = "rix";

static_assert(length(kEventName) == 6);
static_assert(length(kEventNameAndYear) == 11);
static_assert(length(kCity) == 9);
static_assert(length(kSlogan) == 19);
static_assert(length(kWebAddress) == 19);
static_assert(length(kCredit1) == 12);
static_assert(length(kCredit2) == 4);
static_assert(length(kCredit3) == 5);
static_assert(length(kTagline) == 25);
static_assert(length(kDates) == 16);
static_assert(length(kVenue) == 13);
static_assert(length(kRegister) == 27);
static_assert(length(kGreetings) == 162);
static_assert(length(kEventNameFirstHalf) == 3 && length(kEventNameSecondHalf) == 3);

}  // namespace show_text
