// The exported pattern pictures, read back with libpng.
#include "screen/pattern_export.h"

#include "screen/patterns.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The picture at `path` as RGBA rows from the top, or empty when unreadable
// or not 256 x 256.
std::vector<uint8_t> read_png(const std::string& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on the format, so RGBA must be set first; a 256 x 256 picture then
  // takes 262144 bytes.
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A wrong size skips the finishing read, which would have released libpng's state, so this
  // branch frees it explicitly.
  if (image.width != 256 || image.height != 256 ||
      !png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  return rgba;
}

struct Collected {
  std::vector<std::vector<uint8_t>> images = std::vector<std::vector<uint8_t>>(kPatternImages);
};

void collect(void* context, PatternImage which, const uint8_t* rgba) {
  // Copied, because the images are compared only after pattern_series returns and ten of them come
  // from two scratch buffers.
  static_cast<Collected*>(context)->images[which].assign(rgba, rgba + kPatternBytes);
}

TEST(PatternExport, WritesTheTenPicturesTopRowFirst) {
  char dir[] = "/tmp/pattern_export_XXXXXX";
  // mkdtemp writes the final name over the X's, so dir must be a writable array.
  ASSERT_NE(mkdtemp(dir), nullptr);
  ASSERT_EQ(pattern_textures_export(dir), 1);

  std::vector<uint8_t> first(kPatternBytes), second(kPatternBytes);
  Collected want;
  pattern_series(first.data(), second.data(), collect, &want);
  // Listed in PatternImage order, since k indexes both the names and the collected images.
  const char* names[kPatternImages] = {"wave_grey",    "wave_colour",  "line_grey0",   "line_grey1",
                                       "line_grey2",   "line_grey3",   "line_colour0", "line_colour1",
                                       "line_colour2", "line_colour3"};
  for (int k = 0; k < kPatternImages; ++k) {
    const std::string path = std::string(dir) + "/" + names[k] + ".png";
    // An unreadable file comes back empty and so fails the comparison; EXPECT lets the loop go on
    // to remove the remaining files, as rmdir needs an empty directory.
    EXPECT_EQ(read_png(path), want.images[k]) << path;
    std::remove(path.c_str());
  }
  rmdir(dir);
}

TEST(PatternExport, FailsForAMissingDirectory) {
  EXPECT_EQ(pattern_textures_export("/nonexistent/pattern/dir"), 0);
  EXPECT_EQ(pattern_textures_export(nullptr), 0);
}

}  // namespace
