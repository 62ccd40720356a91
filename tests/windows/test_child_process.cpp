// The pipes to a child on Windows, with the stand-in encoder as the child
// (it reads a frame, then the sound up to that frame's end, in turn).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace {

constexpr size_t kFrameBytes = size_t{640} * 480 * 4;

// The stand-in ffmpeg.exe, in the folder beside this test's program.
std::string stand_in() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of('\\') + 1) + "stand-in\\ffmpeg.exe";
}

std::string temp_name(const char* what) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return std::string(dir) + "invite-child-" + std::to_string(GetCurrentProcessId()) + "-" + what;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The capture's command line for frames at `fps` and sound at `rate`.
struct Encoder {
  std::string program = stand_in();
  std::string fps, rate, out;
  std::vector<const char*> argv;
  Encoder(int frames_per_second, int sound_rate, const std::string& output)
      : fps(std::to_string(frames_per_second)), rate(std::to_string(sound_rate)), out(output) {
    argv = {program.c_str(), "-f", "rawvideo", "-pixel_format", "rgba", "-video_size", "640x480", "-framerate",
            fps.c_str(), "-i", "pipe:0", "-f", "s16le", "-ar", rate.c_str(), "-ac", "2", "-i", kChildSecondInput,
            out.c_str(), nullptr};
  }
};

std::string pattern(size_t bytes, unsigned seed) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 12)) & 0xff);
  return s;
}

// Each frame's sound is four times the pipe's size: the child waits for
// the rest of it while the next frame is on its way, and both arrive.
TEST(ChildProcess, TwoInputsTakenInTurnBothArriveWhole) {
  const std::string out = temp_name("turns.raw");
  Encoder encoder(1, 1 << 20, out);
  ChildProcess child;
  char error[256] = "";
  ASSERT_TRUE(child_start(&child, encoder.argv.data(), error, sizeof error, true)) << error;
  std::string frames, sound;
  for (unsigned k = 0; k < 3; ++k) {
    const std::string s = pattern((size_t{1} << 20) * 4, k), f = pattern(kFrameBytes, k + 100);
    ASSERT_TRUE(child_queue_second(&child, s.data(), s.size())) << k;
    ASSERT_TRUE(child_write(&child, f.data(), f.size())) << k;
    sound += s;
    frames += f;
  }
  child_end_second(&child);
  EXPECT_EQ(child_finish(&child), 0);
  child_release(&child);
  EXPECT_TRUE(file_bytes(out) == frames) << "the frames differ";
  EXPECT_TRUE(file_bytes(out + ".sound") == sound) << "the sound differs";
  DeleteFileA(out.c_str());
  DeleteFileA((out + ".sound").c_str());
}

// A child that gives up before it opens its second input: the writes fail
// instead of waiting, and its complaint is the error line.
TEST(ChildProcess, AChildThatEndsCountsAsStopped) {
  const std::string out = temp_name("ended.raw");
  Encoder encoder(0, 44100, out);  // no frame rate: the stand-in refuses it
  ChildProcess child;
  char error[256] = "";
  ASSERT_TRUE(child_start(&child, encoder.argv.data(), error, sizeof error, true)) << error;
  WaitForSingleObject(reinterpret_cast<HANDLE>(static_cast<intptr_t>(child.pid)), 10000);
  const std::string s = pattern(4096, 1), f = pattern(kFrameBytes, 2);
  EXPECT_FALSE(child_queue_second(&child, s.data(), s.size()));
  EXPECT_FALSE(child_write(&child, f.data(), f.size()));
  EXPECT_EQ(child_finish(&child), 1);
  char line[256] = "";
  EXPECT_TRUE(child_error_line(&child, line, sizeof line));
  EXPECT_NE(std::string(line).find("second input is not raw"), std::string::npos) << line;
  child_release(&child);
}

// Two children at once: neither holds the other's pipes, so the first
// sees the end of its inputs and ends while the second runs.
TEST(ChildProcess, TwoChildrenAtOnceEndApart) {
  const std::string out_a = temp_name("a.raw"), out_b = temp_name("b.raw");
  Encoder a_line(10, 44100, out_a), b_line(10, 44100, out_b);
  ChildProcess a, b;
  char error[256] = "";
  ASSERT_TRUE(child_start(&a, a_line.argv.data(), error, sizeof error, true)) << error;
  ASSERT_TRUE(child_start(&b, b_line.argv.data(), error, sizeof error, true)) << error;
  const std::string s = pattern(17640, 3), f = pattern(kFrameBytes, 4);
  for (ChildProcess* c : {&a, &b}) {
    ASSERT_TRUE(child_queue_second(c, s.data(), s.size()));
    ASSERT_TRUE(child_write(c, f.data(), f.size()));
    child_end_second(c);
  }
  EXPECT_EQ(child_finish(&a), 0);
  EXPECT_EQ(file_bytes(out_a + ".sound"), s);
  EXPECT_EQ(child_finish(&b), 0);
  EXPECT_TRUE(file_bytes(out_b) == f);
  for (ChildProcess* c : {&a, &b}) child_release(c);
  for (const std::string& o : {out_a, out_b}) DeleteFileA(o.c_str()), DeleteFileA((o + ".sound").c_str());
}

}  // namespace
