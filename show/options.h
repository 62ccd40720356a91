// The command line. Without arguments the show runs as it always does: it
// asks its question, plays, and waits for a key at the end.
#pragma once
#include <cstdio>

enum class RunMode {
  show,             // the show itself (live)
  help,             // print the usage and exit 0
  version,          // print the name and version and exit 0
  export_textures,  // write the generated textures as PNG files
  wav,              // render the soundtrack to a WAV file
  export_module,    // write the loaded module as an XM file
  capture,          // render the show to frames or a video
};

struct Options {
  RunMode mode = RunMode::show;
  int fullscreen_answer = -1;       // -1 ask; 0 --windowed; 1 --fullscreen
  bool no_sound = false;            // --no-sound: the show without a sound device
  bool mode_switch = false;         // --mode-switch: full screen always switches to 640 x 480
  bool timings = false;             // --timings: one line on the start-up's stages, at the first frame
  const char* module_path = nullptr;  // --module FILE instead of the embedded song
  const char* output = nullptr;     // the file or directory of the chosen mode
  int fps = 60;                     // --fps, for --capture
  int from_position = -1;           // --from ORDER:ROW, for --capture
  int to_position = -1;             // --to ORDER:ROW, for --capture and --wav
  int jobs = 0;                     // --jobs N, for --capture; 0: as the machine allows
};

// Fills `options` from argv. 0 on success; 2 after writing the reason and the
// usage to `errors` (an unknown or malformed argument, a missing value, two
// modes at once, or an option the mode does not take), or after one line
// naming a value the run could not use: a capture OUT of an unknown kind, a
// --from or --to past the show's end, a --to not after --from.
int parse_options(int argc, const char* const* argv, Options* options, FILE* errors);

// "ORDER:ROW" as a SongPosition (order 0..255, row 0..255), digits only;
// -1 when malformed.
int parse_song_position(const char* text);

// The usage text, one line per option: "  --name VALUE" from column 2 (4 for
// an option that belongs to the one above), its description from column 27,
// further description lines indented to that column. The manual page's
// option list is made from it at build time (tools/ship_build.cpp).
const char* usage_text();
