/*
 * Turns the command line into an Options value, or refuses it with one line on the given stream
 * and status 2. A table pairs each option name with a small function that stores its value, and
 * parse_options looks every argument up there, refusing repeats, missing values and a second mode
 * as it goes. Rules that span several options wait until the whole line is read, so the order of
 * the arguments does not matter to them: first whether the mode takes the option, then whether the
 * values make sense together. The positions use parse_song_position, which needs no Options.
 */
#include "show/options.h"

#include <cctype>
#include <initializer_list>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/music.h"
#include "runtime/capture_writer.h"
#include "runtime/song_position.h"
#include "show/show_end.h"

namespace {

// One row per option. `value` names the option's argument, or is null for a
// flag; `apply` stores it and returns false when it is unusable, having
// written why into `why` (a short phrase, for the option's one line).
struct OptionRow {
  const char* name;
  const char* value;
  // Gets a null value for a flag, since parse_options hands over an argument only when the row
  // names one.
  bool (*apply)(Options*, const char* value, const char** why);
};

// The option that chose each mode, for the lines that name it.
const char* mode_option(RunMode mode) {
  switch (mode) {
    case RunMode::capture: return "--capture";
    case RunMode::wav: return "--wav";
    case RunMode::export_module: return "--export-module";
    case RunMode::export_textures: return "--export-textures";
    case RunMode::version: return "--version";
    case RunMode::help: return "--help";
    case RunMode::show: break;
  }
  return "the show";
}

// Keeps the pointer, not a copy, so the argv strings must outlive the Options. Modes that write no
// file pass null.
bool set_mode(Options* o, RunMode mode, const char* output) {
  o->mode = mode;
  o->output = output;
  return true;
}

// The reason is stored before the outcome is known; parse_options reads it only when the result is
// false. Every valid position is zero or more, so the sign alone tells success.
bool set_position(int* field, const char* text, const char** why) {
  *field = parse_song_position(text);
  *why = "not a song position ORDER:ROW (order 0 to 255, row 0 to 255)";
  return *field >= 0;
}

// Numbers are digits only: no sign, no surrounding space.
bool starts_with_digit(const char* text) { return std::isdigit(static_cast<unsigned char>(text[0])) != 0; }

// A whole number from 1 to `most` into `field`.
bool set_count(int* field, const char* text, long most) {
  // strtol by itself would accept leading spaces and a sign, hence the extra digit test, which
  // also turns down an empty argument. For "60x" the end pointer stops at the x and the value is
  // refused; a number too large for a long is clamped to the largest long and fails the upper
  // limit.
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!starts_with_digit(text) || *end != '\0' || value < 1 || value > most) return false;
  *field = static_cast<int>(value);
  return true;
}

bool set_fps(Options* o, const char* text, const char** why) {
  *why = "not a whole number from 1 to 240";
  return set_count(&o->fps, text, 240);
}

// Zero is refused, so a job count of 0, which main tests for, cannot come from the command line.
bool set_jobs(Options* o, const char* text, const char** why) {
  *why = "not a whole number from 1 to 256";
  return set_count(&o->jobs, text, 256);
}

// A row's index is also its bit in Given::seen. The lambdas use the comma operator to store the
// setting and then return true. --help and -h are separate rows, so giving both is refused as two
// modes, not as a repeat.
const OptionRow option_rows[] = {
    {"--windowed", nullptr, [](Options* o, const char*, const char**) { return o->fullscreen_answer = 0, true; }},
    {"--fullscreen", nullptr, [](Options* o, const char*, const char**) { return o->fullscreen_answer = 1, true; }},
    {"--no-sound", nullptr, [](Options* o, const char*, const char**) { return o->no_sound = true, true; }},
    {"--mode-switch", nullptr, [](Options* o, const char*, const char**) { return o->mode_switch = true, true; }},
    {"--module", "FILE", [](Options* o, const char* v, const char**) { return o->module_path = v, true; }},
    {"--capture", "OUT", [](Options* o, const char* v, const char**) { return set_mode(o, RunMode::capture, v); }},
    {"--fps", "N", set_fps},
    {"--from", "ORDER:ROW", [](Options* o, const char* v, const char** why) { return set_position(&o->from_position, v, why); }},
    {"--jobs", "N", set_jobs},
    {"--to", "ORDER:ROW", [](Options* o, const char* v, const char** why) { return set_position(&o->to_position, v, why); }},
    {"--timings", nullptr, [](Options* o, const char*, const char**) { return o->timings = true, true; }},
    {"--wav", "FILE", [](Options* o, const char* v, const char**) { return set_mode(o, RunMode::wav, v); }},
    {"--export-module", "FILE",
     [](Options* o, const char* v, const char**) { return set_mode(o, RunMode::export_module, v); }},
    {"--export-textures", "DIR",
     [](Options* o, const char* v, const char**) { return set_mode(o, RunMode::export_textures, v); }},
    {"--version", nullptr, [](Options* o, const char*, const char**) { return set_mode(o, RunMode::version, nullptr); }},
    {"--help", nullptr, [](Options* o, const char*, const char**) { return set_mode(o, RunMode::help, nullptr); }},
    {"-h", nullptr, [](Options* o, const char*, const char**) { return set_mode(o, RunMode::help, nullptr); }},
};
constexpr int kOptionCount = sizeof option_rows / sizeof option_rows[0];
// Shifting a 32-bit unsigned by 32 or more is undefined, so a longer table needs a wider type for
// the seen bits.
static_assert(kOptionCount <= 32, "seen options are kept in 32 bits");

