// A capture drawn through the off-screen 640 x 480 frame is byte-identical
// to one drawn straight into a 640 x 480 window, the way every frame was
// drawn before the frame existed. Each capture runs in a child process of
// its own, as the show's handlers keep their state for one run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/present.h"
#include "runtime/song_position.h"
#include "runtime/window.h"
#include "show/capture.h"
#include "support/capture_files.h"
#include "support/portable.h"
#include "support/shell.h"

namespace {

// Captures the dancing figure's halftone (0:08 to 1:00, 8 frames a second)
// into `dir`; the child's exit status says whether it went through the
// frame as asked.
int capture_in_child(const std::string& dir, bool offscreen) {
  run_shell("rm -rf '" + dir + "'");
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    set_offscreen_frame_allowed(offscreen);
    CaptureOptions options;
    options.out = dir.c_str();
    options.fps = 8;
    options.from_position = song_position_make(0, 8);
    options.to_position = song_position_make(1, 0);
    static bool drew_offscreen = false;
    options.on_frame = [](long long, int, bool) { drew_offscreen = frame_is_offscreen(); };
    int status = run_capture(options);
    _exit(status != 0 ? 1 : drew_offscreen != offscreen ? 2 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PresentCapture, FrameOffScreenDrawsTheSameBytesAsTheWindowDid) {
  if (!test_can_fork()) GTEST_SKIP() << "each capture runs in a copy of the test made by fork()";
  const std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/invite-present-" +
                           std::to_string(getpid());
  const std::string direct = base + "-direct", offscreen = base + "-frame";
  ASSERT_EQ(capture_in_child(direct, false), 0);
  ASSERT_EQ(capture_in_child(offscreen, true), 0) << "no off-screen frame on this driver";
  int k = 0, differing = 0;
  for (; !file_bytes(frame_name(direct, k)).empty(); ++k)
    differing += file_bytes(frame_name(direct, k)) != file_bytes(frame_name(offscreen, k));
  EXPECT_GT(k, 40);
  EXPECT_EQ(differing, 0) << "of " << k << " frames";
  EXPECT_TRUE(file_bytes(frame_name(offscreen, k)).empty());
  run_shell("rm -rf '" + direct + "' '" + offscreen + "'");
}

}  // namespace
