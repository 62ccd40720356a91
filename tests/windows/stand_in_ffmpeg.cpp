// A stand-in for ffmpeg.exe that checks what a video capture hands it, for
// the Windows checks (tools/windows-checks.sh): Debian has no ffmpeg.exe,
// and a Linux ffmpeg started from a program under wine never gets the pipe.
//
// Encoding (the input is pipe:0): checks that the arguments ask for raw
// 640 x 480 RGBA frames, reads whole frames from standard input and writes
// them unchanged into the output file (the last argument). Muxing (two input
// files): copies the first input to the output and appends nothing. Any
// other command line, or input that is not whole frames, fails with status
// 1 and one line on stderr, as ffmpeg does.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

namespace {

constexpr size_t kFrameBytes = size_t{640} * 480 * 4;

std::string value_after(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return "";
}

int fail(const char* why) {
  std::fprintf(stderr, "stand-in ffmpeg: %s\n", why);
  return 1;
}

int encode(int argc, char** argv) {
  if (value_after(argc, argv, "-f") != "rawvideo" || value_after(argc, argv, "-pixel_format") != "rgba" ||
      value_after(argc, argv, "-video_size") != "640x480" || value_after(argc, argv, "-framerate").empty())
    return fail("the input is not described as raw 640x480 RGBA frames");
  FILE* out = std::fopen(argv[argc - 1], "wb");
  if (!out) return fail("cannot write the output file");
  _setmode(_fileno(stdin), _O_BINARY);
  std::vector<unsigned char> frame(kFrameBytes);
  size_t frames = 0;
  for (;;) {
    const size_t got = std::fread(frame.data(), 1, kFrameBytes, stdin);
    if (got == 0) break;
    if (got != kFrameBytes) {
      std::fclose(out);
      return fail("the input ended inside a frame");
    }
    std::fwrite(frame.data(), 1, kFrameBytes, out);
    ++frames;
  }
  if (std::fclose(out) != 0) return fail("cannot write the output file");
  std::fprintf(stderr, "stand-in ffmpeg: %zu frames at %s frames/s\n", frames,
               value_after(argc, argv, "-framerate").c_str());
  return frames > 0 ? 0 : fail("no frames");
}

int mux(int argc, char** argv) {
  FILE* in = std::fopen(value_after(argc, argv, "-i").c_str(), "rb");
  FILE* out = std::fopen(argv[argc - 1], "wb");
  if (!in || !out) return fail("cannot open the files to join");
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
  std::fclose(in);
  return std::fclose(out) == 0 ? 0 : fail("cannot write the joined file");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("no command line");
  if (value_after(argc, argv, "-i") == "pipe:0") return encode(argc, argv);
  return mux(argc, argv);
}
