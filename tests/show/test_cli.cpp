// Whole command lines of the show's executable: exit statuses and what the
// user is told, including runs without a display or a sound device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
  // A directory whose SDL library is an empty file, first on the loader's path.
  const std::string broken_sdl = temp_path("broken-sdl");
  mkdir(broken_sdl.c_str(), 0755);
  std::fclose(std::fopen((broken_sdl + "/libSDL2-2.0.so.0").c_str(), "wb"));
  struct Case {
    const char* what;
    std::string environment, arguments;
    int status;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"help", "", "--help", 0, {}},
      {"unknown argument", "", "--nonsense", 2, {"invite: unknown argument: --nonsense (invite --help lists the options)\n"}},
      {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--windowed", 1,
       {"CreateWindow() failed.\n", "no display", "Press any key to exit...\n"}},
      // The question is not asked where no box can be shown, and the window
      // system's drivers add nothing: the fixed line, the cause, the prompt.
      {"no display, the question", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR", "", 1,
       {"CreateWindow() failed.\ninvite: no display found (DISPLAY is not set; SDL_VIDEODRIVER=offscreen draws "
        "without one)\nPress any key to exit...\n"}},
      {"no sound device", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=none-such", "--windowed", 1,
       {"Run with --no-sound", "Init routine 0 failed\n", "Press any key to exit...\n"}},
      {"a module file that is not there", "", "--module '" + missing + "' --wav /dev/null", 1, {missing}},
      {"no usable SDL library", "SDL_VIDEODRIVER=offscreen LD_LIBRARY_PATH='" + broken_sdl + "'", "--windowed", 1,
       {"CreateWindow() failed.\ninvite: the display and sound library could not be loaded: " + broken_sdl +
        "/libSDL2-2.0.so.0: "}},
      // What needs no window does not need the library either.
      {"the song without SDL", "LD_LIBRARY_PATH='" + broken_sdl + "'", "--export-module /dev/null", 0, {}},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.environment, c.arguments);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.output;
    for (const std::string& text : c.says) EXPECT_NE(o.output.find(text), std::string::npos) << c.what << ": " << o.output;
  }
  std::remove((broken_sdl + "/libSDL2-2.0.so.0").c_str());
  rmdir(broken_sdl.c_str());
  // Without a display, nothing but those three lines.
  Outcome bare = run(cases[3].environment, cases[3].arguments);
  EXPECT_EQ(bare.output, cases[3].says[0]);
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

// The soundtrack is written without a display, and without loading SDL, GL
// or the window system's libraries (the loader names every library it opens).
TEST(CommandLine, SoundtrackUpToAPosition) {
  const std::string wav = temp_path("sound") + ".wav";
  Outcome o = run("env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs", "--wav '" + wav + "' --to 0:16");
  ASSERT_EQ(o.status, 0) << o.output;
  ASSERT_NE(o.output.find("libc.so"), std::string::npos) << "the loader names no library:\n" << o.output;
  for (const char* library : {"libSDL2", "libX11", "libwayland", "libasound", "libpulse", "libGL.", "libOpenGL",
                              "libGLdispatch", "libGLU", "libGLX", "libEGL"})
    EXPECT_EQ(o.output.find(library), std::string::npos) << library << " loaded for --wav";
  struct stat st;
  ASSERT_EQ(stat(wav.c_str(), &st), 0);
  // Blocks of 884 frames up to the first whose record reaches row 16: rows
  // are 4722 frames, so that is block 85 (its end lies in row 16).
  EXPECT_EQ(st.st_size, 44 + 86 * 884 * 4);
}

}  // namespace

