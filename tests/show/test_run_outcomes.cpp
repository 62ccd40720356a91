// How runs end and what they leave: the module's end, quit requests at any
// tempo, exit statuses, and the one line a failed job prints with no
// half-written output left behind. Whole command lines run the show's
// executable on small generated modules; a full disk is a tiny tmpfs in a
// private mount namespace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "music/music.h"
#include "music/player.h"
#include "music/wav_render.h"
#include "music/xm_fixture.h"
#include "runtime/arena.h"
#include "runtime/capture_writer.h"
#include "runtime/song_position.h"
#include "support/capture_files.h"
#include "support/shell.h"

namespace {

using Outcome = ShellOutcome;

// Runs `command` through the shell with stderr captured; stdout and stdin
// are not terminals, so no progress line and no final key wait.
Outcome shell(const std::string& command) { return run_shell(command + " 2>&1 >/dev/null </dev/null"); }

// The show's executable with `arguments`, ended with SIGKILL after
// `seconds` (status 137), so that a run that never ends fails instead of
// hanging the suite.
std::string invite(const std::string& arguments, int seconds = 120) {
  return "timeout -s KILL " + std::to_string(seconds) + " '" + INVITE_BINARY + "' " + arguments;
}

// The same, sent SIGTERM after 3 s and SIGKILL 20 s later if it does not
// end; its own exit status.
std::string invite_terminated(const std::string& arguments) {
  return "timeout --preserve-status -k 20 3 '" + std::string(INVITE_BINARY) + "' " + arguments;
}

// The same, sent SIGTERM once the capture in `dir` has written its first
// frame (however long a loaded machine takes to get there), SIGKILL 20 s
// after two minutes at the latest; its own exit status.
std::string invite_terminated_after_first_frame(const std::string& arguments, const std::string& dir) {
  return "(timeout --preserve-status -k 20 120 '" + std::string(INVITE_BINARY) + "' " + arguments +
         " & p=$!; i=0; while [ ! -e '" + dir + "/frame_000001.png' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); "
         "done; kill -TERM $p; wait $p)";
}

std::string scratch(const char* name) {
  std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/invite-outcome-" + name +
                     "-" + std::to_string(getpid());
  run_shell("rm -rf '" + path + "'");
  return path;
}

long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

int count_frames(const std::string& dir) {
  int k = 0;
  char name[32];
  for (;; ++k) {
    std::snprintf(name, sizeof name, "/frame_%06d.png", k);
    if (!exists(dir + name)) return k;
  }
}

int line_count(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A silent module of `orders` orders of one 64-row pattern.
XmModule plain_module(int orders, int speed, int bpm) {
  XmModule m;
  m.speed = speed;
  m.bpm = bpm;
  m.orders.assign(static_cast<size_t>(orders), 0);
  return m;
}

// The module's bytes with a header BPM written as stored, past what the
// writer (and a tracker) would set: the 16-bit value at offset 78.
std::vector<uint8_t> with_header_bpm(std::vector<uint8_t> bytes, int bpm) {
  bytes[78] = static_cast<uint8_t>(bpm);
  bytes[79] = static_cast<uint8_t>(bpm >> 8);
  return bytes;
}

struct Modules {
  // 2 orders at speed 1, BPM 125: 128 rows of 882 frames, 2.56 s; it
  // passes its last order at frame 112896, in block 127 of 884 frames.
  std::string short_one = scratch("short") + ".xm";
  // Ticks of 36 frames, shorter than a millisecond, for 30 orders at speed
  // 31 (about 50 s; minutes where the tempo is held to 255).
  std::string fast = scratch("fast") + ".xm";
  // 2 orders of one 128-row pattern at speed 1, BPM 125: order 1 row 0
  // comes after 128 rows of 882 frames, 2.56 s, in block 127 of 884 frames.
  std::string long_rows = scratch("long-rows") + ".xm";
  Modules() {
    write_file(short_one, xm_build(plain_module(2, 1, 125)));
    write_file(fast, with_header_bpm(xm_build(plain_module(30, 31, 255)), 3000));
    XmModule m = plain_module(2, 1, 125);
    m.patterns[0].rows = 128;
    write_file(long_rows, xm_build(m));
  }
};

const Modules& modules() {
  static Modules m;
  return m;
}

// Every render stops where the module ends when that comes before the show's
// end (or --to) and says so; it used to play on from the restart position
// for ever, as the scene script waited for a position that never came.
TEST(RunOutcomes, EveryRenderStopsAtTheModulesEnd) {
  const std::string module = "--module '" + modules().short_one + "'";
  const std::string live_env = "SDL_VIDEODRIVER=offscreen ";
  const std::string dir = scratch("ended"), dir_to = scratch("ended-to"), dir_late = scratch("ended-late");
  const std::string wav = scratch("ended") + ".wav";
  struct Case {
    const char* what;
    std::string command;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"live", live_env + invite(module + " --windowed --no-sound"), 0, "the module ended at 1:"},
      {"capture", invite(module + " --capture '" + dir + "' --fps 10"), 0, "; the module ended at 1:"},
      {"capture with --to", invite(module + " --capture '" + dir_to + "' --fps 10 --to 20:0"), 0, "before 20:00"},
      {"capture from past the end", invite(module + " --capture '" + dir_late + "' --from 5:0"), 1,
       "before the stretch asked for"},
      // A module file's soundtrack plays to its own end, which is not early.
      {"wav", invite(module + " --wav '" + wav + "'"), 0, ""},
      {"wav with --to", invite(module + " --wav /dev/null --to 20:0"), 0, "the module ended at 1:63, before 20:00"},
  };
  for (const Case& c : cases) {
    Outcome o = shell(c.command);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << c.what << ": " << o.output;
  }
  // 2.56 s at 10 frames a second, each with its 4410 frames of sound.
  const int frames = count_frames(dir);
  EXPECT_GE(frames, 24);
  EXPECT_LE(frames, 26);
  EXPECT_EQ(file_size(dir + "/soundtrack.wav"), 44 + frames * 4410L * 4);
  EXPECT_FALSE(exists(dir_late)) << "a capture of no frame leaves nothing";
  // The blocks up to the one in which the module ends: 128 of 884 frames.
  EXPECT_EQ(file_size(wav), 44 + 128L * 884 * 4);
}

// Rows past 63 are positions of their own: with 128-row patterns, --to 1:0
// ends a capture and a soundtrack alike at order 1 row 0 (the capture used
// to stop at row 64 of order 0, half way).
TEST(RunOutcomes, CaptureAndWavEndAtTheSameRowOfLongPatterns) {
  const std::string module = "--module '" + modules().long_rows + "'";
  const std::string dir = scratch("long-rows"), wav = scratch("long-rows") + ".wav";
  Outcome capture = shell(invite(module + " --capture '" + dir + "' --fps 10 --to 1:0"));
  ASSERT_EQ(capture.status, 0) << capture.output;
  EXPECT_NE(capture.output.find(" to 0:12"), std::string::npos) << "the last frame at a row past 99: " << capture.output;
  Outcome render = shell(invite(module + " --wav '" + wav + "' --to 1:0"));
  ASSERT_EQ(render.status, 0) << render.output;
  // 2.56 s at 10 frames a second; the soundtrack to the block that reaches 1:0.
  const int frames = count_frames(dir);
  EXPECT_GE(frames, 25);
  EXPECT_LE(frames, 26);
  EXPECT_EQ(file_size(dir + "/soundtrack.wav"), 44 + frames * 4410L * 4);
  EXPECT_EQ(file_size(wav), 44 + 128L * 884 * 4);
  run_shell("rm -rf '" + dir + "' '" + wav + "'");
}

// A tick shorter than a millisecond added nothing to the song time, so the
// music never looked started: the run spun without hearing SIGTERM.
TEST(RunOutcomes, AnyTempoStartsAndHearsQuitRequests) {
  const std::string module = "--module '" + modules().fast + "'";
  const std::string dir = scratch("fast-capture"), long_dir = scratch("quit-capture");
  struct Case {
    const char* what;
    std::string command;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"capture", invite(module + " --capture '" + dir + "' --to 0:8", 60), 0, "capture: "},
      // SIGTERM after 3 s (the capture's once it has frames to keep); SIGKILL
      // 20 s later if it is not heard.
      {"live, SIGTERM", "SDL_VIDEODRIVER=offscreen " + invite_terminated(module + " --windowed --no-sound"), 0, ""},
      {"capture, SIGTERM", invite_terminated_after_first_frame("--capture '" + long_dir + "'", long_dir), 1,
       "stopped by a quit request; the "},
  };
  for (const Case& c : cases) {
    Outcome o = shell(c.command);
    EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << c.what << ": " << o.output;
  }
  EXPECT_GT(count_frames(dir), 0);
  EXPECT_GT(count_frames(long_dir), 0) << "the frames of a capture cut short are kept";
}

