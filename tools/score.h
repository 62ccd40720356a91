// The song's score: a readable text that expands into tracker patterns.
//
// A score is a list of lines; '#' at the start or after a blank starts a
// comment (G#3 is a note), and a line ending in '\' goes on on the next one.
// Header lines:
//   song "TITLE"            module name (at most 20 characters)
//   speed N / bpm N         tempo at start
//   restart N               order index played after the last one
//   channels A B C ...      the channel names, left to right (at most 32)
//   phrase NAME: TOKENS     a named run of tokens, used as @NAME
//   pattern NAME [from B]   starts a pattern (a copy of B when given)
//     CHANNEL: TOKENS       the channel's 64 rows (replaces a copied channel)
//     CHANNEL+: TOKENS      more cells on rows the channel leaves empty
//     CHANNEL: echo SRC D P [PAN]  the cells of channel SRC, D rows later,
//                           at P % of their volume (and panned to PAN)
//   order NAME NAME ...     appends patterns to the order list
// Tokens of a channel line, read left to right, one row after another:
//   i=NAME   instrument for the notes that follow (names from the table in
//            data/song_instruments.h)
//   v=N      volume 0..64 for the notes that follow; v=- leaves the
//            instrument's own volume
//   p=N      panning 0..255 for the notes that follow (an 8 effect on each
//            note that has no effect of its own); p=- leaves the instrument's
//   n=NOTE   the note that grid hits play
//   C4 F#3 Bb5 ...  a note (octave 0..7, C4 = middle C); suffixes in any
//            order: /N lasts N rows (and N stays the length of the notes
//            after it), !N volume N for this note, {EPP} effect E with
//            parameter PP (hex), {EPP}+ the effect on every row of the note
//   ^        key off; - a row with no note (takes !N and {EPP}); . an empty
//            row; all three last one row unless given /N
//   x.Xo..   grid: one row per character; x a hit at the volume set by v=,
//            X a hit at full volume, o a hit at half volume, . nothing
//   ( ... )*N  the tokens inside N times; @NAME, @NAME*N the phrase (N
//            times); @NAME+T / @NAME-T the phrase moved by T semitones
//   |        bar check: the row must be a multiple of 16
//   *        empty rows up to the end of the pattern
// A channel line must come to exactly 64 rows. Only the effects the show's
// player performs are accepted (0 2 4 8 9 A C E9 EB G K); the tempo is
// fixed, so F is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kScoreRows = 64;
constexpr int kScoreMaxChannels = 32;

// One cell as the module stores it: note 1..96 (1 = C-0), 97 = key off,
// 0 = none; instrument 1-based; volume = the raw volume-column byte.
struct ScoreCell {
  uint8_t note, instrument, volume, effect, param;
};

struct ScorePattern {
  std::string name;
  ScoreCell cells[kScoreRows][kScoreMaxChannels];
};

struct Score {
  std::string title;
  int speed = 6;
  int bpm = 125;
  int restart = 0;
  int channels = 0;
  std::string channel_names[kScoreMaxChannels];
  std::vector<ScorePattern> patterns;
  std::vector<int> orders;  // pattern indices
};

constexpr uint8_t kScoreKeyOff = 97;

// Reads a whole score. False with "line N: reason" in `error` on the first
// fault; `score` is then incomplete.
bool score_parse(const std::string& text, Score* score, std::string* error);

// The instrument number the table gives `name`, 0 when there is none or it
// plays nothing.
int score_instrument(const std::string& name);
