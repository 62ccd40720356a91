// Until the replayer is in, the song position follows the show clock at the
// song's tempo (speed 6 at 140 BPM: 6 ticks of 787 frames at 44100 Hz a row),
// so that the Timeline can be walked.
#include "music/music_control.h"
#include "runtime/clock.h"

namespace {
bool playing = false;
}

int music_start() {
  playing = true;
  return 1;
}

int music_is_playing() { return playing ? 1 : 0; }

int song_position() {
  constexpr double kSecondsPerRow = 6.0 * 787.0 / 44100.0;
  return playing ? static_cast<int>(now_seconds() / kSecondsPerRow) : 0;
}

int music_shutdown() {
  playing = false;
  return 1;
}