TEST(RunOutcomes, TheMusicPlaysAtTicksShorterThanAMillisecond) {
  ASSERT_EQ(arena_init(kArenaSize), 1);
  music_use_virtual_output(nullptr);
  std::vector<uint8_t> image = xm_image(xm_build(plain_module(2, 1, 125)));
  ASSERT_EQ(music_init_from_image(image.data(), nullptr), 1);
  music_song()->default_bpm = 3000;  // past what the loader lets a module set
  ASSERT_EQ(music_start(), 1);
  EXPECT_NE(music_is_playing(), 0);
  EXPECT_EQ(music_has_ended(), 0);
  music_shutdown();
  arena_release();
}

// `unshare` gives a private mount namespace in which a tiny tmpfs stands for
// a full disk; what is left on it goes to `listing` before the namespace
// goes, or what `after` writes there.
std::string on_full_disk(const std::string& mount, const std::string& command, const std::string& listing,
                         const std::string& after = "") {
  const std::string script = listing + ".sh";
  std::ofstream(script) << "mount -t tmpfs -o size=1m tmpfs '" << mount << "' || exit 99\n"
                        << command << "\ns=$?\n"
                        << (after.empty() ? "ls -A '" + mount + "' > '" + listing + "'"
                                          : after)
                        << "\nexit $s\n";
  return "unshare -rm sh '" + script + "'";
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed job says why in one line and removes what it half wrote, or
// keeps what is whole (frames from 0) and names it in that line.
TEST(RunOutcomes, AFailedJobNamesItsCauseOnceAndLeavesNothingHalfWritten) {
  if (shell("unshare -rm true").status != 0) GTEST_SKIP() << "no private mount namespace here";
  const std::string mount = scratch("disk");
  ASSERT_EQ(mkdir(mount.c_str(), 0777), 0);
  const std::string listing = scratch("listing");
  // An encoder that takes two frames, complains and gives up.
  const std::string bin = scratch("fake-encoder");
  ASSERT_EQ(mkdir(bin.c_str(), 0777), 0);
  std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\nhead -c 2457600 > /dev/null\necho 'encoder gave up' >&2\nexit 3\n";
  ASSERT_EQ(chmod((bin + "/ffmpeg").c_str(), 0755), 0);
  const std::string m = mount + "/";
  struct Case {
    const char* what;
    std::string command;
    std::string says;
    std::vector<std::string> left;  // what ls -A lists afterwards
  };
  const Case cases[] = {
      {"wav", invite("--wav '" + m + "a.wav'"), "a.wav: No space left on device", {}},
      // The song's module is 0.9 MB: the disk is filled first, and emptied
      // again before it is listed.
      {"module", "head -c 600000 /dev/zero > '" + m + "fill' && " + invite("--export-module '" + m + "s.xm'") +
                     "; s=$?; rm -f '" + m + "fill'; (exit $s)",
       "s.xm: No space left on device; nothing was kept", {}},
      {"textures", invite("--export-textures '" + m + "out'"),
       "cannot write the textures into " + m + "out: No space left on device", {"out"}},
      {"video", invite("--capture '" + m + "v.mkv' --to 2:0"), "No space left on device; nothing was kept", {}},
      {"failing encoder", "PATH='" + bin + ":/usr/bin:/bin' " + invite("--capture '" + m + "v.mp4' --to 1:0"),
       "failed with status 3: encoder gave up; nothing was kept", {}},
  };
  for (const Case& c : cases) {
    Outcome o = shell(on_full_disk(mount, c.command, listing));
    EXPECT_EQ(o.status, 1) << c.what << "\n" << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << c.what << ": " << o.output;
    EXPECT_EQ(line_count(o.output), 1) << c.what << ": " << o.output;
    std::string left = read_text(listing);
    for (const std::string& name : c.left) EXPECT_NE(left.find(name), std::string::npos) << c.what << ": " << left;
    if (c.left.empty()) {
      EXPECT_EQ(left, "") << c.what;
    }
  }

  // Frames: the whole ones from frame 0 are kept, named and counted right.
  // One process fills the disk from frame 0 on. Several share it: the
  // frames kept run from frame 0 to the first one missing, so when the
  // later stretches' processes fill the disk before the first has written a
  // frame, nothing is kept, and the line says so.
  const std::string count_files =
      "if [ -d '" + m + "out' ]; then ls '" + m + "out' | grep -c frame_; else echo none; fi > '" + listing + "'";
  for (const char* jobs : {" --jobs 1", ""}) {
    Outcome o = shell(on_full_disk(mount, invite("--capture '" + m + "out' --to 2:0" + std::string(jobs)), listing,
                                   count_files));
    EXPECT_EQ(o.status, 1) << jobs << "\n" << o.output;
    EXPECT_EQ(line_count(o.output), 1) << jobs << "\n" << o.output;
    const size_t at = o.output.find("No space left on device; frames 0 to ");
    if (at == std::string::npos && *jobs == '\0' &&
        o.output.find("No space left on device; nothing was kept") != std::string::npos) {
      EXPECT_EQ(read_text(listing), "none\n") << o.output;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << jobs << "\n" << o.output;
    const int last = std::atoi(o.output.c_str() + at + 37);
    EXPECT_EQ(std::atoi(read_text(listing).c_str()), last + 1) << jobs << "\n" << o.output;
  }
}

TEST(RunOutcomes, AWindowThatCannotBeMadeIsTheCaptureFailure) {
  const std::string dir = scratch("no-window");
  Outcome o = shell("SDL_VIDEODRIVER=nosuch " + invite("--capture '" + dir + "' --to 0:8"));
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("CreateWindow() failed.\n"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("no frame"), std::string::npos) << o.output;
  EXPECT_FALSE(exists(dir)) << "no empty soundtrack is left behind";
}

// The capture writer counts the soundtrack in 64 bits and refuses, before
// writing, what the WAV sizes cannot count (it used to wrap past 4 GiB).
TEST(RunOutcomes, ASoundtrackPastTheWavLimitIsRefusedBeforeItIsWritten) {
  const std::string dir = scratch("wav-limit");
  char error[256];
  CaptureWriter* w = capture_writer_open(dir.c_str(), 30, error, sizeof error);
  ASSERT_NE(w, nullptr) << error;
  const int16_t frame[2] = {1, -1};
  EXPECT_TRUE(capture_writer_audio(w, frame, 1));
  // 2^30 frames are 4 GiB of samples: refused before a byte of them is read.
  EXPECT_FALSE(capture_writer_audio(w, frame, 1 << 30));
  EXPECT_FALSE(capture_writer_close(w, error, sizeof error));
  EXPECT_NE(std::string(error).find("4 GiB"), std::string::npos) << error;
  EXPECT_FALSE(exists(dir + "/soundtrack.wav")) << "no frame was written";
}

// The longest song the format allows at its slowest (256 orders of 256 rows,
// speed 31, BPM 32) is about 28 GB of sound: refused at once, before the file
// is opened, where it used to be rendered to the size limit and kept.
TEST(RunOutcomes, AWavPastTheFormatsLimitIsRefusedBeforeItIsOpened) {
  XmModule m = plain_module(256, 31, 32);
  m.patterns[0].rows = 256;
  std::vector<uint8_t> bytes = xm_build(m);
  ASSERT_TRUE(xm_open_virtual_output());
  Song* song = xm_load(bytes);
  ASSERT_NE(song, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(wav_render(song, "/dev/null", -1), 1);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "invite: /dev/null: the soundtrack would pass the 4 GiB size limit of the WAV format\n");
  song_free(song);
  player_close_output();
}

}  // namespace

namespace {

// Nested pattern loops: channel c repeats rows 0 .. c + 1 sixteen times, and
// each repeat of the outer loops starts the inner ones again, so that the
// first pattern plays 16^4 times as long as it is written (at speed 31 and
// BPM 32, years), never passing a row it has not repeated.
XmModule runaway_loops() {
  XmModule m = plain_module(2, 31, 32);
  for (int c = 0; c < m.channels; ++c) {
    xm_set(m.patterns[0], m.channels, 0, c, {0, 0, 0, 0xE, 0x60});
    xm_set(m.patterns[0], m.channels, c + 1, c, {0, 0, 0, 0xE, 0x6F});
  }
  return m;
}

// The dry run counts what a stretch plays: the whole song, its second half
// alone, its first half alone, and for a song that never gets there, no
// further than just past the limit.
TEST(RunOutcomes, TheSongsDryRunCountsTheStretchItPlays) {
  ASSERT_TRUE(xm_open_virtual_output());
  const int block = player_block_length();
  // 2 orders at speed 1, BPM 125: 128 rows of 882 frames.
  Song* song = xm_load(xm_build(plain_module(2, 1, 125)));
  ASSERT_NE(song, nullptr);
  struct Case {
    const char* what;
    int from, end;
    double frames;
  };
  for (const Case& c : {Case{"whole", 0, -1, 128 * 882.0}, Case{"second half", song_position_make(1, 0), -1, 64 * 882.0},
                        Case{"first half", 0, song_position_make(1, 0), 64 * 882.0}}) {
    const double counted = static_cast<double>(song_stretch_frames(song, c.from, c.end, uint64_t{1} << 40));
    EXPECT_NEAR(counted, c.frames, block) << c.what;
  }
  song_free(song);
  Song* runaway = xm_load(xm_build(runaway_loops()));
  ASSERT_NE(runaway, nullptr);
  const uint64_t limit = uint64_t{44100} * 3600 * 4;  // four hours
  const uint64_t counted = song_stretch_frames(runaway, 0, song_position_make(1, 0), limit);
  EXPECT_GT(counted, limit);
  EXPECT_LE(counted, limit + static_cast<uint64_t>(block));
  song_free(runaway);
  player_close_output();
}

// A capture whose stretch the song's loops hold for ever is refused at once
// in one line that names the bound, with nothing made; it used to write
// frames until the disk was full.
TEST(RunOutcomes, ACaptureThatWouldPassItsBoundIsRefusedBeforeItStarts) {
  const std::string module = scratch("runaway") + ".xm";
  write_file(module, xm_build(runaway_loops()));
  for (const char* out : {"frames", "video.mkv"}) {
    const std::string dir = scratch("runaway-capture"), target = dir + "/" + out;
    run_shell("mkdir -p '" + dir + "'");
    Outcome o = shell(invite("--module '" + module + "' --capture '" + target + "' --to 1:0 --fps 10", 60));
    EXPECT_EQ(o.status, 1) << out << ": " << o.output;
    EXPECT_EQ(o.output,
              "invite: capture: the stretch asked for would pass the capture's bound of 111848 frames (128 GiB of "
              "640 x 480 frames: 186 minutes of show at 10 fps); an earlier --to or a lower --fps makes it shorter\n")
        << out;
    EXPECT_FALSE(exists(target)) << out;
    run_shell("rm -rf '" + dir + "'");
  }
  std::remove(module.c_str());
}

}  // namespace
