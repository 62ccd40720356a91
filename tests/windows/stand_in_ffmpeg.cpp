// A stand-in for ffmpeg.exe that checks what a video capture hands it, for
// the Windows checks (tools/windows-checks.sh): Debian has no ffmpeg.exe,
// and a Linux ffmpeg started from a program under wine never gets the pipe.
//
// It takes the capture's command line: raw 640 x 480 RGBA frames on its
// standard input (pipe:0) and raw 16-bit stereo sound from the second input
// (the file or pipe named by the second -i). It reads the two in turn as
// ffmpeg does, a frame and then the sound up to that frame's end, so that a
// writer that feeds one input only while the other waits for its reader
// stops both. It writes the frames unchanged into the output file (the last
// argument) and the sound into the output file's name plus ".sound". Any
// other command line, or input that is not whole frames, fails with status
// 1 and one line on stderr, as ffmpeg does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

namespace {

constexpr size_t kFrameBytes = size_t{640} * 480 * 4;
constexpr size_t kSampleBytes = 4;  // a 16-bit sample for each of 2 channels

// The value after the `nth` (from 0) occurrence of `name`.
std::string value_after(int argc, char** argv, const char* name, int nth = 0) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0 && nth-- == 0) return argv[i + 1];
  return "";
}

int fail(const char* why) {
  std::fprintf(stderr, "stand-in ffmpeg: %s\n", why);
  return 1;
}

// Copies the sound input to `out` up to `bytes` in all (to its end when it
// ends first); false when the output cannot be written.
bool copy_sound(FILE* sound, FILE* out, size_t bytes, size_t* copied) {
  char buffer[1 << 16];
  while (*copied < bytes) {
    const size_t want = bytes - *copied < sizeof buffer ? bytes - *copied : sizeof buffer;
    const size_t got = std::fread(buffer, 1, want, sound);
    if (got == 0) return true;
    if (std::fwrite(buffer, 1, got, out) != got) return false;
    *copied += got;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("no command line");
  if (value_after(argc, argv, "-i") != "pipe:0" || value_after(argc, argv, "-f") != "rawvideo" ||
      value_after(argc, argv, "-pixel_format") != "rgba" || value_after(argc, argv, "-video_size") != "640x480")
    return fail("the first input is not raw 640x480 RGBA frames on pipe:0");
  const int fps = std::atoi(value_after(argc, argv, "-framerate").c_str());
  const int rate = std::atoi(value_after(argc, argv, "-ar").c_str());
  const std::string sound_name = value_after(argc, argv, "-i", 1);
  if (fps <= 0 || rate <= 0 || sound_name.empty() || value_after(argc, argv, "-f", 1) != "s16le" ||
      value_after(argc, argv, "-ac") != "2")
    return fail("the second input is not raw 16-bit stereo sound");
  FILE* sound = std::fopen(sound_name.c_str(), "rb");
  if (!sound) return fail("cannot open the second input");
  const std::string out_name = argv[argc - 1];
  FILE* out = std::fopen(out_name.c_str(), "wb");
  FILE* sound_out = std::fopen((out_name + ".sound").c_str(), "wb");
  if (!out || !sound_out) return fail("cannot write the output file");
  _setmode(_fileno(stdin), _O_BINARY);
  std::vector<unsigned char> frame(kFrameBytes);
  size_t frames = 0;
  size_t sound_bytes = 0;
  bool written = true;
  for (;;) {
    const size_t got = std::fread(frame.data(), 1, kFrameBytes, stdin);
    if (got == 0) break;
    if (got != kFrameBytes) return fail("the input ended inside a frame");
    written = written && std::fwrite(frame.data(), 1, kFrameBytes, out) == kFrameBytes;
    ++frames;
    const size_t through = frames * static_cast<size_t>(rate) / static_cast<size_t>(fps) * kSampleBytes;
    written = written && copy_sound(sound, sound_out, through, &sound_bytes);
  }
  written = written && copy_sound(sound, sound_out, SIZE_MAX, &sound_bytes);
  std::fclose(sound);
  if (std::fclose(out) != 0 || std::fclose(sound_out) != 0 || !written) return fail("cannot write the output file");
  if (sound_bytes % kSampleBytes != 0) return fail("the sound ended inside a sample");
  std::fprintf(stderr, "stand-in ffmpeg: %zu frames at %d frames/s, %zu samples at %d Hz\n", frames, fps,
               sound_bytes / kSampleBytes, rate);
  return frames > 0 ? 0 : fail("no frames");
}
