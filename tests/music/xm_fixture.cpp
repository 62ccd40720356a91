/*
 * Writes XM modules from plain descriptions, so that tests can state exactly which bytes the
 * loader gets, and provides the helpers to load, play, edit and measure them. xm_build emits
 * header, patterns and instruments in file order, relying on pack for cells and body_bytes for
 * sample deltas. xm_load and xm_open_virtual_output both register the heap stream callbacks, since
 * loading and opening the output depend on them. xm_layout goes the other way and finds the
 * offsets of the parts in finished bytes.
 */
#include "xm_fixture.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "music/player.h"
#include "music/stream.h"
#include "music/xm_loader.h"
#include "platform/virtual_audio.h"

namespace {

// Numbers are written low byte first, whatever the host's byte order: u16(0x0104) gives 04 01.
// Bits above the written width are dropped.
struct Bytes {
  std::vector<uint8_t> v;
  void u8(uint32_t x) { v.push_back(static_cast<uint8_t>(x)); }
  void u16(uint32_t x) {
    u8(x);
    u8(x >> 8);
  }
  void u32(uint32_t x) {
    u16(x & 0xFFFF);
    u16(x >> 16);
  }
  void zeros(size_t n) { v.insert(v.end(), n, 0); }
  void append(const std::vector<uint8_t>& b) { v.insert(v.end(), b.begin(), b.end()); }
};

// Cells missing from the description count as empty and become a single 0x80. A note 49 alone
// becomes 0x81, 0x31.
std::vector<uint8_t> pack(const XmPattern& p, int channels) {
  std::vector<uint8_t> out;
  for (int c = 0; c < p.rows * channels; ++c) {
    XmCell cell = c < static_cast<int>(p.cells.size()) ? p.cells[c] : XmCell{};
    uint8_t f[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
    uint8_t mask = 0;
    for (int k = 0; k < 5; ++k)
      if (f[k]) mask |= static_cast<uint8_t>(1 << k);
    // With all five fields present the mask byte would only add length, so the fields stand alone.
    // The reader knows this form by a first byte with bit 7 clear, so the note must be below 128.
    if (mask == 0x1F) {
      out.insert(out.end(), f, f + 5);
      continue;
    }
    out.push_back(static_cast<uint8_t>(0x80 | mask));
    for (int k = 0; k < 5; ++k)
      if (mask & (1 << k)) out.push_back(f[k]);
  }
  return out;
}

// Stores each value as the difference from the one before: 5, 6, 7 becomes 5, 1, 1. Differences
// wrap at the sample width, and the decoder's sum wraps back the same way.
std::vector<uint8_t> body_bytes(const XmSample& s) {
  if (s.use_raw) return s.raw;
  Bytes b;
  int previous = 0;
  for (int16_t value : s.values) {
    if (s.bits == 16) b.u16(static_cast<uint16_t>(value - previous));
    else b.u8(static_cast<uint8_t>(value - previous));
    previous = value;
  }
  return b.v;
}

}  // namespace

std::vector<uint8_t> xm_build(const XmModule& m) {
  Bytes b;
  for (char c : std::string_view("Extended Module: ")) b.u8(static_cast<uint8_t>(c));
  b.zeros(20);
  b.u8(0x1A);
  b.zeros(20);
  b.u16(0x0104);
  // The header size counts from this field itself, at offset 60: 4 bytes, eight 16-bit fields and
  // 256 orders make 276, so the patterns begin at 336.
  b.u32(276);
  // A negative song_length, pattern_count or sample_count means the real number; any other value
  // is written as given, even if it disagrees with the data.
  b.u16(m.song_length >= 0 ? m.song_length : static_cast<int>(m.orders.size()));
  b.u16(m.restart);
  b.u16(m.channels);
  b.u16(m.pattern_count >= 0 ? m.pattern_count : static_cast<int>(m.patterns.size()));
  b.u16(static_cast<uint32_t>(m.instruments.size()));
  b.u16(m.flags);
  b.u16(m.speed);
  b.u16(m.bpm);
  for (int k = 0; k < 256; ++k) b.u8(k < static_cast<int>(m.orders.size()) ? m.orders[k] : 0);
  for (const XmPattern& p : m.patterns) {
    std::vector<uint8_t> data = p.use_raw ? p.raw : pack(p, m.channels);
    // The pattern header's own size: 4 + 1 + 2 + 2 bytes.
    b.u32(9);
    b.u8(0);
    b.u16(p.rows);
    b.u16(static_cast<uint32_t>(data.size()));
    b.append(data);
  }
  for (const XmInstrument& ins : m.instruments) {
    const size_t start = b.v.size();
    const int count = ins.sample_count >= 0 ? ins.sample_count : static_cast<int>(ins.samples.size());
    b.u32(ins.header_size);
    b.zeros(23);
    b.u16(count);
    // 29 bytes are already written (4 + 23 + 2). The remaining fields follow if there are samples
    // or if the stated size has room for more.
    if (count > 0 || ins.header_size > 29) {
      b.u32(40);
      b.v.insert(b.v.end(), ins.keymap, ins.keymap + 96);
      for (int k = 0; k < 12; ++k) {
        EnvelopePoint p = k < static_cast<int>(ins.volume.points.size()) ? ins.volume.points[k] : EnvelopePoint{};
        b.u16(p.x);
        b.u16(p.y);
      }
      b.zeros(48);  // panning envelope
      b.u8(static_cast<uint32_t>(ins.volume.points.size()));
      b.u8(0);
      b.u8(ins.volume.sustain);
      b.u8(ins.volume.loop_start);
      b.u8(ins.volume.loop_end);
      b.zeros(3);
      b.u8(ins.volume.type);
      b.zeros(5);
      b.u16(ins.fadeout);
    }
    // Pad (or cut) the instrument header to its stated size.
    b.v.resize(start + ins.header_size, 0);
    for (const XmSample& s : ins.samples) {
      // The file states lengths and loop points in bytes, the description in values.
      const uint32_t width = s.bits == 16 ? 2 : 1;
      b.u32(static_cast<uint32_t>(body_bytes(s).size()));
      b.u32(s.loop_start * width);
      b.u32(s.loop_length * width);
      b.u8(s.volume);
      b.u8(static_cast<uint8_t>(s.finetune));
      b.u8(static_cast<uint32_t>(s.loop | (s.bits == 16 ? 0x10 : 0)));
      b.u8(s.panning);
      b.u8(static_cast<uint8_t>(s.relative_note));
      // Fills the sample header up to 40 bytes: 12 for the three sizes, 5 single bytes and these
      // 23.
      b.zeros(23);
    }
    // The bodies follow only after all of the instrument's sample headers, hence the second loop.
    for (const XmSample& s : ins.samples) b.append(body_bytes(s));
  }
  return b.v;
}

std::vector<uint8_t> xm_image(const std::vector<uint8_t>& module) {
  Bytes b;
  b.u32(static_cast<uint32_t>(module.size()));
  b.append(module);
  return b.v;
}

void xm_set(XmPattern& pattern, int channels, int row, int channel, XmCell cell) {
  size_t at = static_cast<size_t>(row * channels + channel);
  // The first use enlarges the grid to the full pattern, so rows must be set beforehand and the
  // cell must lie inside rows * channels.
  if (pattern.cells.size() <= at) pattern.cells.resize(static_cast<size_t>(pattern.rows * channels));
  pattern.cells[at] = cell;
}

XmInstrument xm_instrument(const XmSample& sample) {
  XmInstrument ins;
  ins.samples = {sample};
  return ins;
}

// The stream gets only a pointer and a size, so the vector must stay alive and unchanged during
// the load. The caller frees the returned song.
Song* xm_load(const std::vector<uint8_t>& module, SampleSynthCallback synth) {
  stream_set_image(module.data(), static_cast<int>(module.size()));
  set_stream_callbacks(heap_open, heap_close, mem_read, mem_seek, mem_tell);
  return song_load("fixture", synth);
}

bool xm_open_virtual_output(int rate) {
  // player_open_output refuses to open without registered stream callbacks, so this comes first.
  set_stream_callbacks(heap_open, heap_close, mem_read, mem_seek, mem_tell);
  player_select_device(&virtual_audio_device);
  virtual_audio_set_clock(nullptr);
  return player_open_output(rate);
}

// Builds a repeatable song from formulas alone, without random numbers, so two calls describe the
// same module. The 31 orders run through patterns 0 to 17 and then 0 to 12.
XmModule xm_busy_song() {
  XmModule m;
  m.channels = 14;
  m.speed = 6;
  m.bpm = 140;
  m.orders.clear();
  for (int k = 0; k < 31; ++k) m.orders.push_back(static_cast<uint8_t>(k % 18));
  // Six looping instruments: saw, square, sine, noise-ish, ping-pong pad, 8-bit bell.
  for (int i = 0; i < 6; ++i) {
    XmSample s;
    const int length = 2000 + 700 * i;
    s.bits = i == 5 ? 8 : 16;
    for (int k = 0; k < length; ++k) {
      double t = static_cast<double>(k) / length;
      double v = i == 0 ? 2 * std::fmod(t * 16, 1.0) - 1
               : i == 1 ? (std::fmod(t * 8, 1.0) < 0.5 ? 0.7 : -0.7)
               : i == 3 ? std::sin(k * 1.7) * std::sin(k * 0.013)
                        : std::sin(t * 2 * M_PI * (4 + i));
      // The 8-bit scale of 90 keeps values inside a signed byte.
      s.values.push_back(static_cast<int16_t>(v * (s.bits == 16 ? 12000 : 90)));
    }
    s.loop = i == 4 ? 2 : 1;
    // The loop runs from the first quarter to the end: length 2000 gives start 500 and loop length
    // 1500.
    s.loop_start = static_cast<uint32_t>(length / 4);
    s.loop_length = static_cast<uint32_t>(length - length / 4);
    s.volume = static_cast<uint8_t>(40 + 4 * i);
    s.panning = static_cast<uint8_t>(30 + 40 * i);
    s.finetune = static_cast<int8_t>(i * 10 - 20);
    XmInstrument ins = xm_instrument(s);
    ins.volume.points = {{0, 64}, {8, 48}, {40, 32}, {80, 20}};
    ins.volume.type = kEnvelopeOn | kEnvelopeSustain;
    ins.volume.sustain = 2;
    ins.fadeout = 128;
    m.instruments.push_back(ins);
  }
  m.patterns.clear();
  static const uint8_t kEffects[][2] = {{4, 0x46}, {0, 0x37}, {10, 0x02}, {8, 0x40}, {0, 0}, {12, 0x30}};
  for (int p = 0; p < 18; ++p) {
    XmPattern pattern;
    for (int row = 0; row < 64; ++row)
      for (int ch = 0; ch < m.channels; ++ch) {
        XmCell cell = {};
        // Adding the channel staggers the notes, so each channel starts one every fourth row. The
        // notes stay within 37 to 72.
        if ((row + ch) % 4 == 0) {
          cell.note = static_cast<uint8_t>(37 + (p * 5 + row / 4 + ch * 3) % 36);
          cell.instrument = static_cast<uint8_t>(1 + (ch + p) % 6);
        }
        const uint8_t* fx = kEffects[(row / 2 + ch + p) % 6];
        cell.effect = fx[0];
        cell.parameter = fx[1];
        if (row % 16 == 8) cell.volume = static_cast<uint8_t>(0x30 + ch);
        xm_set(pattern, m.channels, row, ch, cell);
      }
    m.patterns.push_back(pattern);
  }
  return m;
}

uint32_t xm_get32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  // The top byte is made unsigned before the shift, because a value of 128 or more moved by 24
  // would not fit a signed int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t xm_get16(const std::vector<uint8_t>& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Unlike the readers, the writers do not check the range: at and the bytes after it must already
// exist.
void xm_put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

void xm_put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Follows the sizes stored in the bytes, so it reflects edits made after xm_build. On false, the
// parts found so far remain in l but end is not set. Sample headers are taken to be 40 bytes, as
// xm_build writes them.
bool xm_layout(const std::vector<uint8_t>& b, XmLayout* l) {
  *l = {};
  // 80 bytes cover the fixed fields up to the tempo, including the counts at 70 and 72.
  if (b.size() < 80) return false;
  l->patterns_at = 60 + static_cast<size_t>(xm_get32(b, 60));
  size_t at = l->patterns_at;
  for (int p = 0; p < xm_get16(b, 70); ++p) {
    XmPatternAt pa = {at, at + xm_get32(b, at), xm_get16(b, at + 7)};
    l->patterns.push_back(pa);
    at = pa.data + pa.packed;
    if (at > b.size()) return false;
  }
  for (int i = 0; i < xm_get16(b, 72); ++i) {
    XmInstrumentAt ia = {};
    ia.start = at;
    // The sample count lies after the 4-byte size and 23 further bytes. Reads beyond the end give
    // 0, so a cut module leads to the size check below.
    const int samples = xm_get16(b, at + 27);
    ia.sample_headers = at + xm_get32(b, at);
    at = ia.sample_headers + 40 * static_cast<size_t>(samples);
    for (int s = 0; s < samples; ++s) {
      ia.bodies.push_back(at);
      ia.bytes.push_back(xm_get32(b, ia.sample_headers + 40 * static_cast<size_t>(s)));
      at += ia.bytes.back();
    }
    l->instruments.push_back(ia);
    if (at > b.size()) return false;
  }
  l->end = at;
  return true;
}
