// libFuzzer target: any bytes as a module. What loads is played for a few
// blocks on the virtual device, so that the replayer and the mixer meet the
// same odd songs as the loader.
#include <cstddef>
#include <cstdint>

#include "music/player.h"
#include "music/song.h"
#include "music/stream.h"
#include "platform/virtual_audio.h"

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
  if (output_open && player_start_without_thread(song)) {
    for (int k = 0; k < 10; ++k) render_block();
    player_stop(song);
  }
  song_free(song);
  return 0;
}
