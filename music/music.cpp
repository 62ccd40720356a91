#include "music/music.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/player.h"
#include "music/stream.h"
#include "music/synth.h"
#include "music/wav_render.h"
#include "music/xm_export.h"
#include "music/xm_loader.h"
#include "platform/sdl_audio.h"
#include "platform/virtual_audio.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/report.h"
#include "runtime/song_position.h"

namespace {

// The name handed to the stream's open; the memory stream ignores it.
constexpr char kModuleStreamName[] = "bullshit";

struct MusicState {
  Song* song;
  unsigned char* module_file;  // the chosen module file's bytes, kept for the run
  int module_file_size;
  bool clock_only;  // started without a Song: the position follows the clock
  bool main_thread_rendering;  // no output thread: the owner calls player_catch_up
  const char* hint;  // what a user can do about the last failure, or null
};

constexpr char kNoSoundHint[] = "Run with --no-sound to play the show without a sound device.";

MusicState music;

uint32_t image_count(const unsigned char* image) {
  return static_cast<uint32_t>(image[0]) | static_cast<uint32_t>(image[1]) << 8 |
         static_cast<uint32_t>(image[2]) << 16 | static_cast<uint32_t>(image[3]) << 24;
}

void register_memory_stream(const unsigned char* data, int size) {
  stream_set_image(data, size);
  set_stream_callbacks(mem_open, mem_close, mem_read, mem_seek, mem_tell);
}

// Reads a whole file of at most kModuleFileLimit bytes; null with a reason.
unsigned char* read_module_file(const char* path, int* size, const char** reason) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    *reason = std::strerror(errno);
    return nullptr;
  }
  size_t capacity = 1 << 16, used = 0;
  auto* data = static_cast<unsigned char*>(std::malloc(capacity));
  while (data) {
    if (used == capacity) {
      if (capacity > static_cast<size_t>(kModuleFileLimit)) break;
      capacity *= 2;
      auto* grown = static_cast<unsigned char*>(std::realloc(data, capacity));
      if (!grown) {
        std::free(data);
        data = nullptr;
        break;
      }
      data = grown;
    }
    size_t n = std::fread(data + used, 1, capacity - used, file);
    used += n;
    if (n == 0) break;
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (!data) *reason = "out of memory";
  else if (failed) *reason = "read error";
  else if (used > static_cast<size_t>(kModuleFileLimit)) *reason = "larger than 64 MiB";
  else {
    *size = static_cast<int>(used);
    return data;
  }
  std::free(data);
  return nullptr;
}

// Runs `work` over the loaded module with its own arena and the virtual
// device, then shuts the music down and restores the device choice.
// `path` names the run in its failure lines.
template <typename Work>
int with_offline_music(const unsigned char* image, const char* path, Work&& work) {
  const bool own_arena = arena_remaining() == 0;
  if (own_arena && !arena_init(kArenaSize)) {
    std::fprintf(stderr, "%s: out of memory\n", path);
    return 1;
  }
  const AudioDevice* device = player_selected_device();
  player_select_device(&virtual_audio_device);
  virtual_audio_set_clock(nullptr);
  int status = 1;
  if (music_init_from_image(image, synth_fill_sample)) status = work(music.song);
  else std::fprintf(stderr, "%s: the module cannot be loaded\n", path);
  music_shutdown();
  player_select_device(device);
  if (own_arena) arena_release();
  return status;
}

}  // namespace

const char* music_failure_hint() { return music.hint ? music.hint : ""; }

int music_init_from_image(const unsigned char* image, SampleSynthCallback synth) {
  music.hint = nullptr;
  if (music.song) music_shutdown();  // one Song at a time
  if (music.module_file) {
    register_memory_stream(music.module_file, music.module_file_size);
    synth = nullptr;  // a module from elsewhere carries its own samples
  } else {
    uint32_t count = image_count(image);
    register_memory_stream(image + 4, count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(count));
  }
  if (!player_open_output(kOutputRate)) {
    if (player_selected_device() == &sdl_audio_device) {
      music.hint = kNoSoundHint;
      std::fprintf(stderr, "%s\n", kNoSoundHint);
    }
    return 0;
  }
  music.song = song_load(kModuleStreamName, synth);
  if (!music.song) {
    std::fprintf(stderr, "The module cannot be loaded: %s\n", song_load_error());
    return 0;
  }
  // The show's own song keeps the arithmetic it was written for; other modules get the full effect set.
  music.song->embedded_effects = music.module_file ? 0 : 1;
  return 1;
}