// Applies the row to a scratch Options and looks whether the mode moved away from show, so a new
// mode row is recognised without a second list. This needs a fresh Options to start in show mode
// and apply functions that touch nothing but the Options they are given. Whether the probe value
// was usable is ignored.
bool is_mode_option(const OptionRow& row) {
  Options probe;
  const char* why = nullptr;
  return row.apply(&probe, "", &why), probe.mode != RunMode::show;
}

// The one line of a refused command line; the exit status 2.
__attribute__((format(printf, 2, 3))) int refuse(FILE* errors, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Text beyond the buffer is cut off, so a very long path shortens the message and does no more.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(errors, "invite: %s\n", line);
  return 2;
}

// Options alone cannot tell that an option was written out with its default: --fps 60 leaves the
// same value as no --fps at all, yet must still be refused outside a capture.
struct Given {
  unsigned seen = 0;  // bit i: option_rows[i] was given
  bool has(const char* name) const {
    for (int i = 0; i < kOptionCount; ++i)
      if ((seen >> i & 1) && std::strcmp(option_rows[i].name, name) == 0) return true;
    return false;
  }
};

// Options that only some modes take: the option and who takes it.
int misplaced_option(const Options& o, const Given& given, FILE* errors) {
  const bool capture = o.mode == RunMode::capture, show = o.mode == RunMode::show;
  const char* mode = mode_option(o.mode);
  if (given.has("--fps") && !capture) return refuse(errors, "--fps: only --capture takes it, not %s", mode);
  if (given.has("--from") && !capture) return refuse(errors, "--from: only --capture takes it, not %s", mode);
  if (given.has("--jobs") && !capture) return refuse(errors, "--jobs: only --capture takes it, not %s", mode);
  if (given.has("--to") && !capture && o.mode != RunMode::wav)
    return refuse(errors, "--to: only --capture and --wav take it, not %s", mode);
  if (given.has("--timings") && !capture && !show)
    return refuse(errors, "--timings: only the live show and --capture take it, not %s", mode);
  for (const char* live : {"--no-sound", "--mode-switch", "--windowed", "--fullscreen"})
    if (given.has(live) && !show) return refuse(errors, "%s: only the live show takes it, not %s", live, mode);
  if (o.module_path && (o.mode == RunMode::export_textures || o.mode == RunMode::version))
    return refuse(errors, "--module: not taken by %s", mode);
  return 0;
}

// Checks of the values against each other and the show, before anything
// runs; the status 2 after one line naming the problem, or 0.
int value_problem(const Options& o, FILE* errors) {
  // Returns the text by value; used inside a refuse call, the temporary lives until that call has
  // returned.
  auto at = [](SongPosition p) { return song_position_text(p); };
  const SongPositionText end = at(kShowEndPosition);
  if (o.mode == RunMode::capture && capture_output_kind(o.output) == CaptureOutputKind::unknown)
    return refuse(errors,
                  "--capture %s: unknown kind of output; give a directory (a name without an extension, "
                  "or an existing directory), a .mp4 or a .mkv file",
                  o.output);
  // An unset position is negative and passes these comparisons. Starting exactly at the end is
  // refused because nothing would follow, while --to may equal the end.
  if (o.from_position >= kShowEndPosition)
    return refuse(errors, "--from %s lies at or past the show's end at %s", at(o.from_position).text, end.text);
  // A module file's soundtrack plays to its own end, past the show's.
  const bool own_end = o.mode == RunMode::wav && o.module_path;
  if (o.to_position > kShowEndPosition && !own_end)
    return refuse(errors, "--to %s lies past the show's end at %s", at(o.to_position).text, end.text);
  const int from = o.from_position < 0 ? 0 : o.from_position;
  // The end position is itself not captured, so equal positions leave nothing: --from 4:0 --to 4:0
  // is refused.
  if (o.mode == RunMode::capture && o.to_position >= 0 && o.to_position <= from)
    return refuse(errors, "--to %s does not come after --from %s: nothing to capture", at(o.to_position).text,
                  at(from).text);
  // A capture with --to 0:0 was already caught by the check above.
  if (o.mode == RunMode::wav && o.to_position == 0)
    return refuse(errors, "--to %s: the soundtrack starts there: nothing to render", at(o.to_position).text);
  return 0;
}

}  // namespace

