#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/song_position.h"
#include "show/options.h"

namespace {

struct Parsed {
  int status;
  Options options;
  std::string errors;
};

Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "invite");
  Parsed p{};
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = open_memstream(&buffer, &size);
  p.status = parse_options(static_cast<int>(args.size()), args.data(), &p.options, errors);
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
  const Case cases[] = {
      {{}, RunMode::show, -1},
      {{"--windowed"}, RunMode::show, 0},
      {{"--fullscreen"}, RunMode::show, 1},
      {{"--fullscreen", "--windowed"}, RunMode::show, 0},  // the last answer counts
      {{"--help"}, RunMode::help, -1},
      {{"-h"}, RunMode::help, -1},
      {{"--version"}, RunMode::version, -1},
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
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    const char* output;
  };
  const Case cases[] = {
      {{"--export-textures", "out/tex"}, RunMode::export_textures, "out/tex"},
      {{"--wav", "a.wav"}, RunMode::wav, "a.wav"},
      {{"--wav", "a.wav", "--to", "3:0"}, RunMode::wav, "a.wav"},
      {{"--export-module", "song.xm"}, RunMode::export_module, "song.xm"},
      {{"--capture", "frames"}, RunMode::capture, "frames"},
      {{"--module", "x.xm", "--wav", "b.wav"}, RunMode::wav, "b.wav"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 0) << c.args[0] << p.errors;
    EXPECT_EQ(p.options.mode, c.mode) << c.args[0];
    EXPECT_STREQ(p.options.output, c.output);
  }
}

TEST(Options, CaptureStretchAndRate) {
  Parsed p = parse({"--capture", "out.mkv", "--fps", "30", "--from", "1:16", "--to", "2:0", "--timings"});
  ASSERT_EQ(p.status, 0) << p.errors;
  EXPECT_TRUE(p.options.timings);
  EXPECT_EQ(p.options.fps, 30);
  EXPECT_EQ(p.options.from_position, song_position_make(1, 16));
  EXPECT_EQ(p.options.to_position, song_position_make(2, 0));
  Parsed live = parse({"--no-sound", "--windowed", "--module", "m.xm", "--mode-switch", "--timings"});
  ASSERT_EQ(live.status, 0) << live.errors;
  EXPECT_TRUE(live.options.timings);
  EXPECT_TRUE(live.options.no_sound);
  EXPECT_TRUE(live.options.mode_switch);
  EXPECT_STREQ(live.options.module_path, "m.xm");
  EXPECT_EQ(live.options.mode, RunMode::show);
}

TEST(Options, BadCommandLinesFailWithTheUsage) {
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},
      {"--windowed", "windowed"},
      {"-"},
      {""},
      {"--export-textures"},  // no value
      {"--export-textures", "a", "--export-textures", "b", "--bogus"},
      {"--wav", "a.wav", "--capture", "b"},  // two modes
      {"--capture", "b", "--fps", "0"},
      {"--capture", "b", "--fps", "241"},
      {"--capture", "b", "--fps", "30x"},
      {"--capture", "b", "--from", "1:256"},
      {"--fps", "30"},                     // only a capture takes a rate
      {"--from", "1:0"},
      {"--to", "1:0"},
      {"--wav", "a.wav", "--from", "1:0"},
      {"--wav", "a.wav", "--no-sound"},
      {"--capture", "b", "--windowed"},
      {"--version", "--wav", "a.wav"},
      {"--version", "--module", "m.xm"},
      {"--capture", "b", "--mode-switch"},  // captures never go full screen
      {"--wav", "a.wav", "--timings"},      // start-up stages only where there is a start-up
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
  // Rows run to 255: a module's patterns may hold 256 rows.
  const Case cases[] = {{"0:0", 0},
                        {"0:16", song_position_make(0, 16)},
                        {"30:0", song_position_make(30, 0)},
                        {"255:63", song_position_make(255, 63)},
                        {"1:64", song_position_make(1, 64)},
                        {"255:255", song_position_make(255, 255)},
                        {"1:256", -1},
                        {"256:0", -1},
                        {"-1:0", -1},
                        {"1:-1", -1},
                        {"1", -1},
                        {"1:", -1},
                        {":1", -1},
                        {"a:b", -1},
                        {"1:2x", -1},
                        {"", -1},
                        {"+1:2", -1}};
  for (const Case& c : cases) EXPECT_EQ(parse_song_position(c.text), c.position) << c.text;
  EXPECT_EQ(parse_song_position(nullptr), -1);
}

}  // namespace
