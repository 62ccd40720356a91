// Captures slower than the song's rows: the rate at which every row is seen,
// the one line that says a capture below it differs from the live show, and
// real captures on either side of that rate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "runtime/song_position.h"
#include "show/capture.h"
#include "support/shell.h"

namespace {

TEST(CaptureRowRate, LowestFrameRateThatSeesEveryRow) {
  // A row is speed ticks of frames_per_tick(bpm); it stays the song position
  // for the whole 884-frame blocks that end inside it, five at the fewest
  // for the show's 4722-frame rows.
  struct Case {
    int speed, bpm;
    double fps;
  };
  const Case cases[] = {
      {6, 140, 44100.0 / (5 * 884)},   // the show's song: 9.3 rows a second, seen from 9.98 fps
      {3, 140, 44100.0 / (2 * 884)},   // 2361-frame rows: two blocks
      {12, 140, 44100.0 / (10 * 884)}, // 9444-frame rows: ten blocks
      {6, 125, 44100.0 / (5 * 884)},   // 5292-frame rows: still five whole blocks
      {1, 255, 44100.0 / 884},         // rows shorter than a block: every block
      {0, 140, 44100.0 / 884},         // speed 0 counts as 1 (787 frames)
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(capture_row_fps(c.speed, c.bpm, 44100, 884), c.fps) << c.speed << " " << c.bpm;
}

std::string warning_at(int fps) {
  char text[512] = {};
  FILE* out = fmemopen(text, sizeof text - 1, "w");
  if (!out) return "no stream";
  const int written = capture_warn_row_rate(out, fps, 6, 140, 44100, 884);
  std::fclose(out);
  EXPECT_EQ(written, text[0] != '\0') << fps;
  return text;
}

TEST(CaptureRowRate, OneLineBelowTheRate) {
  for (int fps : {1, 2, 9}) {
    const std::string line = warning_at(fps);
    EXPECT_EQ(line,
              "invite: capture: at " + std::to_string(fps) +
                  " fps the capture will differ from the live show: the song plays 9.3 rows a second and what acts "
                  "on each new row (beat words, flashes, toggles, jumpers, the panel's steps) sees every row only at "
                  "10 fps or more\n");
  }
  for (int fps : {10, 30, 60, 240}) EXPECT_EQ(warning_at(fps), "") << fps;
}

// The show's executable with `arguments`: what it writes to stderr.
std::string invite_errors(const std::string& arguments) {
  std::string command = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" '" +
                        std::string(INVITE_BINARY) + "' " + arguments + " 2>&1 >/dev/null </dev/null";
  ShellOutcome run = run_shell(command);
  EXPECT_EQ(run.status, 0) << arguments << "\n" << run.output;
  return run.output;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(CaptureRowRate, CommandLineSaysSoAtTwoFramesASecondAndNotAtTen) {
  const std::string dir = "/tmp/invite-row-rate-" + std::to_string(getpid());
  const std::string two = invite_errors("--capture '" + dir + "-2' --fps 2 --to 0:4");
  EXPECT_EQ(count_of(two, "at 2 fps the capture will differ from the live show"), 1) << two;
  const std::string ten = invite_errors("--capture '" + dir + "-10' --fps 10 --to 0:4");
  EXPECT_EQ(count_of(ten, "differ from the live show"), 0) << ten;
  EXPECT_NE(ten.find("capture: "), std::string::npos) << ten;  // the closing summary is still there
  const std::string command = "rm -rf '" + dir + "-2' '" + dir + "-10'";
  (void)std::system(command.c_str());
}

std::set<int> positions;
void record_position(long long, int position, bool) { positions.insert(position); }

// Every song position from 0:0 up to `to` that some frame of a capture at
// `fps` was drawn at.
std::set<int> positions_seen(int fps, int to) {
  positions.clear();
  const std::string dir = "/tmp/invite-row-rate-seen-" + std::to_string(getpid());
  CaptureOptions options;
  options.out = dir.c_str();
  options.fps = fps;
  options.to_position = to;
  options.on_frame = record_position;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_capture(options), 0);
  testing::internal::GetCapturedStderr();
  const std::string command = "rm -rf '" + dir + "'";
  (void)std::system(command.c_str());
  std::set<int> seen;
  for (int p : positions)
    if (p < to) seen.insert(p);
  return seen;
}

TEST(CaptureRowRate, AtTheRateEveryRowIsSeenAndBelowItSomeAreNot) {
  // Two patterns, 128 rows: at 10 fps a frame falls into every row, at 9
  // fewer frames than rows are drawn.
  constexpr int kTo = song_position_make(2, 0);
  constexpr size_t kRows = 2 * 64;
  EXPECT_EQ(positions_seen(10, kTo).size(), kRows);
  EXPECT_LT(positions_seen(9, kTo).size(), kRows);
}

}  // namespace
