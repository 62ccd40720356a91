// The song's 31 instruments: what each number plays, where its sample body
// comes from and how its volume moves.
//
// Numbers are the module's 1-based instrument numbers. Bodies come from one
// of three sources:
//   - Formula: made at build time by the song builder from the formula named
//     in `formula` (tools/sample_forge.cpp) and stored delta-coded in the
//     module;
//   - Synthesised: stored as zero bytes; the player's sample synthesis fills
//     them in while the module loads (instruments 25..31, by index);
//   - None: the instrument has no sample at all (none of the song's does).
// Pitch: every pitched body is tuned so that a note sounds at its concert
// pitch (A-4 = 440 Hz, within 3 cents: the finetune lies on the grid of
// sixteenths of a semitone that every player reads); `pitch_hz` is the
// fundamental of the body played at its own rate. Unpitched bodies use
// 261.63 (C-4 plays them at their own rate).
// Envelopes are in ticks (one tick = 787 frames at 140 BPM, about 17.8 ms) and
// levels 0..64; `sustain` is the point index held until key-off, -1 for none.
// Every envelope of a body that does not loop reaches 0 before the body ends
// at the lowest note the score plays it at (the kick plays at C-3, 250 ms),
// so no voice stops with a step. The bass body's attack sounds 110 Hz, its
// ping-pong sustain 108.9 Hz (44100 / 405): it is tuned between the two, 9
// cents from each; its sustain point is early, so a key-off gates it at once,
// and so is the sub's, which the drops gate on every kick under the bass.
#pragma once
#include <array>
#include <cstdint>

enum class BodySource : uint8_t { None, Formula, Synthesised };

enum class Formula : uint8_t {
  None,
  DetunedSaw,    // three saws a fifth of a semitone apart, bright lead
  Pulse,         // band-limited 30 % pulse, chip lead
  FmBell,        // sine modulated by itself, falling index, glockenspiel partials
  Pluck,         // plucked string (delay-line averaging)
  StabMinor,     // minor triad of detuned saws, short decay
  StabMajor,     // major triad of detuned saws, short decay
  Organ,         // drawbar organ, one cycle
  SubSine,       // pure sine, one cycle
  SawBass,       // saw with a resonant bump near the 7th harmonic, one cycle
  Choir,         // "aah" formants over three detuned voices
  Strings,       // soft saw ensemble
  KickPunch,     // falling sine with a click, for the big hits
  BigKick,       // short click, pitch falling to 50 Hz: the drops' kick
  Snare,         // tuned body and bright noise
  Clap,          // three noise bursts and a tail
  HatClosed,     // metallic squares and noise, short
  HatOpen,       // the same, long
  Crash,         // metallic noise, long decay
  Ride,          // bell-like inharmonic partials
  Tom,           // falling sine
  Shaker,        // soft high noise
  Rim,           // short two-tone click
  Riser,         // noise whose band rises over one bar
  Impact,        // low boom with a noise burst
};

enum class BodyLoop : uint8_t { None, Forward, PingPong };

struct SongEnvelopePoint {
  uint16_t tick;
  uint16_t level;  // 0..64
};

constexpr int kSongEnvelopePoints = 6;

struct SongInstrument {
  int number;  // 1..31
  const char* name;  // the name the score uses
  BodySource source;
  Formula formula;
  // Synthesised bodies only: how the sample header describes them.
  uint32_t length;  // values
  BodyLoop loop;
  uint32_t loop_start, loop_end;  // values
  double pitch_hz;  // fundamental at the body's own rate (see above)
  double rate_hz;   // rate at which the body was made
  uint8_t volume;   // default volume 0..64
  uint8_t panning;  // 0 = left, 128 = centre, 255 = right
  int point_count;
  SongEnvelopePoint envelope[kSongEnvelopePoints];
  int sustain;  // point held until key-off, -1 = none
};

constexpr uint16_t kSongFadeout = 128;  // stored; the player doubles it
constexpr double kUnpitched = 261.63;

