/*
 * Turns the command line into an Options by looking each argument up in a table whose rows carry
 * their own store functions. parse_options resets the result, applies rows in argument order and
 * stops at the first failure. Rules between options wait until the whole line is read, so a mode
 * may follow the options that depend on it. Failures share one path that prints the reason and
 * usage and gives 2.
 */
#include "runtime/options.h"

#include <cstdlib>
#include <cstring>

namespace {

// One row per option. `value` names the option's argument, or is null for a
// flag; `apply` stores it and returns false when it is unusable.
struct OptionRow {
  const char* name;
  const char* value;
  bool (*apply)(Options*, const char*);
};

// RunMode::show doubles as "no mode chosen yet", so a second, different mode is refused. Repeating
// the same mode passes and replaces the output: --wav a --wav b keeps b. Only the pointer is
// stored, so the argument text must outlive the Options.
bool set_mode(Options* o, RunMode mode, const char* output) {
  if (o->mode != RunMode::show && o->mode != mode) return false;
  o->mode = mode;
  o->output = output;
  return true;
}

// The field is written even when the text is malformed; the negative result then makes the option
// fail.
bool set_position(int* field, const char* text) {
  *field = parse_song_position(text);
  return *field >= 0;
}

bool set_fps(Options* o, const char* text) {
  char* end = nullptr;
  long fps = std::strtol(text, &end, 10);
  // Refuses text without digits, trailing characters as in 30x, and values out of range. An
  // overflowing number saturates in strtol, so the range test catches it too and the cast below
  // loses nothing.
  if (end == text || *end != '\0' || fps < 1 || fps > 240) return false;
  o->fps = static_cast<int>(fps);
  return true;
}

// In the flag rows the comma operator stores the value, then yields true. Of --windowed and
// --fullscreen the last one given stands. Help is assigned directly, not through set_mode, so it
// replaces a mode given earlier.
const OptionRow option_rows[] = {
    {"--windowed", nullptr, [](Options* o, const char*) { return o->fullscreen_answer = 0, true; }},
    {"--fullscreen", nullptr, [](Options* o, const char*) { return o->fullscreen_answer = 1, true; }},
    {"--no-sound", nullptr, [](Options* o, const char*) { return o->no_sound = true, true; }},
    {"--mode-switch", nullptr, [](Options* o, const char*) { return o->mode_switch = true, true; }},
    {"--module", "FILE", [](Options* o, const char* v) { return o->module_path = v, true; }},
    {"--capture", "OUT", [](Options* o, const char* v) { return set_mode(o, RunMode::capture, v); }},
    {"--fps", "N", set_fps},
    {"--from", "ORDER:ROW", [](Options* o, const char* v) { return set_position(&o->from_position, v); }},
    {"--to", "ORDER:ROW", [](Options* o, const char* v) { return set_position(&o->to_position, v); }},
    {"--wav", "FILE", [](Options* o, const char* v) { return set_mode(o, RunMode::wav, v); }},
    {"--export-module", "FILE", [](Options* o, const char* v) { return set_mode(o, RunMode::export_module, v); }},
    {"--export-textures", "DIR", [](Options* o, const char* v) { return set_mode(o, RunMode::export_textures, v); }},
    {"--version", nullptr, [](Options* o, const char*) { return set_mode(o, RunMode::version, nullptr); }},
    {"--help", nullptr, [](Options* o, const char*) { return o->mode = RunMode::help, true; }},
    {"-h", nullptr, [](Options* o, const char*) { return o->mode = RunMode::help, true; }},
};

int fail(FILE* errors, const char* what, const char* argument) {
  std::fprintf(errors, "invite: %s: %s\n%s", what, argument, usage_text());
  return 2;
}

// Options that only some modes take.
const char* misplaced_option(const Options& o) {
  // Returns the first option that does not fit the final mode, or null. A negative position or
  // fullscreen answer counts as not given.
  const bool capture = o.mode == RunMode::capture;
  if ((o.fps != 60 && !capture)) return "--fps";
  if (o.from_position >= 0 && !capture) return "--from";
  if (o.to_position >= 0 && !capture && o.mode != RunMode::wav) return "--to";
  if (o.no_sound && o.mode != RunMode::show) return "--no-sound";
  if (o.mode_switch && o.mode != RunMode::show) return "--mode-switch";
  if (o.fullscreen_answer >= 0 && o.mode != RunMode::show) return o.fullscreen_answer ? "--fullscreen" : "--windowed";
  if (o.module_path && (o.mode == RunMode::export_textures || o.mode == RunMode::help || o.mode == RunMode::version))
    return "--module";
  return nullptr;
}

}  // namespace

const char* usage_text() {
  return "usage: invite [options]\n"
         "  (no options)             the show: asks whether to run full screen, then plays\n"
         "  --windowed               answer the question with No (errors go to stderr only)\n"
         "  --fullscreen             answer the question with Yes (errors go to stderr only)\n"
         "  --no-sound               play without a sound device (nothing is heard)\n"
         "  --mode-switch            full screen switches the display to 640 x 480 even on a\n"
         "                           wide desktop (the panel may stretch the picture)\n"
         "  --module FILE            play the XM module FILE instead of the show's own song\n"
         "  --capture OUT            render the show to OUT: a directory of PNG frames with\n"
         "                           soundtrack.wav, or a video file ending in .mp4 or .mkv\n"
         "    --fps N                frames per second of the capture (1..240, default 60)\n"
         "    --from ORDER:ROW       first song position written (the show still runs from its start)\n"
         "    --to ORDER:ROW         song position at which the capture (or --wav) ends\n"
         "  --wav FILE               render the soundtrack to a 44.1 kHz 16-bit stereo WAV file\n"
         "  --export-module FILE     write the song as a standard XM file, sample sounds included\n"
         "  --export-textures DIR    write the generated textures as PNG files into DIR\n"
         "  --version                print the program's name and version\n"
         "  --help                   print this text\n";
}

int parse_song_position(const char* text) {
  if (!text) return -1;
  char* end = nullptr;
  long order = std::strtol(text, &end, 10);
  // The sign test is needed for -0:5, which the range check below would accept as order 0.
  if (end == text || *end != ':' || text[0] == '-' || text[0] == '+') return -1;
  const char* row_text = end + 1;
  long row = std::strtol(row_text, &end, 10);
  if (end == row_text || *end != '\0' || row_text[0] == '-' || row_text[0] == '+') return -1;
  if (order < 0 || order > 255 || row < 0 || row > 63) return -1;
  return static_cast<int>(order * 64 + row);
}

int parse_options(int argc, const char* const* argv, Options* options, FILE* errors) {
  *options = Options{};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const OptionRow* row = nullptr;
    for (const OptionRow& r : option_rows)
      if (std::strcmp(arg, r.name) == 0) row = &r;
    if (!row) return fail(errors, "unknown argument", arg);
    const char* value = nullptr;
    if (row->value) {
      if (i + 1 >= argc) return fail(errors, "missing value for", arg);
      // The next argument is taken whatever it looks like: --wav --help names --help as the file.
      value = argv[++i];
    }
    // A flag fails only through set_mode, as in --wav a --version, and is then named itself. An
    // option with a value reports that value, even when the modes clash.
    if (!row->apply(options, value)) return fail(errors, value ? "unusable value" : "cannot combine", value ? value : arg);
  }
  // Help skips the placement check, so --fps 30 --help succeeds.
  if (options->mode == RunMode::help) return 0;
  if (const char* misplaced = misplaced_option(*options)) return fail(errors, "not taken by this mode", misplaced);
  return 0;
}