// Without a loaded Song (no music_init ran: a run whose init table has no
// music), the controls follow the show clock at the show's tempo, 6 ticks of
// 787 frames at 44100 Hz a row, so that the Timeline can still be walked.
int music_start() {
  if (!music.song) {
    music.clock_only = true;
    return 1;
  }
  bool started = music.main_thread_rendering ? player_start_without_thread(music.song) : player_start(music.song);
  return started ? 1 : 0;
}

void music_render_on_main_thread(bool on) { music.main_thread_rendering = on; }

// Playing once blocks of this song have been rendered (player_start renders
// the whole ring before it returns). The rendered frames grow at any tempo;
// the song time, in whole milliseconds per piece, stays 0 for ticks of 44
// frames or fewer.
int music_is_playing() {
  if (!music.song) return music.clock_only ? 1 : 0;
  return player_song() == music.song && player_rendered_frames() > 0 ? 1 : 0;
}

int music_has_ended() { return music.song && player_loops(music.song) > 0 ? 1 : 0; }

int song_position() {
  if (!music.song) {
    constexpr double kSecondsPerRow = 6.0 * 787.0 / 44100.0;
    constexpr int kRowsPerOrder = 64;  // as the show's own song has them
    double rows = music.clock_only ? now_seconds() / kSecondsPerRow : 0.0;
    const int played = rows > 0 && rows < 1e9 ? static_cast<int>(rows) : 0;  // 0 before the clock is set up
    return song_position_make(played / kRowsPerOrder, played % kRowsPerOrder);
  }
  return song_position_make(player_order(music.song), player_row(music.song));
}

int music_shutdown() {
  music.clock_only = false;
  player_stop(music.song);  // before the Song goes: the output thread plays it
  song_free(music.song);
  music.song = nullptr;
  player_close_output();
  return 1;
}

Song* music_song() { return music.song; }

int music_use_module_file(const char* path) {
  const char* reason = "";
  int size = 0;
  unsigned char* data = read_module_file(path, &size, &reason);
  if (!data) {
    report_failure(path, "%s", reason);
    return 1;
  }
  // Checked now, before anything else runs: through a stream that needs no arena.
  stream_set_image(data, size);
  set_stream_callbacks(heap_open, heap_close, mem_read, mem_seek, mem_tell);
  Song* check = song_load(path, nullptr);
  if (!check) {
    report_failure(path, "%s", song_load_error());
    std::free(data);
    return 1;
  }
  song_free(check);
  std::free(music.module_file);
  music.module_file = data;
  music.module_file_size = size;
  register_memory_stream(data, size);
  return 0;
}

bool music_module_file_chosen() { return music.module_file != nullptr; }

void music_use_embedded_module() {
  std::free(music.module_file);
  music.module_file = nullptr;
  music.module_file_size = 0;
}

void music_use_virtual_output(double (*clock)()) {
  player_select_device(&virtual_audio_device);
  virtual_audio_set_clock(clock);
}

void music_use_silent_output() { music_use_virtual_output(audio_steady_clock); }

void music_use_sound_device() { player_select_device(&sdl_audio_device); }

int music_render_wav_from_image(const unsigned char* image, const char* path, int end_position) {
  return with_offline_music(image, path, [&](Song* song) { return wav_render(song, path, end_position); });
}

int music_export_module_from_image(const unsigned char* image, const char* path, int orders) {
  // A module file is written whole; `orders` cuts only the image's module.
  return with_offline_music(image, path, [&](Song* song) {
    return xm_export_song(song, path, music.module_file ? 0 : orders) ? 0 : 1;
  });
}

bool music_stretch_frames_from_image(const unsigned char* image, const char* label, int from_position,
                                     int end_position, uint64_t limit, uint64_t* frames) {
  return with_offline_music(image, label, [&](Song* song) {
    *frames = song_stretch_frames(song, from_position, end_position, limit);
    return 0;
  }) == 0;
}
