// Captures of short stretches of the show: frame count, soundtrack length,
// the song position of every frame, and byte-identical repeats.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/song_position.h"
#include "runtime/window.h"
#include "show/capture.h"
#include "show/show_end.h"
#include "support/capture_files.h"
#include "support/shell.h"

namespace {

std::string temp_dir(const char* name) {
  std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/invite-" + name + "-" +
                    std::to_string(getpid());
  std::string command = "rm -rf '" + dir + "'";
  run_shell(command);
  return dir;
}

struct FrameSeen {
  long long frame;
  int position;
  bool written;
};
std::vector<FrameSeen> seen;
void record_frame(long long frame, int position, bool written) { seen.push_back({frame, position, written}); }

// Where the live show is at time t: the record of the block the device is
// playing, which describes the song as of that block's end: the row whose
// tick was running at the block's last frame. The song keeps speed 6 at
// 140 BPM: a row is 6 ticks of 787 frames, a block 884 frames.
int live_position_at(long long audio_frames) {
  long long block = audio_frames / 884;
  return static_cast<int>(((block + 1) * 884 - 1) / (6 * 787));
}

TEST(Capture, ShortStretchHasMatchingFramesSoundAndPositions) {
  std::string dir = temp_dir("capture");
  seen.clear();
  CaptureOptions options;
  options.out = dir.c_str();
  options.fps = 30;
  options.from_position = 0;
  options.to_position = song_position_make(0, 16);
  options.on_frame = record_frame;
  ASSERT_EQ(run_capture(options), 0);

  // Every frame drawn saw the position the live show would read at k / fps.
  int written = 0;
  for (const FrameSeen& f : seen) {
    long long audio = f.frame * 44100 / 30;
    EXPECT_EQ(f.position, live_position_at(audio)) << "frame " << f.frame;
    EXPECT_EQ(f.written, f.position < song_position_make(0, 16)) << "frame " << f.frame;
    written += f.written;
  }
  // Rows 0..15 last 16 * 4722 frames of audio, told in blocks of 884.
  ASSERT_GT(written, 0);
  EXPECT_EQ(seen.front().frame, 0);
  for (int k = 0; k < written; ++k) EXPECT_TRUE(exists(frame_name(dir, k))) << k;
  EXPECT_FALSE(exists(frame_name(dir, written)));

  // Frames are opaque pictures of the show: not blank, alpha 255 throughout.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, frame_name(dir, written / 2).c_str()));
  image.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 480u);
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  int lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    ASSERT_EQ(rgba[i + 3], 255) << "pixel " << i / 4;
    lit += rgba[i] > 0;
  }
  EXPECT_GT(lit, 640 * 480 / 20);

  // The soundtrack covers exactly the written frames: 1470 audio frames each.
  std::vector<char> wav = file_bytes(dir + "/soundtrack.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.size() - 44, static_cast<size_t>(written) * 1470 * 4);
}

TEST(Capture, WholeShowEndsAtTheClosingEntry) {
  // One frame a second: the show runs to order 30, row 0 and stops there.
  std::string dir = temp_dir("whole");
  seen.clear();
  CaptureOptions options;
  options.out = dir.c_str();
  options.fps = 1;
  options.on_frame = record_frame;
  ASSERT_EQ(run_capture(options), 0);
  ASSERT_FALSE(seen.empty());
  // The song reaches 30:0 after 1920 rows of 4722 frames, 205.6 s: frames
  // 0..205 are the show; frame 206 reaches the end, draws nothing and is not
  // written, and the run stops there.
  ASSERT_EQ(seen.size(), 207u);
  EXPECT_GE(seen.back().position, kShowEndPosition);
  EXPECT_FALSE(seen.back().written);
  const FrameSeen& last = seen[seen.size() - 2];
  EXPECT_TRUE(last.written);
  EXPECT_LT(last.position, kShowEndPosition);
  EXPECT_GE(last.position, song_position_make(29, 54));
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].position, seen[i - 1].position);
  EXPECT_TRUE(exists(frame_name(dir, 205)));
  EXPECT_FALSE(exists(frame_name(dir, 206)));
}

// The show's executable, run from a shell.
std::string invite_command(const std::string& arguments) { return "'" + std::string(INVITE_BINARY) + "' " + arguments; }

// Runs the show's executable with `arguments`; its exit status.
int run_invite(const std::string& arguments) {
  std::string command = invite_command(arguments) + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without an output the frames the caller picks come to it in memory: the
// very pictures that the program's capture to files writes, compared with
// the program's own run.
struct Handed {
  long long frame;
  int position;
  std::vector<unsigned char> rgba;  // rows bottom first
};
std::vector<Handed> handed;
bool wants_third_and_seventh(long long frame, int) { return frame == 3 || frame == 7; }
void keep_pixels(long long frame, int position, const unsigned char* rgba) {
  handed.push_back({frame, position, std::vector<unsigned char>(rgba, rgba + 640 * 480 * 4)});
}

TEST(Capture, FramesHandedToTheCallerAreTheFramesWrittenToFiles) {
  handed.clear();
  seen.clear();
  CaptureOptions memory;
  memory.fps = 30;
  memory.to_position = song_position_make(0, 8);
  memory.on_frame = record_frame;
  memory.wants = wants_third_and_seventh;
  memory.on_pixels = keep_pixels;
  ASSERT_EQ(run_capture(memory), 0);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].frame, 3);
  EXPECT_EQ(handed[1].frame, 7);

  std::string dir = temp_dir("memory");
  ASSERT_EQ(run_invite("--capture '" + dir + "' --fps 30 --to 0:8"), 0);
  for (const Handed& h : handed) {
    SCOPED_TRACE(h.frame);
    EXPECT_EQ(h.position, seen[static_cast<size_t>(h.frame)].position);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, frame_name(dir, static_cast<int>(h.frame)).c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> file(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, file.data(), 0, nullptr));
    int differing = 0;
    for (int row = 0; row < 480; ++row)
      for (int i = 0; i < 640 * 4; ++i) differing += file[row * 640 * 4 + i] != h.rgba[(479 - row) * 640 * 4 + i];
    EXPECT_EQ(differing, 0);
  }
}

