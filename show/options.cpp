#include "show/options.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "music/music.h"
#include "runtime/song_position.h"
#include "show/show_end.h"

namespace {

// One row per option. `value` names the option's argument, or is null for a
// flag; `apply` stores it and returns false when it is unusable.
struct OptionRow {
  const char* name;
  const char* value;
  bool (*apply)(Options*, const char*);
};

bool set_mode(Options* o, RunMode mode, const char* output) {
  if (o->mode != RunMode::show && o->mode != mode) return false;
  o->mode = mode;
  o->output = output;
  return true;
}

bool set_position(int* field, const char* text) {
  *field = parse_song_position(text);
  return *field >= 0;
}

// Numbers are digits only: no sign, no surrounding space.
bool starts_with_digit(const char* text) { return std::isdigit(static_cast<unsigned char>(text[0])) != 0; }

bool set_fps(Options* o, const char* text) {
  char* end = nullptr;
  long fps = std::strtol(text, &end, 10);
  if (!starts_with_digit(text) || *end != '\0' || fps < 1 || fps > 240) return false;
  o->fps = static_cast<int>(fps);
  return true;
}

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
    {"--timings", nullptr, [](Options* o, const char*) { return o->timings = true, true; }},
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
  const bool capture = o.mode == RunMode::capture;
  if ((o.fps != 60 && !capture)) return "--fps";
  if (o.from_position >= 0 && !capture) return "--from";
  if (o.to_position >= 0 && !capture && o.mode != RunMode::wav) return "--to";
  if (o.no_sound && o.mode != RunMode::show) return "--no-sound";
  if (o.timings && !capture && o.mode != RunMode::show) return "--timings";
  if (o.mode_switch && o.mode != RunMode::show) return "--mode-switch";
  if (o.fullscreen_answer >= 0 && o.mode != RunMode::show) return o.fullscreen_answer ? "--fullscreen" : "--windowed";
  if (o.module_path && (o.mode == RunMode::export_textures || o.mode == RunMode::help || o.mode == RunMode::version))
    return "--module";
  return nullptr;
}

// What a capture's OUT names: a file ending in .mp4 or .mkv, or a directory:
// an existing one, or a name whose last part has no extension.
bool known_capture_output(const char* out) {
  size_t n = std::strlen(out);
  auto ends_with = [&](const char* suffix) {
    size_t k = std::strlen(suffix);
    return n > k && std::strcmp(out + n - k, suffix) == 0;
  };
  if (ends_with(".mp4") || ends_with(".mkv")) return true;
  struct stat st;
  if (stat(out, &st) == 0 && S_ISDIR(st.st_mode)) return true;
  while (n > 1 && out[n - 1] == '/') --n;  // "frames/" names the directory frames
  size_t part = n;
  while (part > 0 && out[part - 1] != '/') --part;
  const char* dot = static_cast<const char*>(std::memchr(out + part + 1, '.', n > part + 1 ? n - part - 1 : 0));
  return dot == nullptr;
}

// Checks of the values against each other and the show, before anything
// runs; one line naming the problem, or nothing.
bool value_problem(const Options& o, FILE* errors) {
  auto at = [](SongPosition p) { return song_position_text(p); };
  const SongPositionText end = at(kShowEndPosition);
  if (o.mode == RunMode::capture && !known_capture_output(o.output)) {
    std::fprintf(errors,
                 "invite: --capture %s: unknown kind of output; give a directory (a name without an extension, "
                 "or an existing directory), a .mp4 or a .mkv file\n",
                 o.output);
    return true;
  }
  if (o.from_position >= kShowEndPosition) {
    std::fprintf(errors, "invite: --from %s lies at or past the show's end at %s\n", at(o.from_position).text,
                 end.text);
    return true;
  }
  if (o.to_position > kShowEndPosition) {
    std::fprintf(errors, "invite: --to %s lies past the show's end at %s\n", at(o.to_position).text, end.text);
    return true;
  }
  const int from = o.from_position < 0 ? 0 : o.from_position;
  if (o.mode == RunMode::capture && o.to_position >= 0 && o.to_position <= from) {
    std::fprintf(errors, "invite: --to %s does not come after --from %s: nothing to capture\n",
                 at(o.to_position).text, at(from).text);
    return true;
  }
  return false;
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
         "  --timings                print the time of each start-up stage, up to the first\n"
         "                           frame, in one line on stderr (the show or a capture)\n"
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
  if (!starts_with_digit(text) || *end != ':') return -1;
  const char* row_text = end + 1;
  long row = std::strtol(row_text, &end, 10);
  if (!starts_with_digit(row_text) || *end != '\0') return -1;
  if (order < 0 || order > 255 || row < 0 || row >= kSongPositionRows) return -1;
  return song_position_make(static_cast<int>(order), static_cast<int>(row));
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
      value = argv[++i];
    }
    if (!row->apply(options, value)) return fail(errors, value ? "unusable value" : "cannot combine", value ? value : arg);
  }
  if (options->mode == RunMode::help) return 0;
  if (const char* misplaced = misplaced_option(*options)) return fail(errors, "not taken by this mode", misplaced);
  if (value_problem(*options, errors)) return 2;
  return 0;
}
