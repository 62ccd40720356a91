// How closely two pictures of the same frame agree: the share of pixels
// whose red, green and blue each lie within +-8 of the other picture's, and
// the root mean square of the channel differences (0..255).
//
//   frame_agreement A.png B.png [MIN_SHARE MAX_RMS]
//
// Prints "share RMS" and, with thresholds, exits 1 when the share is below
// MIN_SHARE or the RMS above MAX_RMS; 2 when a picture cannot be read or the
// sizes differ.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

bool read_png(const char* path, Picture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: frame_agreement A.png B.png [MIN_SHARE MAX_RMS]\n");
    return 2;
  }
  Picture a, b;
  if (!read_png(argv[1], &a) || !read_png(argv[2], &b)) {
    std::fprintf(stderr, "frame_agreement: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "frame_agreement: %dx%d against %dx%d\n", a.width, a.height, b.width, b.height);
    return 2;
  }
  const size_t pixels = static_cast<size_t>(a.width) * a.height;
  size_t close = 0;
  double squares = 0;
  for (size_t i = 0; i < pixels; ++i) {
    bool near = true;
    for (int c = 0; c < 3; ++c) {
      const int d = a.rgba[i * 4 + c] - b.rgba[i * 4 + c];
      squares += static_cast<double>(d) * d;
      if (d > 8 || d < -8) near = false;
    }
    close += near;
  }
  const double share = pixels ? static_cast<double>(close) / pixels : 1;
  const double rms = pixels ? std::sqrt(squares / (3.0 * pixels)) : 0;
  std::printf("%.5f %.3f\n", share, rms);
  if (argc == 5 && (share < std::atof(argv[3]) || rms > std::atof(argv[4]))) return 1;
  return 0;
}
