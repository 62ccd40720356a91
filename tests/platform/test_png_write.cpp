/*
 * Writes small RGBA pictures, and one 640 x 480 frame, through the two PNG writers into a
 * temporary directory, then reads them back with libpng and compares them byte for byte. The
 * source rows come in either order and with or without padding, while the expected picture is
 * packed and top row first, so a mistake in row order or stride shows as a mismatch. Opaque output
 * is also walked chunk by chunk with a CRC computed here, independently of libpng. Unusable
 * arguments must return false and leave no file behind.
 */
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

// Stays 0 x 0 with no bytes when reading fails, so a comparison with the expected size or bytes
// reports the failure.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top row first, no padding
};

Picture read_png(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  // Must be set between the two libpng calls: PNG_IMAGE_SIZE depends on it, and the second call
  // converts to it, filling in alpha 255 for a file stored without alpha.
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return Picture{};
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

// Every chunk of the PNG file at `path`, walked from the signature: false
// if a chunk's CRC (of its type and data, computed here bit by bit) is not
// the one stored, or the file does not end with IEND.
bool chunks_check_out(const std::string& path, std::string* names) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<unsigned char> bytes;
  // The int keeps a 0xFF data byte distinct from EOF.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(file);
  // PNG integers are big-endian. Nothing is bounds-checked here, so the loop below establishes
  // that the bytes exist before each call.
  auto get32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
  };
  // Skips the 8 signature bytes without comparing them.
  size_t at = 8;
  std::string last;
  // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each. An empty IEND is
  // exactly 12, hence <= rather than <.
  while (at + 12 <= bytes.size()) {
    const uint32_t length = get32(at);
    if (at + 12 + length > bytes.size()) return false;
    uint32_t crc = 0xFFFFFFFFu;
    // The CRC covers type and data but not the length field; for an empty IEND that is just the 4
    // type bytes.
    for (size_t i = at + 4; i < at + 8 + length; ++i) {
      crc ^= bytes[i];
      for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    last.assign(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    *names += last + " ";
    if ((crc ^ 0xFFFFFFFFu) != get32(at + 8 + length)) return false;
    at += 12 + length;
  }
  // Trailing bytes too few for a chunk leave `at` short of the size, and a whole chunk after IEND
  // changes `last`, so both are refused.
  return at == bytes.size() && last == "IEND";
}

// A 5 x 3 picture whose every byte tells its row, column and channel, held
// in rows of `stride` bytes (padding bytes 0xEE).
std::vector<unsigned char> test_rows(int stride, bool bottom_up) {
  std::vector<unsigned char> bytes(static_cast<size_t>(stride) * 3, 0xEE);
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 4; ++c) {
        const int stored_row = bottom_up ? 2 - row : row;
        // The largest value is 2 * 64 + 4 * 8 + 3 = 163, so no picture byte equals the padding's
        // 0xEE (238), and padding read as pixels shows up. With stride 32 and bottom_up, row 0, x
        // 1, channel 2 lands at 2 * 32 + 4 + 2 = 70 and holds 10.
        bytes[stored_row * stride + x * 4 + c] = static_cast<unsigned char>(row * 64 + x * 8 + c);
      }
  return bytes;
}

struct PngWrite : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char name[] = "/tmp/invite_png_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    // The file goes first, since rmdir removes only an empty directory. A test that left no file
    // makes this call fail harmlessly.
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

