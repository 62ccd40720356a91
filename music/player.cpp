#include "music/player.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "music/mixer.h"
#include "music/replayer.h"
#include "music/song.h"
#include "music/stream.h"
#include "platform/aligned_memory.h"
#include "platform/sdl_audio.h"

namespace {

constexpr int kBlockMs = 20;
constexpr int kBufferMs = 1000;
constexpr int kFrameBytes = 4;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

struct PlayerState {
  const AudioDevice* device = &sdl_audio_device;
  bool device_open = false;
  int rate = kOutputRate;
  float inverse_rate = 1.0f / kOutputRate;
  int block_length = 0;
  int ring_length = 0;

  int16_t* ring = nullptr;  // kept until the device lets go of it
  float* mix = nullptr;     // 16-byte aligned
  // Each record packed into one value, so that a reader never sees half of one.
  std::atomic<uint64_t>* records = nullptr;
  int write_index = 0;  // touched only by whoever renders
  uint32_t last_bytes = 0;  // the device's last count, to extend it past 2^32
  uint64_t played_bytes = 0;

  std::atomic<Song*> song{nullptr};
  std::atomic<int> published{0};
  // Frames rendered since the start: it grows with every block whatever the
  // tempo, unlike the song time in whole milliseconds.
  std::atomic<uint64_t> rendered_frames{0};
  std::atomic<bool> stop_request{false};
  std::atomic<bool> busy{false};
  std::atomic<bool> thread_finished{true};
  std::thread thread;
};

PlayerState player;

static_assert(kRingBlocks == kAudioRingBlocks, "the devices expect the ring in these blocks");

uint64_t pack_record(const Song* s) {
  return uint64_t{static_cast<uint8_t>(s->order)} | uint64_t{static_cast<uint8_t>(s->row)} << 8 |
         uint64_t{static_cast<uint16_t>(s->loops)} << 16 | uint64_t{static_cast<uint32_t>(s->time)} << 32;
}

PositionRecord unpack_record(uint64_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<int32_t>(v >> 32),
          static_cast<uint16_t>(v >> 16)};
}

// The record of the block heard. The block at the published index is the
// next one the thread rewrites, so a read that overlaps its rewrite could see
// the block of the next ring (two seconds ahead). The thread publishes before
// it rewrites; a read that sees the index move while it read tries again.
PositionRecord published_record() {
  if (!player.records) return {};
  for (;;) {
    int index = player.published.load(std::memory_order_acquire);
    uint64_t record = player.records[index].load(std::memory_order_acquire);
    if (player.published.load(std::memory_order_acquire) == index) return unpack_record(record);
  }
}

void release_buffers() {
  aligned_memory_free(player.mix);
  player.mix = nullptr;
  delete[] player.records;
  player.records = nullptr;
}

void release_ring() {
  std::free(player.ring);
  player.ring = nullptr;
}

// Real-time scheduling where the system grants it; normal priority otherwise.
void ask_for_real_time() {
#ifdef __EMSCRIPTEN__
  // A page's sound is rendered on its main thread: there is no thread to raise.
#else
  sched_param param = {};
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
#endif
}

bool start_playback(Song* song, bool with_thread) {
  if (!song) return false;
  player_stop(song);
  if (!player.device_open) return false;
  // Voices may still point into a Song freed since the last start.
  mixer_reset(player.rate);
  replay_start(song);

  // The device may still loop the previous ring: stop it before letting go.
  player.device->reset();
  release_ring();
  const size_t ring_bytes = static_cast<size_t>(player.ring_length) * kFrameBytes;
  const size_t mix_bytes = static_cast<size_t>(player.ring_length) * 2 * sizeof(float);
  player.ring = static_cast<int16_t*>(std::calloc(ring_bytes, 1));
  player.mix = static_cast<float*>(aligned_memory_alloc(16, mix_bytes));
  player.records = new (std::nothrow) std::atomic<uint64_t>[kRingBlocks]();
  if (!player.ring || !player.mix || !player.records) {
    release_buffers();
    release_ring();
    return false;
  }
  std::memset(player.mix, 0, mix_bytes);
  player.song.store(song, std::memory_order_release);

  player.write_index = 0;
  player.rendered_frames.store(0, std::memory_order_relaxed);
  do render_block();
  while (player.write_index != 0);

  player.last_bytes = 0;
  player.played_bytes = 0;
  player.published.store(0, std::memory_order_release);
  player.device->play(player.ring, static_cast<uint32_t>(ring_bytes));
  player.stop_request.store(false);
  if (with_thread) {
    player.thread_finished.store(false);
    player.thread = std::thread(output_thread);
  }
  return true;
}

}  // namespace

void player_select_device(const AudioDevice* device) { player.device = device ? device : &sdl_audio_device; }

