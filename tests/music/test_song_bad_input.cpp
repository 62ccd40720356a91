// The loader on bad input: every prefix of a fixture module and a few
// thousand seeded corruptions of it load or are refused without a fault;
// what loads is played for a while. Meant to run under AddressSanitizer and
// UndefinedBehaviorSanitizer (INVITE_SANITIZE), where a stray read fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music/player.h"
#include "music/song.h"
#include "music/xm_loader.h"
#include "xm_fixture.h"

namespace {

// Something of everything the loader reads: several channels and patterns,
// an order naming a pattern not stored, 8- and 16-bit samples with every loop
// kind, an instrument of two samples with a keymap and an envelope, and an
// instrument without samples.
XmModule fixture() {
  XmModule m;
  m.channels = 3;
  m.speed = 2;
  m.orders = {0, 1, 3, 0};
  m.restart = 1;
  XmSample forward, pingpong, plain;
  for (int k = 0; k < 64; ++k) {
    forward.values.push_back(static_cast<int16_t>(k * 300 - 9000));
    pingpong.values.push_back(static_cast<int16_t>((k % 9) * 11 - 40));
    plain.values.push_back(static_cast<int16_t>(k * k));
  }
  forward.loop = 1;
  forward.loop_start = 8;
  forward.loop_length = 40;
  pingpong.bits = 8;
  pingpong.loop = 2;
  pingpong.loop_start = 4;
  pingpong.loop_length = 20;
  XmInstrument two = xm_instrument(forward);
  two.samples.push_back(pingpong);
  for (int k = 48; k < 96; ++k) two.keymap[k] = 1;
  two.volume.points = {{0, 64}, {4, 20}, {9, 50}, {20, 0}};
  two.volume.type = kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop;
  two.volume.sustain = 2;
  two.volume.loop_start = 1;
  two.volume.loop_end = 2;
  two.fadeout = 300;
  XmInstrument none;
  none.header_size = 40;
  m.instruments = {two, none, xm_instrument(plain)};
  XmPattern a, b;
  a.rows = 8;
  b.rows = 5;
  const XmCell cells[] = {{49, 1, 0x40, 0, 0},  {61, 1, 0, 4, 0x44}, {30, 3, 0x65, 0x0A, 0x03},
                          {97, 0, 0, 0, 0},     {55, 2, 0xC4, 9, 1},  {0, 0, 0xB3, 14, 0x92},
                          {70, 1, 0, 0, 0x37},  {12, 3, 0x72, 2, 5},  {49, 4, 0, 20, 0}};
  for (int k = 0; k < 24; ++k) xm_set(a, 3, k / 3, k % 3, cells[k % 9]);
  for (int k = 0; k < 15; ++k) xm_set(b, 3, k / 3, k % 3, cells[(k * 4) % 9]);
  m.patterns = {a, b};
  return m;
}

// Loads bytes and, when they load, plays two seconds and a few blocks more.
bool load_and_play(const std::vector<uint8_t>& bytes) {
  Song* song = xm_load(bytes);
  if (!song) return false;
  EXPECT_TRUE(xm_open_virtual_output(8000));
  EXPECT_TRUE(player_start_without_thread(song));
  for (int k = 0; k < 20; ++k) render_block();
  player_stop(song);
  song_free(song);
  return true;
}

// The show's sequence is for the show; the corruptions have their own.
struct Lcg {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
};

// A module cut anywhere loads as far as it goes, and plays, once it holds
// what its header promises (the fixed fields, the orders, 4 bytes for each
// pattern and instrument); a shorter one is refused.
TEST(SongBadInput, EveryPrefixLoadsAndPlaysOrIsRefused) {
  const XmModule m = fixture();
  const std::vector<uint8_t> whole = xm_build(m);
  ASSERT_TRUE(load_and_play(whole));
  const size_t promise = 80 + m.orders.size() + 4 * (m.patterns.size() + m.instruments.size());
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<long>(n));
    ASSERT_EQ(load_and_play(prefix), n >= promise) << "a module cut after " << n << " of " << whole.size() << " bytes";
  }
  player_close_output();
}

// One seeded corruption of `whole`: 1 to 8 changed, flipped, extreme or
// inserted bytes, the ID text kept in most cases so that the corruption
// reaches further in.
std::vector<uint8_t> corrupt(const std::vector<uint8_t>& whole, Lcg& random, int k) {
  std::vector<uint8_t> bytes = whole;
  const int changes = 1 + static_cast<int>(random.next() % 8);
  for (int c = 0; c < changes; ++c) {
    size_t at = random.next() % bytes.size();
    switch (random.next() % 4) {
      case 0: bytes[at] = static_cast<uint8_t>(random.next()); break;      // any byte
      case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random.next() % 8)); break;  // one bit
      case 2: bytes[at] = random.next() % 2 ? 0xFF : 0x00; break;           // an extreme
      default: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random.next())); break;
    }
  }
  if (k % 8 != 0) std::copy(whole.begin(), whole.begin() + 17, bytes.begin());
  return bytes;
}

TEST(SongBadInput, SeededCorruptionsLoadOrAreRejected) {
  const std::vector<uint8_t> whole = xm_build(fixture());
  Lcg random = {12345};
  int loaded = 0;
  const int kCorruptions = 4000;
  for (int k = 0; k < kCorruptions; ++k) loaded += load_and_play(corrupt(whole, random, k));
  player_close_output();
  // Both outcomes occur: the corruptions reach the checks and what lies behind them.
  EXPECT_GT(loaded, kCorruptions / 10);
  EXPECT_LT(loaded, kCorruptions);
}

// The same on real modules, where the game data packages of
// tools/debian-test-packages.txt are installed: every module whole, cut at
// twenty places, and corrupted a hundred ways.
TEST(SongBadInput, RealModulesCutAndCorrupted) {
  std::vector<std::vector<uint8_t>> modules;
  for (const char* dir : {"/usr/share/games/njam/data", "/usr/share/games/bomberclone/music"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      if (entry.path().extension() != ".xm") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      modules.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (modules.empty()) GTEST_SKIP() << "no real modules installed (njam-data, bomberclone-data)";
  Lcg random = {777};
  for (const std::vector<uint8_t>& whole : modules) {
    ASSERT_TRUE(load_and_play(whole)) << song_load_error();
    for (int k = 1; k <= 20; ++k)
      EXPECT_TRUE(load_and_play(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() * k / 21))))
          << song_load_error();
    for (int k = 0; k < 100; ++k) load_and_play(corrupt(whole, random, k));
  }
  player_close_output();
}

}  // namespace