// The opaque writer keeps R, G and B and drops the alpha byte, whatever it
// holds: the picture reads back with alpha 255.
TEST_F(PngWrite, OpaqueFramesRoundTripAsRgb) {
  struct Case {
    int stride;
    bool bottom_up;
  };
  const Case cases[] = {{20, false}, {20, true}, {32, true}};
  for (const Case& c : cases) {
    const auto rows = test_rows(c.stride, c.bottom_up);
    ASSERT_TRUE(png_write_opaque(path().c_str(), rows.data(), 5, 3, c.stride, c.bottom_up)) << "stride " << c.stride;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path().c_str()));
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "stored without alpha";
    // Only the header was read, and without a finishing read the image has to be freed by hand.
    png_image_free(&image);
    auto expected = test_rows(20, false);
    for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
    EXPECT_EQ(read_png(path()).rgba, expected) << "stride " << c.stride << " bottom_up " << c.bottom_up;
    // Stricter readers than libpng's simplified one check every chunk, the
    // empty IEND's too.
    std::string names;
    EXPECT_TRUE(chunks_check_out(path(), &names)) << names;
  }
  // A whole capture frame of noise and flat runs: many deflate blocks.
  std::vector<unsigned char> frame(640 * 480 * 4);
  uint32_t seed = 7;
  for (size_t i = 0; i < frame.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Each 12288 bytes start with 4096 of noise, followed by 8192 of slowly stepping values; the
    // largest is 1228799 / 9000 = 136, which fits a byte.
    frame[i] = (i / 4096) % 3 == 0 ? static_cast<unsigned char>(seed >> 24) : static_cast<unsigned char>(i / 9000);
  }
  ASSERT_TRUE(png_write_opaque(path().c_str(), frame.data(), 640, 480, 640 * 4, true));
  const Picture picture = read_png(path());
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  for (int r = 0; r < 480; ++r)
    for (int x = 0; x < 640; ++x)
      for (int c = 0; c < 4; ++c) {
        // The frame was written bottom-up, so picture row 0 is frame row 479; 2560 is 640 * 4
        // bytes per row.
        const unsigned char want = c == 3 ? 255 : frame[(479 - r) * 2560 + x * 4 + c];
        ASSERT_EQ(picture.rgba[r * 2560 + x * 4 + c], want) << r << " " << x << " " << c;
      }
}

TEST_F(PngWrite, UnusableArgumentsFail) {
  const auto rows = test_rows(20, false);
  struct Case {
    const char* what;
    bool null_path, null_pixels;
    int width, height, stride;
  };
  // Each case spoils one argument and keeps the others usable. A row needs 5 * 4 = 20 bytes, so a
  // stride of 19 is one short.
  const Case cases[] = {
      {"null path", true, false, 5, 3, 20},
      {"null pixels", false, true, 5, 3, 20},
      {"zero width", false, false, 0, 3, 20},
      {"negative height", false, false, 5, -1, 20},
      {"stride shorter than a row", false, false, 5, 3, 19},
  };
  for (const Case& c : cases) {
    const std::string name = path();
    const char* file = c.null_path ? nullptr : name.c_str();
    const unsigned char* pixels = c.null_pixels ? nullptr : rows.data();
    EXPECT_FALSE(png_write_rgba(file, pixels, c.width, c.height, c.stride, false, 6)) << c.what;
    EXPECT_FALSE(png_write_opaque(file, pixels, c.width, c.height, c.stride, false)) << c.what << " (opaque)";
    struct stat st;
    // Checked after both writers, so a file left by either one fails the case.
    EXPECT_NE(stat(path().c_str(), &st), 0) << c.what << ": no file is left";
  }
  EXPECT_FALSE(png_write_rgba((dir + "/missing/out.png").c_str(), rows.data(), 5, 3, 20, false, 6));
  EXPECT_FALSE(png_write_opaque((dir + "/missing/out.png").c_str(), rows.data(), 5, 3, 20, false));
}

TEST_F(PngWrite, ReplacesAnExistingFile) {
  const auto first = test_rows(20, false);
  ASSERT_TRUE(png_write_rgba(path().c_str(), first.data(), 5, 3, 20, false, 6));
  // Smaller than the first picture, so leftovers of the old file would show. Its alpha is 0 as
  // well, which png_write_rgba has to keep.
  const std::vector<unsigned char> black(4 * 2 * 2, 0);
  ASSERT_TRUE(png_write_rgba(path().c_str(), black.data(), 2, 2, 8, false, 6));
  const Picture picture = read_png(path());
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.rgba, black);
}

}  // namespace
