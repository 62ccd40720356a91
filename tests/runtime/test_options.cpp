/*
 * Checks how command lines become Options and how song positions are read from text. The
 * command-line tests go through parse(), which runs parse_options() on a made-up argument list and
 * hands back its status, the options and whatever it printed as errors. Status 0 goes with no
 * error text, status 2 with the usage.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/options.h"

namespace {

struct Parsed {
  int status;
  Options options;
  std::string errors;
};

// The program name goes in front, as in a real argv, so callers list just the options.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "invite");
  Parsed p{};
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = open_memstream(&buffer, &size);
  p.status = parse_options(static_cast<int>(args.size()), args.data(), &p.options, errors);
  // Close before reading: open_memstream brings buffer and size up to date only on a flush or
  // close. The buffer is then the caller's to free.
  std::fclose(errors);
  p.errors = buffer ? buffer : "";
  std::free(buffer);
  return p;
}

TEST(Options, AcceptedCommandLines) {
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    int fullscreen_answer;
  };
  // An answer of -1 means neither window option was given.
  const Case cases[] = {
      {{}, RunMode::show, -1},
      {{"--windowed"}, RunMode::show, 0},
      {{"--fullscreen"}, RunMode::show, 1},
      {{"--fullscreen", "--windowed"}, RunMode::show, 0},  // the last answer counts
      {{"--help"}, RunMode::help, -1},
      {{"-h"}, RunMode::help, -1},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.fullscreen_answer, c.fullscreen_answer);
    EXPECT_EQ(p.errors, "");
  }
}

TEST(Options, ModesTakeTheirValues) {
  Parsed p = parse({"--export-textures", "out/tex"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.options.mode, RunMode::export_textures);
  EXPECT_STREQ(p.options.export_dir, "out/tex");
}

TEST(Options, BadCommandLinesFailWithTheUsage) {
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},
      {"--windowed", "windowed"},
      {"-"},
      {""},
      {"--export-textures"},  // no value
      {"--export-textures", "a", "--export-textures", "b", "--bogus"},
  };
  for (const auto& args : cases) {
    Parsed p = parse(args);
    EXPECT_EQ(p.status, 2) << args[0];
    EXPECT_NE(p.errors.find(usage_text()), std::string::npos) << args[0];
  }
}

TEST(Options, SongPositions) {
  struct Case {
    const char* text;
    int position;
  };
  // A position is order * 64 + row, with orders 0 to 255 and rows 0 to 63: 30:0 gives 1920 and
  // 255:63 gives 16383. Anything else, signs and trailing characters included, gives -1.
  const Case cases[] = {{"0:0", 0},     {"0:16", 16},  {"30:0", 1920}, {"255:63", 16383}, {"1:64", -1},
                        {"256:0", -1},  {"-1:0", -1},  {"1:-1", -1},   {"1", -1},         {"1:", -1},
                        {":1", -1},     {"a:b", -1},   {"1:2x", -1},   {"", -1},          {"+1:2", -1}};
  for (const Case& c : cases) EXPECT_EQ(parse_song_position(c.text), c.position) << c.text;
  EXPECT_EQ(parse_song_position(nullptr), -1);
}

}  // namespace
