/*
 * Drives the music calls from module bytes to result: tests build small modules in memory, pass
 * them as an embedded image or a file, and check the loaded song, the position, the messages or
 * the bytes written. The Music tests play on a virtual or silent output, or follow a clock stepped
 * by hand, and share an arena and a module choice that the fixture sets before and resets after
 * each test. The MusicOffline tests render WAV files and export modules without starting playback;
 * they have no fixture, so they must undo a module choice themselves. Expected lengths rest on
 * blocks of 884 frames at 44100 Hz, four bytes a frame.
 */
#include "music/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "music/player.h"
#include "platform/virtual_audio.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/song_position.h"
#include "show/show_end.h"
#include "xm_fixture.h"

namespace {

// 25 instruments; the 25th has a zero 16-bit body that the synthesis fills.
XmModule synthesised_module(int orders, int speed) {
  XmModule m;
  m.channels = 2;
  m.speed = speed;
  // Every order names pattern 0, so the length is orders x 64 rows. With speed 1 and 882 frames a
  // tick, 2 orders last 128 x 882 = 112896 frames.
  m.orders.assign(static_cast<size_t>(orders), 0);
  XmSample plain;
  plain.values.assign(300, 2000);
  plain.loop = 1;
  plain.loop_length = 300;
  m.instruments.assign(24, xm_instrument(plain));
  XmSample zero;
  zero.values.assign(5512, 0);
  m.instruments.push_back(xm_instrument(zero));
  XmPattern p;
  for (int row = 0; row < 64; row += 8) {
    xm_set(p, 2, row, 0, {49, 1, 0, 0, 0});
    // Cells count instruments from 1, so 25 here is instruments[24], the same index the synthesis
    // callback receives as i.
    xm_set(p, 2, row, 1, {37, 25, 0, 0, 0});
  }
  m.patterns = {p};
  return m;
}

std::string temp_path(const char* name) { return std::string(testing::TempDir()) + name; }

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this helper only, not from the calling test, and it compiles only
  // because the helper returns void.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened reads as empty, so callers check the size before they index into
  // the result.
  if (!f) return bytes;
  // An int, because EOF must stay distinct from the byte 0xFF.
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  // The caller must ensure that at + 3 is inside the vector. The top byte is made unsigned before
  // the shift, so a value of 0x80 or more does not run into the sign bit of an int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(arena_init(kArenaSize), 1);
    // Output and module choices outlive a test, so both are set again here, whatever the previous
    // test selected.
    music_use_virtual_output(nullptr);
    music_use_embedded_module();
  }
  void TearDown() override {
    // The song is shut down while the arena still exists; the arena is released last.
    music_shutdown();
    music_use_embedded_module();
    arena_release();
  }
};

TEST_F(Music, InitLoadsAndSynthesisesButDoesNotPlay) {
  std::vector<uint8_t> image = xm_image(xm_build(synthesised_module(1, 6)));
  // The callback gets a buffer, its size in bytes, the bit depth, and the instrument and sample
  // indices. Returning 1 says the body was filled; 0 leaves the one from the module. Filling with
  // the byte 0x11 makes each 16-bit value 0x1111, which the check below looks for.
  ASSERT_EQ(music_init_from_image(image.data(), [](void* b, int n, int bits, int i, int j) {
              return i == 24 ? (std::memset(b, 0x11, static_cast<size_t>(n)), 1) : (void(bits), void(j), 0);
            }),
            1);
  Song* song = music_song();
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->instruments[24].samples[0]->body[100], 0x1111) << "filled by the callback";
  EXPECT_EQ(song->instruments[0].samples[0]->body[0], 2000) << "read from the module";
  EXPECT_EQ(song->embedded_effects, 1) << "the embedded song keeps the effects it was written for";
  EXPECT_EQ(player_song(), nullptr) << "no playback yet";
  EXPECT_EQ(music_is_playing(), 0);
}

