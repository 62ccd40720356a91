// A capture shared between processes (--jobs) writes what one process
// writes: the same PNG frames and soundtrack byte for byte, a video that
// decodes to the same pictures and sound; stopped or failing, it keeps the
// frames from the first one without a gap and says so in one line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "show/capture.h"
#include "support/capture_files.h"
#include "support/shell.h"

extern char** environ;

namespace {

std::string scratch(const std::string& name) {
  std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/invite-jobs-" + name +
                     "-" + std::to_string(getpid());
  run_shell("rm -rf '" + path + "'*");
  return path;
}

// The program run with `arguments`, in the working directory `cwd` when given.
ShellOutcome invite(const std::string& arguments, const std::string& cwd = "") {
  const std::string in = cwd.empty() ? "" : "cd '" + cwd + "' && ";
  return run_shell(in + "timeout -s KILL 120 '" INVITE_BINARY "' " + arguments + " 2>&1 >/dev/null </dev/null");
}

// Name and MD5 of every file in `dir`, in name order.
std::string digests(const std::string& dir) {
  return run_shell("cd '" + dir + "' && md5sum * 2>&1").output;
}

// What a video decodes to: each picture's time, length and digest, and the
// digest of the whole sound as 16-bit samples.
std::string decoded(const std::string& video) {
  const std::string pictures =
      run_shell("ffmpeg -v error -i '" + video + "' -map 0:v -f framemd5 - | grep -v '^#'").output;
  const std::string sound = run_shell("ffmpeg -v error -i '" + video + "' -map 0:a -f s16le - | md5sum").output;
  return pictures + "sound " + sound;
}

// Whatever is left beside OUT of the children's own files.
std::string leftovers(const std::string& out) { return run_shell("ls -d '" + out + "'.parts-* 2>/dev/null").output; }

TEST(ParallelCapture, ThreeJobsWriteTheFramesAndSoundOfOne) {
  struct Case {
    const char* what;
    const char* stretch;
    const char* kind;  // "" for a PNG directory
    bool relative;     // OUT named from the working directory
  };
  // Short stretches, most at 10 fps (every row is seen): one a few seconds
  // long from the start, one that starts later (its frames numbered from 0).
  // At 60 fps a picture's time in a video is rounded to the millisecond:
  // every part must start exactly where the one before it ends.
  const Case cases[] = {
      {"PNG from the start", "--fps 10 --to 1:0", "", false},
      {"PNG from a later row", "--fps 10 --from 0:21 --to 1:8", "", false},
      {"mkv", "--fps 10 --to 1:0", ".mkv", false},
      {"mkv at 60 fps named from the working directory", "--fps 60 --from 0:21 --to 0:48", ".mkv", true},
      {"mp4", "--fps 10 --from 0:21 --to 1:8", ".mp4", false},
  };
  for (const Case& c : cases) {
    const std::string one = scratch("one") + c.kind, three = scratch("three") + c.kind;
    const std::string common = std::string(" ") + c.stretch;
    const size_t slash = three.rfind('/');
    const std::string three_named = c.relative ? three.substr(slash + 1) : three;
    ShellOutcome a = invite("--capture '" + one + "' --jobs 1" + common);
    ShellOutcome b = invite("--capture '" + three_named + "' --jobs 3" + common, c.relative ? three.substr(0, slash) : "");
    ASSERT_EQ(a.status, 0) << c.what << ": " << a.output;
    ASSERT_EQ(b.status, 0) << c.what << ": " << b.output;
    EXPECT_NE(b.output.find(", 3 processes -> "), std::string::npos) << c.what << ": " << b.output;
    if (c.kind[0] == '\0') {
      const std::string expected = digests(one);
      EXPECT_NE(expected.find("frame_000030.png"), std::string::npos) << expected;
      EXPECT_EQ(digests(three), expected) << c.what;
    } else {
      const std::string expected = decoded(one);
      EXPECT_GT(expected.size(), 30 * 33u) << expected;
      EXPECT_EQ(decoded(three), expected) << c.what;
    }
    EXPECT_EQ(leftovers(three), "") << c.what;
    run_shell("rm -rf '" + one + "' '" + three + "'");
  }
}

// The capture started as a terminal's Ctrl-C would find it, stopped by
// SIGINT once its first frames are on disk.
struct Stopped {
  int status = -1;
  std::string said;
};

// Stopped once `first_file` (in OUT; for a video, the first child's part,
// beside it) holds some frames.
Stopped interrupted(const std::string& out, const std::string& first_file) {
  const std::string errors = out + ".errors";
  std::vector<std::string> args = {INVITE_BINARY, "--capture", out, "--jobs", "3"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // SIGINT as a terminal's foreground job has it (at its default, not
  // blocked), whatever this test's starter left it at.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  Stopped stopped;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return stopped;
  const std::string waited_for =
      first_file.empty() ? out + ".parts-" + std::to_string(pid) + "/000.nut" : first_file;
  const long least = first_file.empty() ? 100000 : 0;  // a few of the part's frames
  struct stat st;
  for (int waited = 0; waited < 60000 && !(stat(waited_for.c_str(), &st) == 0 && st.st_size > least); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  stopped.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  stopped.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(errors.c_str());
  return stopped;
}

// The number in "the N frames written" of a stop's line, or -1.
int frames_named(const std::string& said, const std::string& out) {
  const std::string line = "invite: capture: stopped by a quit request; the ";
  const size_t at = said.find(line);
  if (at == std::string::npos || said.find(" are in " + out + "\n", at) == std::string::npos) return -1;
  return std::atoi(said.c_str() + at + line.size());
}

TEST(ParallelCapture, SigintKeepsTheFramesWrittenFromTheFirstAndNamesThem) {
  const std::string dir = scratch("stopped");
  Stopped s = interrupted(dir, frame_name(dir, 5));
  EXPECT_EQ(s.status, 1) << s.said;
  const int frames = frames_named(s.said, dir);
  ASSERT_GT(frames, 0) << s.said;
  for (int k = 0; k < frames; ++k) EXPECT_TRUE(exists(frame_name(dir, k))) << k;
  EXPECT_EQ(digests(dir).find(frame_name("", frames).substr(1)), std::string::npos) << "no frame after the gap";
  struct stat st;
  ASSERT_EQ(stat((dir + "/soundtrack.wav").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 44 + 4 * capture_audio_frames_at(frames, 60)) << "the sound of the frames kept";
  EXPECT_EQ(leftovers(dir), "");

  const std::string video = scratch("stopped") + ".mkv";
  s = interrupted(video, "");
  EXPECT_EQ(s.status, 1) << s.said;
  const int pictures = frames_named(s.said, video);
  ASSERT_GT(pictures, 0) << s.said;
  ShellOutcome probe = run_shell("ffprobe -v error -count_frames -select_streams v -show_entries "
                                 "stream=nb_read_frames -of csv=p=0 '" + video + "'");
  EXPECT_EQ(std::atoi(probe.output.c_str()), pictures) << s.said;
  EXPECT_EQ(leftovers(video), "");
  run_shell("rm -rf '" + dir + "' '" + video + "'");
}

// A child whose encoder gives up: its cause in one line, status 1, and of a
// video nothing left (as of one encoder that failed).
TEST(ParallelCapture, AFailingChildIsNamedInOneLine) {
  const std::string bin = scratch("encoder");
  ASSERT_EQ(mkdir(bin.c_str(), 0777), 0);
  std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\nhead -c 2457600 > /dev/null\necho 'encoder gave up' >&2\nexit 3\n";
  ASSERT_EQ(chmod((bin + "/ffmpeg").c_str(), 0755), 0);
  const std::string video = scratch("failed") + ".mkv";
  ShellOutcome o = run_shell("PATH='" + bin + ":/usr/bin:/bin' timeout -s KILL 120 '" INVITE_BINARY "' --capture '" +
                             video + "' --jobs 3 --fps 10 --to 1:0 2>&1 >/dev/null </dev/null");
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_EQ(o.output,
            "invite: capture: the video encoder (ffmpeg) failed with status 3: encoder gave up; nothing was kept\n");
  EXPECT_FALSE(exists(video));
  EXPECT_EQ(leftovers(video), "");
  run_shell("rm -rf '" + bin + "'");
}

}  // namespace
