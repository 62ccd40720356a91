#include "platform/png_write.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top row first, no padding
};

Picture read_png(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return Picture{};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// A 5 x 3 picture whose every byte tells its row, column and channel, held
// in rows of `stride` bytes (padding bytes 0xEE).
std::vector<unsigned char> test_rows(int stride, bool bottom_up) {
  std::vector<unsigned char> bytes(static_cast<size_t>(stride) * 3, 0xEE);
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 4; ++c) {
        const int stored_row = bottom_up ? 2 - row : row;
        bytes[stored_row * stride + x * 4 + c] = static_cast<unsigned char>(row * 64 + x * 8 + c);
      }
  return bytes;
}

struct PngWrite : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char name[] = "/tmp/invite_png_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    std::remove((dir + "/out.png").c_str());
    rmdir(dir.c_str());
  }
  std::string path() const { return dir + "/out.png"; }
};

TEST_F(PngWrite, RowOrderStrideAndLevelsRoundTrip) {
  struct Case {
    int stride;
    bool bottom_up;
    int level;
  };
  const Case cases[] = {
      {20, false, 6}, {20, true, 6},  // packed rows, either order
      {32, false, 0}, {32, true, 9},  // padded rows, no and full compression
      {20, false, -3}, {20, false, 42},  // levels outside 0..9 are clamped
  };
  for (const Case& c : cases) {
    const auto rows = test_rows(c.stride, c.bottom_up);
    ASSERT_TRUE(png_write_rgba(path().c_str(), rows.data(), 5, 3, c.stride, c.bottom_up, c.level))
        << "stride " << c.stride;
    const Picture picture = read_png(path());
    ASSERT_EQ(picture.width, 5);
    ASSERT_EQ(picture.height, 3);
    const auto expected = test_rows(20, false);
    EXPECT_EQ(picture.rgba, expected) << "stride " << c.stride << " bottom_up " << c.bottom_up;
  }
}

TEST_F(PngWrite, UnusableArgumentsFail) {
  const auto rows = test_rows(20, false);
  struct Case {
    const char* what;
    bool null_path, null_pixels;
    int width, height, stride;
  };
  const Case cases[] = {
      {"null path", true, false, 5, 3, 20},
      {"null pixels", false, true, 5, 3, 20},
      {"zero width", false, false, 0, 3, 20},
      {"negative height", false, false, 5, -1, 20},
      {"stride shorter than a row", false, false, 5, 3, 19},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(png_write_rgba(c.null_path ? nullptr : path().c_str(), c.null_pixels ? nullptr : rows.data(),
                                c.width, c.height, c.stride, false, 6))
        << c.what;
    struct stat st;
    EXPECT_NE(stat(path().c_str(), &st), 0) << c.what << ": no file is left";
  }
  EXPECT_FALSE(png_write_rgba((dir + "/missing/out.png").c_str(), rows.data(), 5, 3, 20, false, 6));
}

TEST_F(PngWrite, ReplacesAnExistingFile) {
  const auto first = test_rows(20, false);
  ASSERT_TRUE(png_write_rgba(path().c_str(), first.data(), 5, 3, 20, false, 6));
  const std::vector<unsigned char> black(4 * 2 * 2, 0);
  ASSERT_TRUE(png_write_rgba(path().c_str(), black.data(), 2, 2, 8, false, 6));
  const Picture picture = read_png(path());
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.rgba, black);
}

}  // namespace
