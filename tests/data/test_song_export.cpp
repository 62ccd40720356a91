// The show's own song exported as a module file stops where the show stops:
// its order table there ends at the show's end (order 30), so a player of the
// file does not go on into the muted pattern the show never reaches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "music/music.h"
#include "music/music_init.h"
#include "music/xm_loader.h"
#include "runtime/song_position.h"
#include "show/show_end.h"
#include "song_fixture.h"

namespace {

std::vector<unsigned char> read_file(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  unsigned char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

TEST(SongExport, TheFileEndsWhereTheShowEnds) {
  const std::string path = ::testing::TempDir() + "show_export.xm";
  ASSERT_EQ(music_export_module(path.c_str(), song_position_order(kShowEndPosition)), 0);
  std::vector<unsigned char> file = read_file(path);
  ASSERT_GT(file.size(), 336u);
  auto u16 = [&](size_t at) { return file[at] | file[at + 1] << 8; };
  EXPECT_EQ(u16(64), song_position_order(kShowEndPosition)) << "song length";
  EXPECT_EQ(u16(66), 0) << "restart position";

  // The orders it keeps are the show's own.
  Song* song = song_fixture_load(nullptr);
  ASSERT_NE(song, nullptr) << song_load_error();
  EXPECT_EQ(song->song_length, 31);  // the embedded song keeps its designed length
  for (int o = 0; o < song_position_order(kShowEndPosition); ++o) EXPECT_EQ(file[80 + o], song->order_table[o]) << "order " << o;
  song_free(song);
  std::remove(path.c_str());
}

}  // namespace