const AudioDevice* player_selected_device() { return player.device; }

bool player_open_output(int rate) {
  if (!stream_callbacks_registered()) return false;
  player_close_output();
  if (rate < 8000 || rate > 192000) return false;
  if (!player.device->open(rate)) return false;
  player.device_open = true;
  player.rate = rate;
  player.inverse_rate = 1.0f / static_cast<float>(rate);
  player.block_length = ((rate * kBlockMs) / 1000 + 3) & ~3;
  player.ring_length = (kBufferMs / kBlockMs) * player.block_length * 2;
  mixer_reset(rate);
  return true;
}

void player_close_output() {
  if (!player.device_open) return;
  player.device->reset();
  player.device->close();
  player.device_open = false;
  release_ring();
}

bool player_start(Song* song) { return start_playback(song, true); }

bool player_start_without_thread(Song* song) { return start_playback(song, false); }

bool player_stop(Song* song) {
  if (!song) return false;
  player.stop_request.store(true);
  player_wait_idle();
  if (player.thread.joinable()) player.thread.join();  // it sets thread_finished on its way out
  player.song.store(nullptr, std::memory_order_release);
  release_buffers();
  return true;
}

void render_block() {
  Song* song = player.song.load(std::memory_order_acquire);
  if (!song || !player.mix) return;
  const int b = player.write_index;
  const int length = player.block_length;
  float* mix = player.mix + static_cast<size_t>(b) * length * 2;
  std::memset(mix, 0, sizeof(float) * 2 * static_cast<size_t>(length));
  int done = 0;
  int left = song->samples_left;
  while (done < length) {
    if (left == 0) {
      if (song->tick_handler) song->tick_handler(song);
      left = song->samples_per_tick;  // read after the tick: a tempo change applies at once
    }
    int n = left < length - done ? left : length - done;
    mix_voices(mix + 2 * done, n);
    done += n;
    left -= n;
    // Truncated for each piece, so the time runs slightly slow (17 ms for a
    // 787-frame tick), as the show's timing expects.
    song->time += static_cast<int>(n * double{player.inverse_rate} * 1000.0);
  }
  player.records[b].store(pack_record(song), std::memory_order_release);
  song->samples_left = left;
  float_to_pcm16(player.ring + static_cast<size_t>(b) * length * 2, mix, length);
  player.device->ring_written();
  player.rendered_frames.fetch_add(static_cast<uint64_t>(length), std::memory_order_release);
  player.write_index = b + 1 == kRingBlocks ? 0 : b + 1;
}

void player_catch_up() {
  uint32_t bytes = player.device->bytes_played();
  player.played_bytes += bytes - player.last_bytes;  // the 32-bit count extended
  player.last_bytes = bytes;
  const uint64_t frames = player.played_bytes / kFrameBytes;
  const int playing = static_cast<int>((frames % static_cast<uint64_t>(player.ring_length)) / player.block_length);
  while (playing != player.write_index) {
    player.busy.store(true);
    // The device has left the block at the write index: the next one is heard
    // now (its record is a ring old), and this one is rendered afresh.
    int next = player.published.load(std::memory_order_relaxed) + 1;
    player.published.store(next == kRingBlocks ? 0 : next, std::memory_order_release);
    render_block();
    player.busy.store(false);
  }
}

void output_thread() {
  ask_for_real_time();
  while (!player.stop_request.load()) {
    player_catch_up();
    std::this_thread::sleep_for(kPollInterval);
  }
  player.thread_finished.store(true);
}

int player_order(const Song* song) { return song ? published_record().order : 0; }
int player_row(const Song* song) { return song ? published_record().row : 0; }
int player_time(const Song* song) { return song ? published_record().time : 0; }
int player_loops(const Song* song) { return song ? published_record().loops : 0; }

uint64_t player_rendered_frames() {
  return player.song.load(std::memory_order_acquire) ? player.rendered_frames.load(std::memory_order_acquire) : 0;
}

Song* player_song() { return player.song.load(std::memory_order_acquire); }

void player_wait_idle() {
  while (player.busy.load()) std::this_thread::yield();
}

int player_output_rate() { return player.rate; }
int player_block_length() { return player.block_length; }
int player_ring_length() { return player.ring_length; }
int player_write_index() { return player.write_index; }
int player_published_index() { return player.published.load(std::memory_order_acquire); }

PositionRecord player_record(int block) {
  if (!player.records || block < 0 || block >= kRingBlocks) return {};
  return unpack_record(player.records[block].load(std::memory_order_acquire));
}

const int16_t* player_block_pcm(int block) {
  if (!player.ring || block < 0 || block >= kRingBlocks) return nullptr;
  return player.ring + static_cast<size_t>(block) * player.block_length * 2;
}
