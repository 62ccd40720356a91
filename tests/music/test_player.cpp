#include "music/player.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/song.h"
#include "platform/virtual_audio.h"
#include "xm_fixture.h"

namespace {

constexpr uint32_t kBlockBytes = 884 * 4;

// A one-channel song at speed 6 and 140 BPM, played on the virtual device.
class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    XmModule m;
    m.channels = 1;
    m.bpm = 140;
    XmSample s;
    s.values.assign(100, 500);
    s.loop = 1;
    s.loop_length = 100;
    m.instruments = {xm_instrument(s)};
    XmPattern p;
    xm_set(p, 1, 0, 0, {49, 1, 0, 0, 0});
    m.patterns = {p};
    m.orders = {0, 0, 0};
    bytes = xm_build(m);
    ASSERT_TRUE(xm_open_virtual_output(44100));
    song = xm_load(bytes);
    ASSERT_NE(song, nullptr);
  }
  void TearDown() override {
    player_stop(song);
    song_free(song);
    player_close_output();
  }
  // Moves the device on by `blocks` blocks and lets the player catch up.
  void play_blocks(int blocks) {
    virtual_audio_advance(kBlockBytes * static_cast<uint32_t>(blocks));
    player_catch_up();
  }
  std::vector<uint8_t> bytes;
  Song* song = nullptr;
};

TEST(PlayerOutput, BlockAndRingLengths) {
  const struct {
    int rate, block, ring;
  } cases[] = {{44100, 884, 88400}, {48000, 960, 96000}, {22050, 444, 44400}};
  for (const auto& c : cases) {
    ASSERT_TRUE(xm_open_virtual_output(c.rate)) << c.rate;
    EXPECT_EQ(player_output_rate(), c.rate);
    EXPECT_EQ(player_block_length(), c.block) << c.rate;
    EXPECT_EQ(player_ring_length(), c.ring) << c.rate;
    EXPECT_EQ(player_ring_length() / player_block_length(), kRingBlocks);
    player_close_output();
  }
  EXPECT_EQ(88400 * 4, 353600);
  EXPECT_FALSE(xm_open_virtual_output(0));
}

TEST_F(Player, TheFirstRecordAfterStart) {
  ASSERT_TRUE(player_start_without_thread(song));
  // Block 0 holds one 787-frame tick counted as 17 ms and 97 frames as 2 ms.
  EXPECT_EQ(player_order(song), 0);
  EXPECT_EQ(player_row(song), 0);
  EXPECT_EQ(player_time(song), 19);
  EXPECT_EQ(player_song(), song);
  EXPECT_EQ(player_write_index(), 0) << "the pre-fill went once round the ring";
  EXPECT_EQ(player_order(nullptr), 0);
}

TEST_F(Player, ThePublishedRowFollowsTheBlockHeard) {
  ASSERT_TRUE(player_start_without_thread(song));
  // A row lasts 6 x 787 = 4722 frames; the record of block p is the row at its end.
  for (int p = 1; p < kRingBlocks; ++p) {
    play_blocks(1);
    ASSERT_EQ(player_published_index(), p);
    ASSERT_EQ(player_row(song), (884 * (p + 1) / 4722) % 64) << p;
  }
}

TEST_F(Player, ThePlayingBlockWrapsRoundTheRing) {
  ASSERT_TRUE(player_start_without_thread(song));
  play_blocks(99);  // the device plays block 99
  EXPECT_EQ(player_write_index(), 99);
  EXPECT_EQ(player_published_index(), 99);
  play_blocks(1);  // past the end of the ring: block 0 plays, block 99 is rendered
  EXPECT_EQ(player_write_index(), 0);
  EXPECT_EQ(player_published_index(), 0);
  play_blocks(1);
  EXPECT_EQ(player_write_index(), 1);
  // The record of block 0 now describes the 101st block of the song.
  EXPECT_GT(player_record(0).time, player_record(99).time);
  EXPECT_LE(player_record(0).time, player_record(99).time + 20);
}

TEST_F(Player, TheCountIsExtendedPast32Bits) {
  ASSERT_TRUE(player_start_without_thread(song));
  uint64_t total = 0;
  const uint32_t steps[] = {0x7FFFFF00u, 0x7FFFFF00u, 0x00000300u, 7u * kBlockBytes};
  for (uint32_t step : steps) {
    virtual_audio_advance(step);
    player_catch_up();
    total += step;
    uint64_t frames = total / 4;
    EXPECT_EQ(player_write_index(), static_cast<int>((frames % 88400) / 884)) << total;
  }
}

TEST_F(Player, StopReleasesOnceAndPositionsReadZero) {
  ASSERT_TRUE(player_start_without_thread(song));
  EXPECT_TRUE(player_stop(song));
  EXPECT_TRUE(player_stop(song));
  EXPECT_FALSE(player_stop(nullptr));
  EXPECT_EQ(player_time(song), 0);
  EXPECT_EQ(player_song(), nullptr);
  EXPECT_EQ(player_block_pcm(0) != nullptr, true) << "the device keeps its ring until closed";
}

TEST_F(Player, ARestartBeginsAgainAtTheStart) {
  ASSERT_TRUE(player_start_without_thread(song));
  play_blocks(40);
  EXPECT_GT(player_time(song), 19);
  ASSERT_TRUE(player_start_without_thread(song));
  EXPECT_EQ(player_published_index(), 0);
  EXPECT_EQ(player_time(song), 19);
  EXPECT_FALSE(player_start(nullptr));
}

TEST_F(Player, AnotherSongStartsWithoutTheVoicesOfTheLast) {
  ASSERT_TRUE(player_start_without_thread(song));
  player_stop(song);
  song_free(song);  // its samples are gone; no voice may still play them
  song = xm_load(bytes);
  ASSERT_NE(song, nullptr);
  ASSERT_TRUE(player_start_without_thread(song));
  EXPECT_EQ(player_time(song), 19);
}

TEST_F(Player, TheRingHoldsTheRenderedSound) {
  ASSERT_TRUE(player_start_without_thread(song));
  // The note starts on the first tick and ramps up over 128 frames.
  const int16_t* pcm = player_block_pcm(0);
  EXPECT_EQ(pcm[0], 0);
  EXPECT_GT(pcm[2 * 200], 100);
  EXPECT_EQ(pcm[2 * 200], pcm[2 * 200 + 1]) << "panning 128 is the middle";
}

}  // namespace