TEST_F(Music, TheRunsControls) {
  std::vector<uint8_t> image = xm_image(xm_build(synthesised_module(2, 6)));
  ASSERT_EQ(music_init_from_image(image.data(), nullptr), 1);
  ASSERT_EQ(music_start(), 1);
  EXPECT_NE(music_is_playing(), 0);
  EXPECT_EQ(song_position(), 0);
  // 6 ticks of 882 frames a row: after 97 blocks the block heard is in row 16.
  for (int k = 0; k < 97; ++k) {
    // One block of 884 stereo 16-bit frames is 3536 bytes. The player runs on its own thread here,
    // so the short sleep gives it a chance to refill the ring between steps.
    virtual_audio_advance(884 * 4);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // The published position is the row at the end of the block heard: block 97 ends at frame 884 x
  // 98 = 86632, and 86632 / 5292 gives row 16. The wait is bounded to about a second, after which
  // the check below reports the mismatch.
  for (int k = 0; k < 200 && song_position() != 884 * 98 / (6 * 882); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(song_position(), 884 * 98 / (6 * 882));
  EXPECT_EQ(music_shutdown(), 1);
  EXPECT_EQ(music_song(), nullptr);
  EXPECT_EQ(song_position(), 0);
}

TEST_F(Music, SilentOutputPlaysWithTheClock) {
  std::vector<uint8_t> image = xm_image(xm_build(synthesised_module(2, 6)));
  // The next SetUp selects the virtual output again, so this choice does not reach the other Music
  // tests.
  music_use_silent_output();
  ASSERT_EQ(music_init_from_image(image.data(), nullptr), 1);
  ASSERT_EQ(music_start(), 1);
  EXPECT_EQ(music_is_playing(), 1);
  const int first = player_time(music_song());
  // Block 0: one 882-frame tick, 882 x (1/44100 as a float) x 1000 = 19.99...
  // truncated to 19 ms, and 2 frames counted as 0 ms.
  EXPECT_EQ(first, 19);
  // Time now passes by itself, so the test polls for up to about a second instead of advancing a
  // device.
  for (int k = 0; k < 100 && player_time(music_song()) < 300; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(player_time(music_song()), 300) << "the position moves with the clock";
}

// A clock that moves only when the test says, in milliseconds.
int64_t stepped_ms = 0;
// The second function gives 1000 counts a second, which makes stepped_ms a count of milliseconds.
// The third does nothing, so time moves only through that variable.
const ClockSource stepped_clock = {[] { return stepped_ms; }, [] { return int64_t{1000}; }, [](int) {}};

TEST_F(Music, WithoutASongTheControlsFollowTheClock) {
  ASSERT_EQ(music_song(), nullptr);
  stepped_ms = 0;
  // The stepped clock is installed at 0 before music_start, so each c.ms below is also the time
  // since the start.
  clock_use_source(&stepped_clock);
  EXPECT_EQ(music_is_playing(), 0);
  EXPECT_EQ(music_start(), 1);
  EXPECT_NE(music_is_playing(), 0) << "a run without music still starts";
  // The show's tempo: a row is 6 ticks of 787 frames at 44100 Hz (0.10707 s),
  // an order 64 rows, so the Timeline can be walked to the show's end.
  const struct {
    int64_t ms;
    SongPosition position;
  } cases[] = {{0, 0},
               {100, song_position_make(0, 0)},
               {1000, song_position_make(0, 9)},
               {6800, song_position_make(0, 63)},
               {7000, song_position_make(1, 1)},
               {205500, song_position_make(29, 63)},
               {205600, kShowEndPosition}};
  for (const auto& c : cases) {
    stepped_ms = c.ms;
    EXPECT_EQ(song_position(), c.position) << c.ms << " ms";
  }
  // Only EXPECT checks come between installing the stepped clock and this line, so a failed case
  // cannot leave it in place for later tests.
  clock_use_source(nullptr);
  EXPECT_EQ(music_shutdown(), 1);
  EXPECT_EQ(music_is_playing(), 0);
}

TEST_F(Music, ModuleFilesAreCheckedBeforeTheRun) {
  const std::string missing = temp_path("no-such-module.xm");
  // A file left by an earlier run would defeat the case, so it is removed first.
  std::remove(missing.c_str());
  const std::string text = temp_path("not-a-module.xm");
  write_file(text, std::vector<uint8_t>(400, 'x'));
  const std::string cut = temp_path("cut-module.xm");
  std::vector<uint8_t> bytes = xm_build(synthesised_module(1, 6));
  // 70 bytes keep the signature at the front, so this file is recognised as a module and then
  // fails on its length, unlike the text file.
  write_file(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 70));  // cut in the header
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {{missing, "No such file"}, {text, "not an Extended Module"}, {cut, "ends early"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(music_use_module_file(c.path.c_str()), 1) << c.path;
    std::string err = testing::internal::GetCapturedStderr();
    // rfind with start 0 can match only at the beginning, so this checks that the message starts
    // with the path.
    EXPECT_EQ(err.rfind(c.path + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    EXPECT_FALSE(music_module_file_chosen());
  }
}

TEST_F(Music, AModuleFileIsLargerThanTheLimit) {
  const std::string big = temp_path("big-module.xm");
  FILE* f = std::fopen(big.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Seeking to offset kModuleFileLimit and writing one byte there gives a size of limit + 1
  // without writing the bytes in between.
  std::fseek(f, kModuleFileLimit, SEEK_SET);  // one byte past the limit
  std::fputc(0, f);
  std::fclose(f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(music_use_module_file(big.c_str()), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("larger than 64 MiB"), std::string::npos);
  std::remove(big.c_str());
}

TEST_F(Music, AModuleFilePlaysInsteadOfTheImageWithItsOwnSamples) {
  const std::string path = temp_path("other-module.xm");
  write_file(path, xm_build(synthesised_module(1, 6)));
  // 0 means success here, as it does for the render and export calls; music_init_from_image and
  // music_start return 1.
  ASSERT_EQ(music_use_module_file(path.c_str()), 0);
  EXPECT_TRUE(music_module_file_chosen());
  std::vector<uint8_t> image = xm_image(xm_build(XmModule{}));  // not this one
  // This callback claims every body but writes nothing, while the checks below expect the file's
  // 25 instruments and its own sample values.
  ASSERT_EQ(music_init_from_image(image.data(), [](void*, int, int, int, int) { return 1; }), 1);
  ASSERT_EQ(music_song()->instrument_count, 25);
  EXPECT_EQ(music_song()->instruments[0].samples[0]->body[0], 2000) << "no synthesis for a module file";
  EXPECT_EQ(music_song()->embedded_effects, 0) << "a module file plays with the full effect set";
}

TEST(MusicOffline, WavToAPosition) {
  std::vector<uint8_t> image = xm_image(xm_build(synthesised_module(3, 6)));
  const std::string path = temp_path("to-row-8.wav");
  // Rendering works in whole blocks and includes the one in which the target row starts, so the
  // file runs slightly past it: 48 x 884 = 42432 frames for a row that starts at 42336.
  ASSERT_EQ(music_render_wav_from_image(image.data(), path.c_str(), song_position_make(0, 8)), 0);
  std::vector<uint8_t> wav = read_file(path);
  // The fixed header offsets below, up to byte 43, are readable only if the whole 44-byte header
  // is there.
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(le32(wav, 24), 44100u);
  EXPECT_EQ(le32(wav, 28), 44100u * 4);
  EXPECT_EQ(wav[22], 2);
  EXPECT_EQ(wav[34], 16);
  // The RIFF size leaves out its own four bytes and the four of the tag before it.
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  // Row 8 starts at frame 8 x 6 x 882 = 42336, in block 47: 48 blocks.
  EXPECT_EQ(le32(wav, 40), 48u * 884 * 4);
  EXPECT_EQ(wav.size(), 44u + 48 * 884 * 4);
}

TEST(MusicOffline, WavToTheShowsEndAndToAWrap) {
  // Speed 1 keeps it short: 32 orders of 64 rows, 882 frames a row.
  std::vector<uint8_t> image = xm_image(xm_build(synthesised_module(32, 1)));
  const std::string path = temp_path("show.wav");
  // The song has 32 orders, so it reaches order 30 before it could wrap, and the stop comes from
  // the position alone.
  ASSERT_EQ(music_render_wav_from_image(image.data(), path.c_str(), kShowEndPosition), 0);
  // Order 30, row 0 starts at frame 1920 x 882, in block 1915.
  EXPECT_EQ(read_file(path).size(), 44u + 1916u * 884 * 4);
  // A module file ends where the song first wraps to its restart position.
  const std::string module = temp_path("short.xm");
  write_file(module, xm_build(synthesised_module(2, 1)));
  ASSERT_EQ(music_use_module_file(module.c_str()), 0);
  // With -1 there is no target row, and the chosen file replaces the image: 2 orders are rendered
  // instead of 32.
  ASSERT_EQ(music_render_wav_from_image(image.data(), path.c_str(), -1), 0);
  // The wrap to order 0 happens at frame 128 x 882, in block 127.
  EXPECT_EQ(read_file(path).size(), 44u + 128u * 884 * 4);
  // The choice of a file lasts beyond the render call, and without this reset later tests would
  // export that file instead of their image.
  music_use_embedded_module();
  testing::internal::CaptureStderr();
  EXPECT_EQ(music_render_wav_from_image(image.data(), "/no-such-dir/x.wav", 5), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("/no-such-dir/x.wav: "), std::string::npos);
}

// Compares contents field by field, since the two songs hold their patterns and samples at
// different addresses. A fatal mismatch ends this helper, and the caller still goes on to free
// both songs.
void expect_same_model(const Song* a, const Song* b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->song_length, b->song_length);
  EXPECT_EQ(a->restart_position, b->restart_position);
  EXPECT_EQ(a->channel_count, b->channel_count);
  EXPECT_EQ(a->referenced_patterns, b->referenced_patterns);
  EXPECT_EQ(a->pattern_slots, b->pattern_slots);
  EXPECT_EQ(a->instrument_count, b->instrument_count);
  EXPECT_EQ(a->flags, b->flags);
  EXPECT_EQ(a->default_speed, b->default_speed);
  EXPECT_EQ(a->default_bpm, b->default_bpm);
  EXPECT_EQ(std::memcmp(a->order_table, b->order_table, 256), 0);
  for (int p = 0; p < a->pattern_slots; ++p) {
    // The row counts must agree before the cells are compared, because the size of the comparison
    // comes from a alone.
    ASSERT_EQ(a->patterns[p].rows, b->patterns[p].rows) << p;
    EXPECT_EQ(std::memcmp(a->patterns[p].cells, b->patterns[p].cells,
                          sizeof(PatternCell) * a->patterns[p].rows * a->channel_count),
              0)
        << "pattern " << p;
  }
  for (int i = 0; i < a->instrument_count; ++i) {
    const Instrument& x = a->instruments[i];
    const Instrument& y = b->instruments[i];
    ASSERT_EQ(x.sample_count, y.sample_count) << i;
    EXPECT_EQ(std::memcmp(x.keymap, y.keymap, sizeof x.keymap), 0) << i;
    EXPECT_EQ(std::memcmp(x.volume_envelope, y.volume_envelope, sizeof x.volume_envelope), 0) << i;
    EXPECT_EQ(x.volume_points, y.volume_points) << i;
    EXPECT_EQ(x.volume_type, y.volume_type) << i;
    EXPECT_EQ(x.volume_sustain, y.volume_sustain) << i;
    EXPECT_EQ(x.fadeout, y.fadeout) << i;
    for (uint32_t j = 0; j < x.sample_count; ++j) {
      const Sample& s = *x.samples[j];
      const Sample& t = *y.samples[j];
      EXPECT_EQ(s.length, t.length) << i << "/" << j;
      EXPECT_EQ(s.loop_start, t.loop_start) << i << "/" << j;
      EXPECT_EQ(s.loop_length, t.loop_length) << i << "/" << j;
      EXPECT_EQ(s.loop_kind, t.loop_kind) << i << "/" << j;
      EXPECT_EQ(s.volume, t.volume) << i << "/" << j;
      EXPECT_EQ(s.finetune, t.finetune) << i << "/" << j;
      EXPECT_EQ(s.panning, t.panning) << i << "/" << j;
      EXPECT_EQ(s.relative_note, t.relative_note) << i << "/" << j;
      EXPECT_EQ(s.bits, t.bits) << i << "/" << j;
      if (s.length) {
        // Bodies are compared as 16-bit values even where bits is 8, and one value beyond length
        // is included. Empty samples are skipped.
        EXPECT_EQ(std::memcmp(s.body, t.body, 2 * (s.length + 1)), 0) << i << "/" << j;
      }
    }
  }
}

TEST(MusicOffline, ExportedModulesLoadAsTheSameSong) {
  XmModule m = xm_busy_song();
  m.orders.push_back(40);  // a pattern slot that is not stored
  XmInstrument empty;
  empty.header_size = 33;
  m.instruments.push_back(empty);
  XmSample eight;
  eight.bits = 8;
  // XM stores samples as differences, and these values make them wrap in 8 bits: 100 to -128 is
  // -228, stored as 28, and -128 to 127 is 255, stored as -1.
  eight.values = {1, -5, 100, -128, 127};
  eight.loop = 2;
  eight.loop_start = 1;
  eight.loop_length = 3;
  m.instruments.push_back(xm_instrument(eight));
  std::vector<uint8_t> image = xm_image(xm_build(m));
  const std::string path = temp_path("exported.xm");
  ASSERT_EQ(music_export_module_from_image(image.data(), path.c_str()), 0);
  std::vector<uint8_t> exported = read_file(path);
  ASSERT_GT(exported.size(), 336u);
  EXPECT_EQ(std::memcmp(exported.data(), "Extended Module: ", 17), 0);
  EXPECT_EQ(exported[58] | exported[59] << 8, 0x0104);
  // The image has four bytes in front of the module, which xm_load does not take; the exported
  // file starts directly with the signature.
  std::vector<uint8_t> original(image.begin() + 4, image.end());
  Song* a = xm_load(original);
  Song* b = xm_load(exported);
  expect_same_model(a, b);
  song_free(a);
  song_free(b);
}

TEST(MusicOffline, SynthesisedBodiesAreStoredInTheExport) {
  std::vector<uint8_t> image = xm_image(xm_build(synthesised_module(1, 6)));
  const std::string path = temp_path("synthesised.xm");
  // No callback is passed, so the export has to synthesise the body itself. Loading the result
  // without one then shows what was really stored.
  ASSERT_EQ(music_export_module_from_image(image.data(), path.c_str()), 0);
  std::vector<uint8_t> exported = read_file(path);
  Song* b = xm_load(exported);  // without the callback
  ASSERT_NE(b, nullptr);
  // A reference into the song, valid only until song_free below.
  const Sample& zap = *b->instruments[24].samples[0];
  ASSERT_EQ(zap.length, 5512u);
  EXPECT_EQ(zap.body[100], 32767) << "the square sweep, stored";
  song_free(b);
}

}  // namespace
