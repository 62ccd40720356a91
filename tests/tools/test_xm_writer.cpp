// The module writer: header fields and pattern packing at the offsets the
// format fixes, instrument records, delta-coded bodies and tuning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tools/xm_writer.h"

namespace {

uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

class XmWriter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(song_bodies(&bodies_, &error)) << error;
  }
  static SongBodies bodies_;
};
SongBodies XmWriter::bodies_;

TEST_F(XmWriter, HeaderAndPackedPatterns) {
  // Row 0: a full cell on channel a, a note alone on b; everything else empty.
  const char* text =
      "song \"fixture\"\nspeed 6\nbpm 140\nrestart 1\nchannels a b\n"
      "pattern p\n  a: i=lead C4/1!64{A0F} *\n  b: i=kick C4/64\n"
      "pattern q\n  a: *\n"
      "order q p q\n";
  Score score;
  std::string error;
  ASSERT_TRUE(score_parse(text, &score, &error)) << error;
  std::vector<uint8_t> xm;
  ASSERT_TRUE(xm_write(score, bodies_, &xm, &error)) << error;

  EXPECT_EQ(std::memcmp(xm.data(), "Extended Module: fixture", 24), 0);
  EXPECT_EQ(xm[37], 0x1A);
  EXPECT_EQ(u32(xm, 60), 276u);  // header size
  EXPECT_EQ(u16(xm, 64), 3u);    // song length
  EXPECT_EQ(u16(xm, 66), 1u);    // restart
  EXPECT_EQ(u16(xm, 68), 2u);    // channels
  EXPECT_EQ(u16(xm, 70), 2u);    // patterns
  EXPECT_EQ(u16(xm, 72), 31u);   // instruments
  EXPECT_EQ(u16(xm, 74), 1u);    // linear frequency table
  EXPECT_EQ(u16(xm, 76), 6u);
  EXPECT_EQ(u16(xm, 78), 140u);
  EXPECT_EQ(xm[80], 1);
  EXPECT_EQ(xm[81], 0);
  EXPECT_EQ(xm[82], 1);

  // Pattern p: header of 9 bytes, 64 rows; row 0 is the full cell written
  // raw (5 bytes) and a note-and-instrument cell 0x83 49 29; then 126 empty
  // cells of one byte each.
  size_t p = 336;
  EXPECT_EQ(u32(xm, p), 9u);
  EXPECT_EQ(u16(xm, p + 5), 64u);
  EXPECT_EQ(u16(xm, p + 7), 5u + 3u + 126u);
  const uint8_t row0[] = {49, 1, 0x50, 10, 0x0F, 0x83, 49, 29, 0x80};
  EXPECT_EQ(std::memcmp(&xm[p + 9], row0, sizeof row0), 0);
  size_t q = p + 9 + u16(xm, p + 7);
  EXPECT_EQ(u16(xm, q + 7), 128u);  // all empty
}

TEST_F(XmWriter, InstrumentsAndBodies) {
  Score score;
  std::string error;
  ASSERT_TRUE(score_parse("channels a\npattern p\n  a: *\norder p\n", &score, &error)) << error;
  std::vector<uint8_t> xm;
  ASSERT_TRUE(xm_write(score, bodies_, &xm, &error)) << error;

  // Walk the instruments as a loader does.
  size_t at = 336 + 9 + u16(xm, 336 + 7);
  for (const SongInstrument& in : kSongInstruments) {
    SCOPED_TRACE(in.name);
    const ForgedBody& body = bodies_[in.number - 1];
    uint32_t size = u32(xm, at);
    uint32_t samples = u16(xm, at + 27);
    if (in.source == BodySource::None) {
      EXPECT_EQ(size, 33u);
      EXPECT_EQ(samples, 0u);
      at += size;
      continue;
    }
    ASSERT_EQ(size, 263u);
    ASSERT_EQ(samples, 1u);
    EXPECT_EQ(xm[at + 225], in.point_count);
    EXPECT_EQ(u16(xm, at + 239), kSongFadeout);
    EXPECT_EQ(xm[at + 233] & 1, in.point_count >= 2 ? 1 : 0);
    EXPECT_EQ((xm[at + 233] >> 1) & 1, in.sustain >= 0 ? 1 : 0);
    size_t header = at + size;
    int width = body.bits / 8;
    uint32_t bytes = u32(xm, header);
    EXPECT_EQ(bytes, body.values.size() * width);
    EXPECT_EQ(xm[header + 12], in.volume);
    EXPECT_EQ(xm[header + 15], in.panning);
    EXPECT_EQ((xm[header + 14] >> 4) & 1, width == 2 ? 1 : 0);
    const uint8_t* data = &xm[header + 40];
    if (in.source == BodySource::Synthesised) {
      EXPECT_EQ(width, 2);
      EXPECT_EQ(bytes / 2, in.length);
      for (uint32_t k = 0; k < bytes; ++k) ASSERT_EQ(data[k], 0) << "byte " << k;
    } else {
      // Undo the delta coding and compare with the forged values.
      int sum = 0;
      for (size_t k = 0; k < body.values.size(); ++k) {
        int delta = width == 2 ? static_cast<int16_t>(data[2 * k] | data[2 * k + 1] << 8)
                               : static_cast<int8_t>(data[k]);
        sum = width == 2 ? static_cast<int16_t>(sum + delta) : static_cast<int8_t>(sum + delta);
        ASSERT_EQ(width == 2 ? sum : sum * 256, body.values[k]) << "value " << k;
      }
    }
    at = header + 40 + bytes;
  }
  EXPECT_EQ(at, xm.size());
}

// Played on the linear table, A-4 of every pitched instrument sounds 440 Hz
// (within three cents): 8363 Hz * 2^((4608 - period) / 768) at the body's
// rate. The finetune lies on the grid standard players read (sixteenths of a
// semitone), so they play the pitch the show plays.
TEST(XmTuning, ANotePlaysAtConcertPitch) {
  for (const SongInstrument& in : kSongInstruments) {
    int relative = 0, finetune = 0;
    song_tuning(in.rate_hz, in.pitch_hz, &relative, &finetune);
    int period = 7680 - (57 + relative) * 64 - finetune / 2;
    double rate = 8363.0 * std::pow(2.0, (4608 - period) / 768.0);
    double hz = in.pitch_hz * rate / in.rate_hz;
    EXPECT_NEAR(1200.0 * std::log2(hz / 440.0), 0.0, 3.0) << in.name;
    EXPECT_EQ(finetune % 8, 0) << in.name;
    EXPECT_EQ((finetune >> 3) * 4, finetune / 2) << in.name;  // a standard player's period step is the show's
  }
}

}  // namespace
