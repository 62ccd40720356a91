// Whole command lines of the show's executable: exit statuses and what the
// user is told, including runs without a display or a sound device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/shell.h"

namespace {

using Outcome = ShellOutcome;

// Runs the executable under `environment` (shell assignments) with
// `arguments`, collecting its stderr; stdin is not a terminal, so the final
// key wait is skipped.
Outcome run(const std::string& environment, const std::string& arguments) {
  return run_shell(environment + " '" + INVITE_BINARY + "' " + arguments + " 2>&1 >/dev/null </dev/null");
}

std::string temp_path(const char* name) { return "/tmp/invite-cli-" + std::string(name) + "-" + std::to_string(getpid()); }

TEST(CommandLine, EndingsAndMessages) {
  const std::string missing = temp_path("missing") + ".xm";
  struct Case {
    const char* what;
    std::string environment, arguments;
    int status;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"help", "", "--help", 0, {}},
      {"unknown argument", "", "--nonsense", 2, {"unknown argument: --nonsense", "usage: invite"}},
      {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--windowed", 1,
       {"CreateWindow() failed.\n", "no display", "Press any key to exit...\n"}},
      {"no sound device", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=none-such", "--windowed", 1,
       {"Run with --no-sound", "Init routine 0 failed\n", "Press any key to exit...\n"}},
      {"a module file that is not there", "", "--module '" + missing + "' --wav /dev/null", 1, {missing}},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.environment, c.arguments);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.output;
    for (const std::string& text : c.says) EXPECT_NE(o.output.find(text), std::string::npos) << c.what << ": " << o.output;
  }
}

TEST(CommandLine, ExportTexturesWritesEveryPicture) {
  const std::string dir = temp_path("textures");
  Outcome o = run("", "--export-textures '" + dir + "'");
  ASSERT_EQ(o.status, 0) << o.output;
  const char* names[] = {"texture0",   "texture1",   "texture2",   "texture3",    "texture4",    "texture5",
                         "texture6",   "texture7",   "wave_grey",  "wave_colour", "line_grey0",  "line_grey1",
                         "line_grey2", "line_grey3", "line_colour0", "line_colour1", "line_colour2", "line_colour3"};
  for (const char* name : names) {
    struct stat st;
    EXPECT_EQ(stat((dir + "/" + name + ".png").c_str(), &st), 0) << name;
  }
}

TEST(CommandLine, SoundtrackUpToAPosition) {
  const std::string wav = temp_path("sound") + ".wav";
  Outcome o = run("", "--wav '" + wav + "' --to 0:16");
  ASSERT_EQ(o.status, 0) << o.output;
  struct stat st;
  ASSERT_EQ(stat(wav.c_str(), &st), 0);
  // Blocks of 884 frames up to the first whose record reaches row 16: rows
  // are 4722 frames, so that is block 85 (its end lies in row 16).
  EXPECT_EQ(st.st_size, 44 + 86 * 884 * 4);
}

}  // namespace

namespace {

// --timings on a capture of its first row: one line with every stage of the
// start-up, each init routine by name, and the sum up to the first frame.
TEST(CommandLine, TimingsNameEveryStartUpStage) {
  const std::string out = temp_path("timings") + ".mkv";
  Outcome o = run("SDL_AUDIODRIVER=dummy", "--capture '" + out + "' --to 0:1 --timings");
  std::remove(out.c_str());
  ASSERT_EQ(o.status, 0) << o.output;
  const size_t line = o.output.find("invite: start-up: ");
  ASSERT_NE(line, std::string::npos) << o.output;
  const std::string text = o.output.substr(line, o.output.find('\n', line) - line);
  for (const char* stage : {"set-up ", "window and context ", "font ", "music ", "textures ", "patterns ",
                            "sponge room ", "town ", "aeroplane ", "surface ", "figure grid ", "loading bar ",
                            "loading bar swaps ", "music start ", "first frame ", "to the first frame "})
    EXPECT_NE(text.find(stage), std::string::npos) << stage << " in " << text;
  EXPECT_EQ(o.output.find("invite: start-up: ", line + 1), std::string::npos) << "one line only";
}

}  // namespace
