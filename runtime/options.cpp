#include "runtime/options.h"

#include <cstring>

namespace {

// One row per flag without a value.
struct Flag {
  const char* name;
  void (*apply)(Options*);
};

const Flag flags[] = {
    {"--windowed", [](Options* o) { o->fullscreen_answer = 0; }},
    {"--fullscreen", [](Options* o) { o->fullscreen_answer = 1; }},
    {"--help", [](Options* o) { o->mode = RunMode::help; }},
    {"-h", [](Options* o) { o->mode = RunMode::help; }},
};

int fail(FILE* errors, const char* what, const char* argument) {
  std::fprintf(errors, "invite: %s: %s\n%s", what, argument, usage_text());
  return 2;
}

}  // namespace

const char* usage_text() {
  return "usage: invite [options]\n"
         "  (no options)      the show: asks whether to run full screen, then plays\n"
         "  --windowed        answer the question with No (also: errors go to stderr only)\n"
         "  --fullscreen      answer the question with Yes (also: errors go to stderr only)\n"
         "  --help            print this text\n";
}

int parse_options(int argc, const char* const* argv, Options* options, FILE* errors) {
  *options = Options{};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const Flag* flag = nullptr;
    for (const Flag& f : flags)
      if (std::strcmp(arg, f.name) == 0) flag = &f;
    if (!flag) return fail(errors, "unknown argument", arg);
    flag->apply(options);
  }
  return 0;
}
