#include "platform/web/audio_web.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr uint32_t kFrameBytes = 4;

struct WebAudioState {
  const unsigned char* ring = nullptr;
  uint32_t ring_bytes = 0;
  uint64_t posted = 0;  // bytes handed to the worklet since play
  uint64_t heard = 0;   // the last count reported, so that it never moves back
};

WebAudioState web;

// The page's sound: Module.inviteAudio = {context, node, played, generation}.
// Each play starts a new generation; the worklet's reports of an older one
// are ignored.
EM_JS(int, js_audio_available, (), { return Module.inviteAudio && Module.inviteAudio.node ? 1 : 0; });

EM_JS(int, js_audio_rate, (), { return Module.inviteAudio.context.sampleRate | 0; });

EM_JS(void, js_audio_start, (), {
  const audio = Module.inviteAudio;
  audio.generation = (audio.generation | 0) + 1;
  audio.played = 0;
  const generation = audio.generation;
  audio.node.port.onmessage = (event) => {
    if (event.data.generation == generation) audio.played = event.data.played;
  };
  audio.node.port.postMessage({type: "reset", generation: generation});
});

// A copy of `bytes` bytes of 16-bit stereo, handed over without a second copy.
EM_JS(void, js_audio_post, (const void* pcm, uint32_t bytes), {
  const samples = new Int16Array(HEAPU8.buffer.slice(pcm, pcm + bytes));
  Module.inviteAudio.node.port.postMessage({type: "pcm", samples: samples}, [samples.buffer]);
});

// Frames heard: those the worklet has played less what still waits in the
// output's own buffer.
EM_JS(double, js_audio_heard, (), {
  const audio = Module.inviteAudio;
  const latency = audio.context.outputLatency || audio.context.baseLatency || 0;
  return Math.max(0, audio.played - Math.round(latency * audio.context.sampleRate));
});

EM_JS(void, js_audio_stop, (), {
  const audio = Module.inviteAudio;
  audio.generation = (audio.generation | 0) + 1;
  audio.played = 0;
  audio.node.port.postMessage({type: "reset", generation: audio.generation});
});

void post(uint64_t from, uint32_t bytes) {
  const auto at = static_cast<uint32_t>(from % web.ring_bytes);
  const uint32_t first = bytes < web.ring_bytes - at ? bytes : web.ring_bytes - at;
  js_audio_post(web.ring + at, first);
  if (first < bytes) js_audio_post(web.ring, bytes - first);
  web.posted += bytes;
}

bool web_open(int rate) {
  if (!js_audio_available()) {
    std::fputs("The browser gives the page no sound output.\n", stderr);
    return false;
  }
  if (js_audio_rate() != rate) {
    std::fprintf(stderr, "The page's sound output plays %d frames a second, not %d.\n", js_audio_rate(), rate);
    return false;
  }
  return true;
}

void web_play(const void* ring, uint32_t bytes) {
  js_audio_start();
  web.ring = static_cast<const unsigned char*>(ring);
  web.ring_bytes = bytes;
  web.posted = 0;
  web.heard = 0;
  post(0, bytes);  // the whole ring, rendered in advance
}

uint32_t web_bytes_played() {
  if (!web.ring) return 0;
  // Never past what was posted, never backwards.
  const double bytes = js_audio_heard() * kFrameBytes;
  const uint64_t heard = bytes < static_cast<double>(web.posted) ? static_cast<uint64_t>(bytes) : web.posted;
  if (heard > web.heard) web.heard = heard;
  return static_cast<uint32_t>(web.heard);  // the device's count wraps at 2^32
}

// The owner has rewritten the next of the ring's blocks: it follows what was
// posted before.
void web_ring_written() {
  if (web.ring) post(web.posted, web.ring_bytes / kAudioRingBlocks);
}

void web_reset() {
  if (web.ring) js_audio_stop();
  web = WebAudioState{};
}

void web_close() { web_reset(); }

}  // namespace

const AudioDevice web_audio_device = {
    "web audio", web_open, web_play, web_bytes_played, web_ring_written, web_reset, web_close,
};

bool web_audio_available() { return js_audio_available() != 0; }