namespace {

std::string pty_run(double seconds, const std::string& keys, const std::string& command) {
  return run_shell("python3 '" + std::string(std::getenv("INVITE_SOURCE_DIR")) + "/tests/support/pty_run.py' " +
                   std::to_string(seconds) + " '" + keys + "' " + command + " </dev/null")
      .output;
}

int probe_frames(const std::string& video) {
  Outcome o = run_shell("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames "
                        "-of csv=p=0 '" + video + "' 2>&1");
  return o.status == 0 ? std::atoi(o.output.c_str()) : -1;
}

// Ctrl-C in the terminal reaches the show alone (the encoder runs in its own
// process group), which ends the encoder cleanly: the video holds every
// frame the one line names, and the stop does not wait for a pass over the
// file. SIGTERM (timeout) does the same.
TEST(CommandLine, AVideoCaptureStoppedByCtrlCOrSigtermIsKeptWhole) {
  for (const char* kind : {"mp4", "mkv"}) {
    for (const bool ctrl_c : {true, false}) {
      const std::string video = temp_path("stopped") + "." + kind;
      std::remove(video.c_str());
      std::string said;
      if (ctrl_c) {
        said = pty_run(4, "^C", "'" INVITE_BINARY "' --capture '" + video + "'");
        EXPECT_NE(said.find("\nstatus 1 stop "), std::string::npos) << said;
        const double stop = std::atof(said.c_str() + said.rfind(" stop ") + 6);
        EXPECT_LT(stop, 2.0) << said;
      } else {
        Outcome o = run_shell("timeout --preserve-status 4 '" INVITE_BINARY "' --capture '" + video + "' 2>&1");
        EXPECT_EQ(o.status, 1) << o.output;
        said = o.output;
      }
      const size_t at = said.find("stopped by a quit request; the ");
      ASSERT_NE(at, std::string::npos) << kind << ": " << said;
      const int frames = std::atoi(said.c_str() + at + 31);
      EXPECT_GT(frames, 0) << said;
      EXPECT_NE(said.find("are in " + video), std::string::npos) << said;
      EXPECT_EQ(probe_frames(video), frames) << kind << (ctrl_c ? " Ctrl-C" : " SIGTERM");
      std::remove(video.c_str());
    }
  }
}

// --wav writes its header first, so a pipe gets a whole WAV file; stopped
// by SIGTERM it leaves nothing that claims to be a WAV file.
TEST(CommandLine, SoundtrackToAPipeAndStoppedBySigterm) {
  const std::string piped = temp_path("piped") + ".wav";
  Outcome o = run_shell("'" INVITE_BINARY "' --wav /dev/stdout --to 1:0 2>&1 | cat > '" + piped + "'");
  EXPECT_EQ(o.status, 0) << o.output;
  Outcome probe = run_shell("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '" +
                            piped + "' 2>&1");
  EXPECT_EQ(probe.output, "pcm_s16le,44100,2\n");
  std::remove(piped.c_str());

  const std::string stopped = temp_path("stopped") + ".wav";
  // The whole soundtrack renders in well under a second: the signal goes as
  // soon as the file exists.
  o = run_shell("'" INVITE_BINARY "' --wav '" + stopped + "' 2>&1 & until [ -e '" + stopped +
                "' ]; do sleep 0.001; done; kill $!; wait $!");
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_EQ(o.output, "invite: " + stopped + ": stopped by a quit request; nothing was kept\n");
  struct stat st;
  EXPECT_NE(stat(stopped.c_str(), &st), 0) << "a cut-off WAV is removed";
}

// Started in the background of a terminal (job control on), the show ends
// instead of stopping for the terminal at its final prompt, where setting up
// the terminal for the key stopped it (here after a start without a
// display, the quickest way to the prompt).
TEST(CommandLine, InTheBackgroundTheFinalPromptNeitherWaitsNorStops) {
  const std::string said = pty_run(30, "", "sh -mc \"stty -tostop; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                                           "timeout 20 '" INVITE_BINARY "' --windowed & wait \\$!; echo ended \\$?\"");
  EXPECT_NE(said.find("ended 1\n"), std::string::npos) << said;
}

// --timings on a capture of its first row: one line with every stage of the
// start-up from the program's entry, each init routine by name, the wait for
// the start-up worker, and the sum up to the first frame.
TEST(CommandLine, TimingsNameEveryStartUpStage) {
  const std::string out = temp_path("timings") + ".mkv";
  Outcome o = run("SDL_AUDIODRIVER=dummy", "--capture '" + out + "' --to 0:1 --timings");
  std::remove(out.c_str());
  ASSERT_EQ(o.status, 0) << o.output;
  const size_t line = o.output.find("invite: start-up: ");
  ASSERT_NE(line, std::string::npos) << o.output;
  const std::string text = o.output.substr(line, o.output.find('\n', line) - line);
  for (const char* stage : {"options ", "set-up ", "window and context ", "waiting for the worker ", "font ", "music ", "textures ", "patterns ",
                            "sponge room ", "town ", "aeroplane ", "surface ", "figure grid ", "loading bar ",
                            "loading bar swaps ", "music start ", "first frame ", "to the first frame "})
    EXPECT_NE(text.find(stage), std::string::npos) << stage << " in " << text;
  EXPECT_EQ(o.output.find("invite: start-up: ", line + 1), std::string::npos) << "one line only";
}

}  // namespace

namespace {

// The window carries the show's icon (_NET_WM_ICON), which the desktop's
// task list shows: the same 64 x 64 picture the package installs.
TEST(CommandLine, TheWindowHasTheShowsIcon) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs an X display (xvfb-run)";
  const std::string script =
      "SDL_AUDIODRIVER=dummy timeout 60 '" INVITE_BINARY "' --windowed --no-sound >/dev/null 2>&1 </dev/null &\n"
      "for i in $(seq 1 50); do sleep 1\n"
      "  for id in $(xwininfo -root -tree | grep '\"" + std::string("invite") +
      "' | awk '{print $1}'); do\n"
      "    if xprop -id $id _NET_WM_ICON | grep -q 'Icon (64 x 64)'; then echo found; kill $!; exit 0; fi\n"
      "  done\ndone\nkill $!; exit 1\n";
  Outcome o = run_shell(script);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(o.output, "found\n");
}

}  // namespace
