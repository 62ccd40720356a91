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

bool set_mode(Options* o, RunMode mode) {
  if (o->mode != RunMode::show && o->mode != mode) return false;
  o->mode = mode;
  return true;
}

const OptionRow option_rows[] = {
    {"--windowed", nullptr, [](Options* o, const char*) { return o->fullscreen_answer = 0, true; }},
    {"--fullscreen", nullptr, [](Options* o, const char*) { return o->fullscreen_answer = 1, true; }},
    {"--export-textures", "DIR",
     [](Options* o, const char* v) { return o->export_dir = v, set_mode(o, RunMode::export_textures); }},
    {"--help", nullptr, [](Options* o, const char*) { return o->mode = RunMode::help, true; }},
    {"-h", nullptr, [](Options* o, const char*) { return o->mode = RunMode::help, true; }},
};

int fail(FILE* errors, const char* what, const char* argument) {
  std::fprintf(errors, "invite: %s: %s\n%s", what, argument, usage_text());
  return 2;
}

}  // namespace

const char* usage_text() {
  return "usage: invite [options]\n"
         "  (no options)            the show: asks whether to run full screen, then plays\n"
         "  --windowed              answer the question with No (errors go to stderr only)\n"
         "  --fullscreen            answer the question with Yes (errors go to stderr only)\n"
         "  --export-textures DIR   write the generated textures as PNG files into DIR\n"
         "  --help                  print this text\n";
}

int parse_song_position(const char* text) {
  if (!text) return -1;
  char* end = nullptr;
  long order = std::strtol(text, &end, 10);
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
      value = argv[++i];
    }
    if (!row->apply(options, value)) return fail(errors, value ? "unusable value" : "cannot combine", value ? value : arg);
  }
  return 0;
}
