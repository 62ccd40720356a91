// libFuzzer target: any bytes as a module. What loads is played on the
// virtual device for a budget of ticks, long enough to reach tempo and speed
// changes, pattern loops, jumps and breaks, the song's wrap to its restart
// position, and voices that fold back and forth through short loops.
#include <cstddef>
#include <cstdint>

#include "music/player.h"
#include "music/replayer.h"
#include "music/song.h"
#include "music/stream.h"
#include "music/xm_loader.h"
#include "platform/virtual_audio.h"

namespace {

// At 8000 Hz a tick is 78 to 625 frames: the budget is 20 s to 2 min of
// song, whatever its tempo.
constexpr int kTickBudget = 2000;
// A block of 160 frames holds at least a quarter of the slowest tick.
constexpr int kBlockBudget = 4 * kTickBudget;

int ticks;

void counting_tick(Song* song) {
  ++ticks;
  replay_tick(song);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool output_open = false;
  if (size > (1u << 20)) return 0;
  set_stream_callbacks(heap_open, heap_close, mem_read, mem_seek, mem_tell);
  if (!output_open) {
    player_select_device(&virtual_audio_device);
    output_open = player_open_output(8000);
  }
  stream_set_image(data, static_cast<int>(size));
  Song* song = song_load("fuzz", nullptr);
  if (!song) return 0;
  song->tick_handler = counting_tick;
  // Odd lengths play with the show's own effect subset, even ones with the
  // whole set, so both paths of the replayer are reached.
  song->embedded_effects = size & 1;
  ticks = 0;
  if (output_open && player_start_without_thread(song)) {
    // Until the budget is spent or the song has wrapped twice.
    for (int k = 0; k < kBlockBudget && ticks < kTickBudget && song->loops < 2; ++k) render_block();
    player_stop(song);
  }
  song_free(song);
  return 0;
}
