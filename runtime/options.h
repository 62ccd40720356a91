// The command line. Without arguments the show runs exactly as designed: it
// asks its question, plays, and waits for a key at the end.
#pragma once
#include <cstdio>

enum class RunMode {
  show,             // the show itself
  help,             // print the usage and exit 0
  export_textures,  // write the generated textures as PNG files
};

struct Options {
  RunMode mode = RunMode::show;
  int fullscreen_answer = -1;  // -1 ask; 0 --windowed; 1 --fullscreen
  const char* export_dir = nullptr;
};

// Fills `options` from argv. 0 on success; 2 after writing the reason and the
// usage to `errors` (an unknown or malformed argument, a missing value, or
// two modes at once).
int parse_options(int argc, const char* const* argv, Options* options, FILE* errors);

// "ORDER:ROW" as a SongPosition (order * 64 + row, order 0..255, row 0..63);
// -1 when malformed.
int parse_song_position(const char* text);

// The usage text, one line per option.
const char* usage_text();
