// The show's own soundtrack, pinned: the whole `--wav` render of the embedded
// song, file header included. The replayer plays other modules with the full
// effect set; the show's song must sound exactly as its score says. A change
// here means the show's sound changed (sha256 of the same file:
// 317650de75a86157cfb11a9996ff76027f097a36cb7978a713a99723c0354bd3).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "music/music_init.h"
#include "show/show_end.h"

namespace {

TEST(ShowRender, TheWholeRenderOfTheShowsSongIsUnchanged) {
  std::string path = "/tmp/invite-show-render-" + std::to_string(getpid()) + ".wav";
  ASSERT_EQ(music_render_wav(path.c_str(), kShowEndPosition), 0);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  uint64_t h = 14695981039346656037u, bytes = 0;
  unsigned char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0; bytes += n)
    for (size_t i = 0; i < n; ++i) h = (h ^ buffer[i]) * 1099511628211u;
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(bytes, 36265260u);
  EXPECT_EQ(h, 0x7a87041cf22e8d84u) << std::hex << h;
}

}  // namespace