// The ranges printed for --fps and --jobs repeat the limits in set_fps and set_jobs and must
// change with them.
const char* usage_text() {
  return "usage: invite [options]\n"
         "  (no options)             the show: asks whether to run full screen, then plays\n"
         "  --windowed               answer the question with No (errors: stderr only)\n"
         "  --fullscreen             answer the question with Yes (errors: stderr only)\n"
         "  --no-sound               play without a sound device (nothing is heard)\n"
         "  --mode-switch            full screen switches the display to 640 x 480 even on\n"
         "                           a wide desktop (the panel may stretch the picture)\n"
         "  --timings                print the time of each start-up stage, up to the\n"
         "                           first frame, in one line on stderr (show, capture);\n"
         "                           with --jobs N (2 or more), where each process's\n"
         "                           time went\n"
         "  --module FILE            play the XM module FILE in place of the show's song\n"
         "  --capture OUT            render the show to OUT: a directory of PNG frames\n"
         "                           with soundtrack.wav, or a .mp4 or .mkv video file\n"
         "    --fps N                frames per second of the capture (1..240, default 60)\n"
         "    --from ORDER:ROW       first song position written (the show still runs from\n"
         "                           its start, without drawing the frames before it)\n"
         "    --to ORDER:ROW         song position at which the capture (or --wav) ends\n"
         "    --jobs N               processes rendering stretches of the capture at once\n"
         "                           (1..256; default: the processors, as memory allows)\n"
         "  --wav FILE               render the soundtrack to a 44.1 kHz 16-bit stereo WAV\n"
         "                           file (a --module file to its own end)\n"
         "  --export-module FILE     write the song as a standard XM file, sample sounds\n"
         "                           included\n"
         "  --export-textures DIR    write the generated textures as PNG files into DIR\n"
         "  --version                print the program's name and version\n"
         "  --help                   print this text\n";
}

// Returns -1 for null or malformed text. For "12:32" the first strtol stops at the colon with 12,
// the second reads 32 up to the end of the string, and the pair is packed into one position.
int parse_song_position(const char* text) {
  if (!text) return -1;
  char* end = nullptr;
  long order = std::strtol(text, &end, 10);
  // For ":5" strtol consumes nothing and leaves the end pointer on the colon, so only the digit
  // test rejects it. An empty row, as in "12:", is caught the same way below.
  if (!starts_with_digit(text) || *end != ':') return -1;
  const char* row_text = end + 1;
  long row = std::strtol(row_text, &end, 10);
  if (!starts_with_digit(row_text) || *end != '\0') return -1;
  if (order < 0 || order > 255 || row < 0 || row >= kSongPositionRows) return -1;
  return song_position_make(static_cast<int>(order), static_cast<int>(row));
}

int parse_options(int argc, const char* const* argv, Options* options, FILE* errors) {
  *options = Options{};
  Given given;
  const char* mode_name = nullptr;  // the option that chose the mode
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    int index = -1;
    for (int r = 0; r < kOptionCount; ++r)
      if (std::strcmp(arg, option_rows[r].name) == 0) index = r;
    if (index < 0) return refuse(errors, "unknown argument: %s (invite --help lists the options)", arg);
    const OptionRow& row = option_rows[index];
    // Tested before the mode clash, so two --wav options are reported as a repeat.
    if (given.seen >> index & 1) return refuse(errors, "%s given twice", arg);
    given.seen |= 1u << index;
    const char* value = nullptr;
    if (row.value) {
      if (i + 1 >= argc) return refuse(errors, "%s: missing its value %s", arg, row.value);
      // The next argument is taken as the value whatever it looks like, even if it starts with a
      // dash.
      value = argv[++i];
    }
    if (is_mode_option(row)) {
      if (mode_name) return refuse(errors, "%s and %s cannot be combined: one job at a time", mode_name, arg);
      mode_name = arg;
    }
    const char* why = "unusable value";
    // Rows without a value always return true, so value is not null when this message prints it.
    if (!row.apply(options, value, &why)) return refuse(errors, "%s %s: %s", arg, value, why);
  }
  if (given.has("--windowed") && given.has("--fullscreen"))
    return refuse(errors, "--windowed and --fullscreen cannot be combined: they answer the same question");
  // Help skips the remaining checks, so --help --fps 30 still prints the text; a repeat or an
  // unusable value has been refused by then.
  if (options->mode == RunMode::help) return 0;
  if (int status = misplaced_option(*options, given, errors)) return status;
  return value_problem(*options, errors);
}
