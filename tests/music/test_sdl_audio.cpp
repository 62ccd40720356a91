// The SDL audio device on SDL's dummy driver (the tests run with
// SDL_AUDIODRIVER=dummy), and what happens when there is no sound device.
#include "platform/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "music/music.h"
#include "music/player.h"
#include "runtime/arena.h"
#include "xm_fixture.h"

namespace {

TEST(SdlAudio, TheHeardCountMovesSmoothlyAndNeverBack) {
  ASSERT_TRUE(sdl_audio_device.open(44100));
  // 88400 stereo frames last about two seconds at 44100 Hz, so the 600 ms loop ends well before
  // the ring wraps. The size passed to play is in bytes, two for each value.
  std::vector<int16_t> ring(88400 * 2, 0);
  sdl_audio_device.play(ring.data(), static_cast<uint32_t>(ring.size() * 2));
  const auto start = std::chrono::steady_clock::now();
  uint32_t last = 0;
  int moves = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    uint32_t now = sdl_audio_device.bytes_played();
    ASSERT_GE(now, last);
    // A frame is two 16-bit values, so the count must stop on whole frames of 4 bytes.
    EXPECT_EQ(now % 4, 0u);
    moves += now != last;
    last = now;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // About what played, less SDL's buffer (loosely: a loaded machine may delay its thread).
  EXPECT_GT(last, (seconds - 0.3) * 44100 * 4);
  // At 176400 bytes a second, 0.6 seconds allow a count between 52920 and 123480.
  EXPECT_LT(last, (seconds + 0.1) * 44100 * 4);
  // Polling every 5 ms gives at most about 120 looks in 600 ms.
  EXPECT_GT(moves, 40) << "it moves between callbacks, not only at them";
  sdl_audio_device.reset();
  EXPECT_EQ(sdl_audio_device.bytes_played(), 0u);
  sdl_audio_device.close();
}

// SDL reads the driver name from the environment, so an unknown name makes the open fail. The init
// must then return 0, leave no song behind and print both SDL's reason and the silent option.
TEST(SdlAudio, WithoutASoundDeviceMusicInitSaysWhyAndHowToPlaySilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ASSERT_EQ(arena_init(kArenaSize), 1);
  music_use_sound_device();
  std::vector<uint8_t> image = xm_image(xm_build(XmModule{}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(music_init_from_image(image.data(), nullptr), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot open the sound device: "), std::string::npos) << err;
  EXPECT_NE(err.find("no-such-driver"), std::string::npos) << "SDL's reason: " << err;
  EXPECT_NE(err.find("--no-sound"), std::string::npos) << err;
  EXPECT_EQ(music_song(), nullptr) << "nothing is loaded";
  arena_release();
  // The variable holds for the whole process; later tests need the dummy driver back.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
