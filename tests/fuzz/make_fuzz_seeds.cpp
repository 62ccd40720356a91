// Writes the fuzz target's generated seeds into a directory: small modules
// that between them reach every part of the loader and the replayer's
// busiest paths (tempo and speed changes, pattern loops, jumps and breaks,
// short ping-pong loops played high, envelopes, 32 channels).
//   make_fuzz_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "xm_fixture.h"

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

XmSample tone(int length, int bits, uint8_t loop, uint32_t loop_start, uint32_t loop_length) {
  XmSample s;
  s.bits = bits;
  for (int k = 0; k < length; ++k) s.values.push_back(static_cast<int16_t>((k % 16 < 8 ? 1 : -1) * (bits == 16 ? 9000 : 60)));
  s.loop = loop;
  s.loop_start = loop_start;
  s.loop_length = loop_length;
  return s;
}

// One pattern per entry of `effects`, every channel playing a note with that
// effect on every fourth row.
XmModule effects_module(int channels, const std::vector<XmCell>& effects) {
  XmModule m;
  m.channels = channels;
  m.speed = 3;
  XmInstrument pad = xm_instrument(tone(64, 16, 2, 8, 3));  // a tiny ping-pong loop: folds many times a block
  pad.volume.points = {{0, 64}, {3, 10}, {6, 50}, {12, 0}};
  pad.volume.type = kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop;
  pad.volume.sustain = 2;
  pad.volume.loop_start = 1;
  pad.volume.loop_end = 2;
  pad.fadeout = 2000;
  m.instruments = {pad, xm_instrument(tone(300, 8, 1, 100, 150)), xm_instrument(tone(40, 16, 0, 0, 0))};
  m.patterns.clear();
  m.orders.clear();
  for (size_t p = 0; p < effects.size(); ++p) {
    XmPattern pattern;
    pattern.rows = 16;
    for (int row = 0; row < pattern.rows; row += 2)
      for (int ch = 0; ch < channels; ++ch) {
        XmCell cell = effects[p];
        if (row % 4 == 0) {
          cell.note = static_cast<uint8_t>(row % 8 == 0 ? 90 - ch : 20 + ch);
          cell.instrument = static_cast<uint8_t>(1 + (ch + row / 4) % 3);
        }
        if (row % 8 == 6) cell = {97, 0, 0, 0, 0};  // key off
        xm_set(pattern, channels, row, ch, cell);
      }
    m.patterns.push_back(pattern);
    m.orders.push_back(static_cast<uint8_t>(p));
  }
  m.orders.push_back(0);
  m.restart = 1;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Seed {
    const char* name;
    XmModule module;
  };
  const Seed seeds[] = {
      {"busy.xm", xm_busy_song()},
      {"tempo.xm", effects_module(4, {{0, 0, 0, 0xF, 0x01}, {0, 0, 0, 0xF, 0x1F}, {0, 0, 0, 0xF, 0x20},
                                      {0, 0, 0, 0xF, 0xFF}, {0, 0, 0, 0xF, 0x00}})},
      {"flow.xm", effects_module(2, {{0, 0, 0, 0xE, 0x60}, {0, 0, 0, 0xE, 0x62}, {0, 0, 0, 0xB, 0x00},
                                     {0, 0, 0, 0xD, 0x10}, {0, 0, 0, 0xE, 0xE3}})},
      {"pitch.xm", effects_module(8, {{0, 0, 0, 0x1, 0xFF}, {0, 0, 0, 0x2, 0xFF}, {0, 0, 0x65, 0x3, 0x20},
                                      {0, 0, 0xB8, 0x4, 0x8F}, {0, 0, 0, 0x0, 0x47}})},
      {"volume.xm", effects_module(6, {{0, 0, 0x50, 0xA, 0x0F}, {0, 0, 0x7F, 0x7, 0xF4}, {0, 0, 0xD8, 0x11, 0xF0},
                                       {0, 0, 0, 0x1B, 0x38}, {0, 0, 0, 0x1D, 0x21}, {0, 0, 0, 0x14, 0x02}})},
      {"wide.xm", effects_module(32, {{0, 0, 0, 0x8, 0x00}, {0, 0, 0xC0, 0x19, 0x0F}, {0, 0, 0, 0x10, 0x40}})},
  };
  for (const Seed& s : seeds)
    if (!write(dir + "/" + s.name, xm_build(s.module))) {
      std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/%s\n", dir.c_str(), s.name);
      return 1;
    }
  return 0;
}