// clang-format off
constexpr std::array<SongInstrument, 31> kSongInstruments = {{
  // no  name          source                  formula                length  loop                 loop start..end  pitch      rate     vol pan  points  envelope                                                     sustain
  { 1,  "lead",       BodySource::Formula,     Formula::DetunedSaw,  0,     BodyLoop::None,      0, 0,            440.0,     44100.0, 52, 128, 4, {{0, 40}, {3, 64}, {14, 48}, {40, 0}},                              2 },
  { 2,  "chip",       BodySource::Formula,     Formula::Pulse,       0,     BodyLoop::None,      0, 0,            440.0,     44100.0, 40, 128, 4, {{0, 64}, {4, 56}, {24, 40}, {34, 0}},                              2 },
  { 3,  "bell",       BodySource::Formula,     Formula::FmBell,      0,     BodyLoop::None,      0, 0,            440.0,     22050.0, 44, 150, 2, {{0, 64}, {60, 64}},                                                -1 },
  { 4,  "pluck",      BodySource::Formula,     Formula::Pluck,       0,     BodyLoop::None,      0, 0,            219.403,   22050.0, 40, 100, 2, {{0, 64}, {40, 64}},                                                -1 },
  { 5,  "stabm",      BodySource::Formula,     Formula::StabMinor,   0,     BodyLoop::None,      0, 0,            220.0,     22050.0, 40, 128, 2, {{0, 64}, {20, 64}},                                                -1 },
  { 6,  "stabM",      BodySource::Formula,     Formula::StabMajor,   0,     BodyLoop::None,      0, 0,            220.0,     22050.0, 40, 128, 2, {{0, 64}, {20, 64}},                                                -1 },
  { 7,  "organ",      BodySource::Formula,     Formula::Organ,       0,     BodyLoop::None,      0, 0,            220.5,     44100.0, 30, 128, 4, {{0, 0}, {2, 64}, {10, 52}, {20, 0}},                               2 },
  { 8,  "sub",        BodySource::Formula,     Formula::SubSine,     0,     BodyLoop::None,      0, 0,            110.25,    44100.0, 28, 128, 3, {{0, 64}, {3, 60}, {6, 0}},                                         1 },
  { 9,  "sawbass",    BodySource::Formula,     Formula::SawBass,     0,     BodyLoop::None,      0, 0,            110.25,    44100.0, 36, 128, 4, {{0, 64}, {6, 44}, {30, 34}, {36, 0}},                              2 },
  { 10, "choir",      BodySource::Formula,     Formula::Choir,       0,     BodyLoop::None,      0, 0,            220.0,     22050.0, 36, 128, 4, {{0, 0}, {30, 64}, {60, 56}, {120, 0}},                             2 },
  { 11, "strings",    BodySource::Formula,     Formula::Strings,     0,     BodyLoop::None,      0, 0,            220.0,     22050.0, 34, 128, 4, {{0, 0}, {24, 64}, {48, 56}, {100, 0}},                             2 },
  { 12, "punch",      BodySource::Formula,     Formula::KickPunch,   0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 56, 128, 2, {{0, 64}, {40, 64}},                                               -1 },
  { 13, "snare",      BodySource::Formula,     Formula::Snare,       0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 44, 136, 2, {{0, 64}, {20, 64}},                                               -1 },
  { 14, "clap",       BodySource::Formula,     Formula::Clap,        0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 46, 120, 2, {{0, 64}, {20, 64}},                                               -1 },
  { 15, "hat",        BodySource::Formula,     Formula::HatClosed,   0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 30, 160, 2, {{0, 64}, {6, 64}},                                                -1 },
  { 16, "ohat",       BodySource::Formula,     Formula::HatOpen,     0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 28, 160, 3, {{0, 64}, {8, 40}, {22, 0}},                                      -1 },
  { 17, "crash",      BodySource::Formula,     Formula::Crash,       0,     BodyLoop::None,      0, 0,            kUnpitched, 22050.0, 40, 100, 2, {{0, 64}, {80, 64}},                                               -1 },
  { 18, "ride",       BodySource::Formula,     Formula::Ride,        0,     BodyLoop::None,      0, 0,            kUnpitched, 22050.0, 26, 170, 2, {{0, 64}, {40, 64}},                                               -1 },
  { 19, "tom",        BodySource::Formula,     Formula::Tom,         0,     BodyLoop::None,      0, 0,            110.0,     44100.0, 44, 110, 2, {{0, 64}, {20, 64}},                                                -1 },
  { 20, "shaker",     BodySource::Formula,     Formula::Shaker,      0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 24, 190, 2, {{0, 64}, {5, 64}},                                                -1 },
  { 21, "rim",        BodySource::Formula,     Formula::Rim,         0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 30, 80,  2, {{0, 64}, {3, 64}},                                                -1 },
  { 22, "riser",      BodySource::Formula,     Formula::Riser,       0,     BodyLoop::None,      0, 0,            kUnpitched, 22050.0, 30, 128, 2, {{0, 64}, {96, 64}},                                               -1 },
  { 23, "impact",     BodySource::Formula,     Formula::Impact,      0,     BodyLoop::None,      0, 0,            kUnpitched, 22050.0, 48, 128, 2, {{0, 64}, {60, 64}},                                               -1 },
  { 24, "bigkick",    BodySource::Formula,     Formula::BigKick,     0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 60, 128, 2, {{0, 64}, {40, 64}},                                               -1 },
  // The player's synthesis fills these (lengths and loops as it expects them).
  { 25, "zap",        BodySource::Synthesised, Formula::None,        5512,  BodyLoop::None,      0, 5512,         kUnpitched, 44100.0, 40, 128, 3, {{0, 64}, {1, 48}, {2, 0}},                                       -1 },
  { 26, "tick",       BodySource::Synthesised, Formula::None,        2756,  BodyLoop::None,      0, 2756,         kUnpitched, 44100.0, 36, 140, 2, {{0, 64}, {4, 64}},                                                -1 },
  { 27, "noise",      BodySource::Synthesised, Formula::None,        22050, BodyLoop::Forward,   0, 22050,        kUnpitched, 44100.0, 24, 128, 3, {{0, 64}, {2, 24}, {6, 0}},                                       -1 },
  { 28, "pad",        BodySource::Synthesised, Formula::None,        77175, BodyLoop::PingPong,  0, 77175,        440.0,     44100.0, 30, 128, 3, {{0, 64}, {3, 60}, {30, 0}},                                          1 },
  { 29, "kick",       BodySource::Synthesised, Formula::None,        5512,  BodyLoop::None,      0, 5512,         kUnpitched, 44100.0, 60, 128, 4, {{0, 64}, {3, 60}, {8, 30}, {11, 0}},                             -1 },
  { 30, "bass",       BodySource::Synthesised, Formula::None,        10924, BodyLoop::PingPong,  10519, 10924,    109.45,    44100.0, 46, 128, 3, {{0, 64}, {4, 54}, {8, 0}},                                          1 },
  { 31, "void",       BodySource::Synthesised, Formula::None,        0,     BodyLoop::None,      0, 0,            kUnpitched, 44100.0, 0,  128, 2, {{0, 64}, {1, 64}},                                                -1 },
}};
// clang-format on

// The instruments that play the roles the show's pictures listen to.
constexpr int kSongKick = 29;   // on the rhythm rows
constexpr int kSongSnare = 13;  // accent, and the rolls at the ends of patterns
constexpr int kSongClap = 14;   // accent
constexpr int kSongCrash = 17;  // the strong hit on row 48
constexpr int kSongHat = 15;    // quarter rows
constexpr int kSongOpenHat = 16;  // quarter rows where the town jolts
constexpr int kSongPad = 28;    // harmony
constexpr int kSongBass = 30;   // bass line