// Two runs of the program over one stretch, each from the show's start as a
// viewer sees it, write the same bytes.
struct Repeat {
  const char* name;
  const char* options;
};
void PrintTo(const Repeat& r, std::ostream* os) { *os << r.name << ": " << r.options; }

class CaptureRepeat : public ::testing::TestWithParam<Repeat> {};

TEST_P(CaptureRepeat, SameStretchTwiceIsByteIdentical) {
  const Repeat& r = GetParam();
  std::string a = temp_dir((std::string("repeat-a-") + r.name).c_str());
  std::string b = temp_dir((std::string("repeat-b-") + r.name).c_str());
  ASSERT_EQ(run_invite("--capture '" + a + "' " + r.options), 0);
  ASSERT_EQ(run_invite("--capture '" + b + "' " + r.options), 0);
  int k = 0;
  for (; exists(frame_name(a, k)); ++k) EXPECT_EQ(file_bytes(frame_name(a, k)), file_bytes(frame_name(b, k))) << k;
  EXPECT_GT(k, 0);
  EXPECT_FALSE(exists(frame_name(b, k)));
  EXPECT_EQ(file_bytes(a + "/soundtrack.wav"), file_bytes(b + "/soundtrack.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, CaptureRepeat,
    ::testing::Values(Repeat{"opening", "--fps 24 --from 0:8 --to 0:12"},
                      // The grey town from the street camera: three copies a
                      // frame, the door scene drawing its shake from the show's
                      // one random sequence, the traffic on the frame's step.
                      Repeat{"town", "--fps 5 --from 6:47 --to 7:0"}),
    [](const ::testing::TestParamInfo<Repeat>& info) { return std::string(info.param.name); });

// The show run a second time in one process (the web page's "play again")
// draws the frames of the first: every module starts its run from the state
// a fresh process has. Two frames a second over the whole show reach every
// Scene; the frames are kept as digests.
std::vector<uint64_t> run_digests;
void keep_digest(long long, int, const unsigned char* rgba) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the frame's bytes
  for (int i = 0; i < 640 * 480 * 4; ++i) h = (h ^ rgba[i]) * 1099511628211ull;
  run_digests.push_back(h);
}

TEST(Capture, SecondRunInOneProcessDrawsTheFramesOfTheFirst) {
  std::vector<uint64_t> runs[2];
  std::vector<FrameSeen> positions[2];
  for (int run = 0; run < 2; ++run) {
    run_digests.clear();
    seen.clear();
    CaptureOptions options;
    options.fps = 2;
    options.on_frame = record_frame;
    options.on_pixels = keep_digest;
    ASSERT_EQ(run_capture(options), 0);
    runs[run] = run_digests;
    positions[run] = seen;
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  ASSERT_GT(runs[0].size(), 400u);
  std::vector<FrameSeen> written;
  for (const FrameSeen& f : positions[0])
    if (f.written) written.push_back(f);
  ASSERT_EQ(written.size(), runs[0].size());
  int differing = 0;
  for (size_t k = 0; k < runs[0].size(); ++k) {
    if (runs[0][k] == runs[1][k]) continue;
    if (differing++ < 8)
      ADD_FAILURE() << "frame " << k << " at " << song_position_order(written[k].position) << ":"
                    << song_position_row(written[k].position) << " differs in the second run";
  }
  EXPECT_EQ(differing, 0) << "of " << runs[0].size() << " frames";
}

TEST(Capture, EncoderThatFailsStopsTheCapture) {
  // An encoder that takes a few frames and then gives up.
  std::string bin = temp_dir("fake-encoder");
  ASSERT_EQ(mkdir(bin.c_str(), 0777), 0);
  {
    std::ofstream script(bin + "/ffmpeg");
    script << "#!/bin/sh\nhead -c 3686400 > /dev/null\nexit 3\n";
  }
  ASSERT_EQ(chmod((bin + "/ffmpeg").c_str(), 0755), 0);
  std::string out = temp_dir("fake-encoder-out") + ".mkv";
  std::string command = "PATH='" + bin + ":/usr/bin:/bin' " + invite_command("--capture '" + out + "' --to 1:0") + " 2>&1";
  ShellOutcome run = run_shell(command);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("encoder"), std::string::npos) << run.output;
}

TEST(Capture, UnwritableOutputStopsWithAReason) {
  CaptureOptions options;
  options.out = "/proc/invite-cannot-be-here";
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_capture(options), 1);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("/proc/invite-cannot-be-here"), std::string::npos) << errors;
}

}  // namespace
