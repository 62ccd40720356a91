// A capture that starts later in the show reaches its first frame without
// drawing the frames before it; its frames and soundtrack are still those of
// a capture that played there from the start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/song_position.h"
#include "show/capture.h"
#include "show/show_end.h"
#include "show/timeline_table.h"
#include "support/shell.h"

namespace {

constexpr int kFps = 5;
constexpr int kWavHeader = 44;
constexpr int kAudioFrameBytes = 4;  // 16-bit stereo

std::string temp_dir(const std::string& name) {
  std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/invite-seek-" + name +
                    "-" + std::to_string(getpid());
  run_shell("rm -rf '" + dir + "'");
  return dir;
}

std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string frame_name(const std::string& dir, long long k) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06lld.png", k);
  return dir + name;
}

// The song position of every frame of the capture from the start.
std::vector<int> positions;
void note_frame(long long frame, int position, bool) {
  if (frame == static_cast<long long>(positions.size())) positions.push_back(position);
}

// `n` rows on from `position` (back for a negative `n`) in the show's song,
// whose patterns all have 64 rows.
int rows_on(int position, int n) {
  const int rows = song_position_order(position) * 64 + song_position_row(position) + n;
  return song_position_make(rows / 64, rows % 64);
}

// A stretch is captured by the show's executable, as a person or a job of a
// parallel capture would: a process of its own, whose state starts fresh.
int capture_stretch(const std::string& dir, int fps, int from, int to) {
  const std::string command = "'" + std::string(INVITE_BINARY) + "' --capture '" + dir + "' --fps " +
                              std::to_string(fps) + " --from " + song_position_text(from).text + " --to " +
                              song_position_text(to).text + " 2>/dev/null";
  return run_shell(command).status;
}

int count_frames(const std::string& dir) {
  int k = 0;
  while (std::ifstream(frame_name(dir, k)).good()) ++k;
  return k;
}

// Where the stretches start: just before and at every Scene's start (the
// first frames of a Scene, its state carried over from the Scene before), and
// well inside the long Scenes: the town's streets and its copies, the
// aeroplane, the mosaic of screen copies, the panel, the show's last frames.
std::vector<int> stretch_starts() {
  std::vector<int> starts;
  const int length = static_cast<int>(sizeof kTimelineStream / sizeof kTimelineStream[0]);
  for (int at = 0; at + 1 < length;) {
    const int start = kTimelineStream[at], handlers = kTimelineStream[at + 1];
    if (handlers == 0) break;
    starts.push_back(start > 0 ? rows_on(start, -1) : start);
    at += 2 + handlers;
    at += 1 + kTimelineStream[at];
  }
  for (int mid : {song_position_make(4, 20), song_position_make(8, 10), song_position_make(10, 0),
                  song_position_make(12, 33), song_position_make(14, 5), song_position_make(16, 40),
                  song_position_make(20, 8), song_position_make(27, 17), song_position_make(29, 56)})
    starts.push_back(mid);
  return starts;
}

// A capture from the start, in this process: its directory, frame rate and
// soundtrack; `positions` holds its frames' song positions.
struct Whole {
  std::string dir;
  int fps;
  std::vector<char> wav;
};

Whole capture_whole(int fps, int to) {
  Whole whole{temp_dir("whole"), fps, {}};
  positions.clear();
  CaptureOptions options;
  options.out = whole.dir.c_str();
  options.fps = fps;
  options.to_position = to;
  options.on_frame = note_frame;
  EXPECT_EQ(run_capture(options), 0);
  whole.wav = file_bytes(whole.dir + "/soundtrack.wav");
  EXPECT_GT(whole.wav.size(), static_cast<size_t>(kWavHeader));
  return whole;
}

// Captures the stretch from `from` to `to` in a process of its own and
// compares it with the capture from the start, its frames' positions and its
// soundtrack.
void expect_stretch_of_whole(int from, int to, const Whole& whole) {
  SCOPED_TRACE(std::string("from ") + song_position_text(from).text);
  const int fps = whole.fps;
  const std::vector<char>& whole_wav = whole.wav;
  const std::string part = temp_dir("part");
  ASSERT_EQ(capture_stretch(part, fps, from, to), 0);
  // Its frames are those of the whole capture from the first one at or
  // after `from`.
  const long long first = std::lower_bound(positions.begin(), positions.end(), from) - positions.begin();
  const int count = count_frames(part);
  ASSERT_GT(count, 0);
  for (int j = 0; j < count; ++j) {
    ASSERT_LT(positions[first + j], to) << "frame " << j;
    ASSERT_EQ(file_bytes(frame_name(part, j)), file_bytes(frame_name(whole.dir, first + j))) << "frame " << j;
  }

  // The soundtrack is the whole one's stretch under those frames.
  const long long audio_from = capture_audio_frames_at(first, fps);
  const long long audio_to = capture_audio_frames_at(first + count, fps);
  const std::vector<char> wav = file_bytes(part + "/soundtrack.wav");
  ASSERT_EQ(wav.size(), kWavHeader + static_cast<size_t>(audio_to - audio_from) * kAudioFrameBytes);
  EXPECT_TRUE(
      std::equal(wav.begin() + kWavHeader, wav.end(), whole_wav.begin() + kWavHeader + audio_from * kAudioFrameBytes));
  run_shell("rm -rf '" + part + "'");
}

TEST(CaptureSeek, StretchesEqualTheSameFramesOfACaptureFromTheStart) {
  const Whole whole = capture_whole(kFps, -1);
  if (HasFailure()) return;
  for (int from : stretch_starts())
    expect_stretch_of_whole(from, std::min(rows_on(from, 5), kShowEndPosition), whole);  // about half a second
  run_shell("rm -rf '" + whole.dir + "'");
}

// Long stretches whose first frames are not drawn, at 10 frames a second,
// through the halftone over the lit surface and the title (1:48 to 2:0): a
// frame there (1:55) once came out a shade different when the frames before
// it were not drawn, because the driver had been handed fewer vertices before
// it and cut the surface's batch elsewhere. The short stretches above, at 5
// frames a second, never met it.
TEST(CaptureSeek, LongStretchesFromSkippedFramesEqualTheCaptureFromTheStart) {
  constexpr int kTenFps = 10;
  const int to = song_position_make(2, 0);
  const Whole whole = capture_whole(kTenFps, to);
  if (HasFailure()) return;
  for (int from : {song_position_make(0, 1), song_position_make(1, 52)}) expect_stretch_of_whole(from, to, whole);
  run_shell("rm -rf '" + whole.dir + "'");
}

}  // namespace
