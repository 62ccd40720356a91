// The command line. Without arguments the show runs exactly as designed: it
// asks its question, plays, and waits for a key at the end.
#pragma once
#include <cstdio>

enum class RunMode {
  show,  // the show itself
  help,  // print the usage and exit 0
};

struct Options {
  RunMode mode = RunMode::show;
  int fullscreen_answer = -1;  // -1 ask; 0 --windowed; 1 --fullscreen
};

// Fills `options` from argv. 0 on success; 2 after writing the reason and the
// usage to `errors` (an unknown or malformed argument).
int parse_options(int argc, const char* const* argv, Options* options, FILE* errors);

// The usage text, one line per option.
const char* usage_text();
