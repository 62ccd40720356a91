// song_build: turns the score into the module and the module image source.
//
//   song_build SCORE MODULE.xm IMAGE.cpp
//
// MODULE.xm is the plain module (for trackers and players); IMAGE.cpp
// defines `module_image`: the module's byte count as a 32-bit little-endian
// number followed by exactly that many module bytes. Exit status 0 on
// success, 1 with a one-line reason on the standard error stream.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/read_text.h"
#include "tools/score.h"
#include "tools/xm_writer.h"

namespace {

bool write_bytes(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> image_source(const std::vector<uint8_t>& module) {
  std::vector<uint8_t> image;
  uint32_t n = static_cast<uint32_t>(module.size());
  for (int k = 0; k < 4; ++k) image.push_back(static_cast<uint8_t>(n >> (8 * k)));
  image.insert(image.end(), module.begin(), module.end());

  std::string s =
      "// Made by song_build from the score; do not edit.\n"
      "#include \"data/module_image.h\"\n\n"
      "// The module's byte count (32-bit little-endian), then the module.\n"
      "alignas(4) const unsigned char module_image[" + std::to_string(image.size()) + "] = {\n";
  char hex[8];
  for (size_t i = 0; i < image.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%u,", image[i]);
    s += hex;
    if (i % 24 == 23) s += '\n';
  }
  s += "\n};\n";
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: song_build SCORE MODULE.xm IMAGE.cpp\n");
    return 1;
  }
  std::string text, error;
  if (!read_text(argv[1], &text)) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  static Score score;
  if (!score_parse(text, &score, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  static SongBodies bodies;
  std::vector<uint8_t> module;
  if (!song_bodies(&bodies, &error) || !xm_write(score, bodies, &module, &error)) {
    std::fprintf(stderr, "song_build: %s\n", error.c_str());
    return 1;
  }
  if (!write_bytes(argv[2], module)) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  if (!write_bytes(argv[3], image_source(module))) {
    std::fprintf(stderr, "%s: cannot write\n", argv[3]);
    return 1;
  }
  return 0;
}
