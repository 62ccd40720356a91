#include "tools/xm_writer.h"

#include <cmath>
#include <cstring>

namespace {

struct Out {
  std::vector<uint8_t>* bytes;
  void u8(int v) { bytes->push_back(static_cast<uint8_t>(v)); }
  void u16(int v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
  void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
  // A text field of exactly `size` bytes, padded with `pad`.
  void text(const std::string& s, size_t size, char pad) {
    for (size_t i = 0; i < size; ++i) u8(i < s.size() ? s[i] : pad);
  }
  void zeros(size_t n) { bytes->insert(bytes->end(), n, 0); }
};

constexpr int kInstrumentHeader = 263;  // with one or more samples
constexpr int kEmptyInstrumentHeader = 33;
constexpr int kSampleHeader = 40;

// A cell: the mask byte 0x80 | which fields follow, then those fields.
void pack_cell(Out* o, const ScoreCell& c) {
  const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
  int mask = 0;
  for (int k = 0; k < 5; ++k)
    if (fields[k]) mask |= 1 << k;
  if (mask == 31) {
    for (uint8_t f : fields) o->u8(f);
    return;
  }
  o->u8(0x80 | mask);
  for (int k = 0; k < 5; ++k)
    if (fields[k]) o->u8(fields[k]);
}

bool write_pattern(Out* o, const Score& score, const ScorePattern& p, std::string* error) {
  std::vector<uint8_t> packed;
  Out data{&packed};
  for (int r = 0; r < kScoreRows; ++r)
    for (int c = 0; c < score.channels; ++c) pack_cell(&data, p.cells[r][c]);
  if (packed.size() > 0xFFFF) {
    *error = "pattern '" + p.name + "' packs to more than 65535 bytes";
    return false;
  }
  o->u32(9);
  o->u8(0);
  o->u16(kScoreRows);
  o->u16(static_cast<int>(packed.size()));
  o->bytes->insert(o->bytes->end(), packed.begin(), packed.end());
  return true;
}

void write_instrument(Out* o, const SongInstrument& in, const ForgedBody& body) {
  if (in.source == BodySource::None) {
    o->u32(kEmptyInstrumentHeader);
    o->text(in.name, 22, 0);
    o->u8(0);
    o->u16(0);
    o->u32(kSampleHeader);
    return;
  }
  size_t start = o->bytes->size();
  o->u32(kInstrumentHeader);
  o->text(in.name, 22, 0);
  o->u8(0);
  o->u16(1);
  o->u32(kSampleHeader);
  o->zeros(96);  // every note plays sample 0
  for (int k = 0; k < 12; ++k) {
    o->u16(k < in.point_count ? in.envelope[k].tick : 0);
    o->u16(k < in.point_count ? in.envelope[k].level : 0);
  }
  o->zeros(48);  // no panning envelope
  o->u8(in.point_count);
  o->u8(0);
  o->u8(in.sustain >= 0 ? in.sustain : 0);
  o->u8(0), o->u8(0);  // volume loop start, end
  o->u8(0), o->u8(0), o->u8(0);  // panning sustain, loop start, end
  o->u8(in.point_count >= 2 ? (1 | (in.sustain >= 0 ? 2 : 0)) : 0);
  o->u8(0);  // panning envelope off
  o->zeros(4);  // no auto-vibrato
  o->u16(kSongFadeout);
  o->zeros(kInstrumentHeader - (o->bytes->size() - start));

  // The sample header.
  int width = body.bits / 8;
  uint32_t length = static_cast<uint32_t>(body.values.size());
  uint32_t loop_start = body.loop == BodyLoop::None ? 0 : body.loop_start;
  uint32_t loop_length = body.loop == BodyLoop::None ? 0 : body.loop_end - body.loop_start;
  int relative_note = 0, finetune = 0;
  song_tuning(in.rate_hz, in.pitch_hz, &relative_note, &finetune);
  int type = (body.loop == BodyLoop::Forward ? 1 : body.loop == BodyLoop::PingPong ? 2 : 0) | (width == 2 ? 16 : 0);
  o->u32(length * width);
  o->u32(loop_start * width);
  o->u32(loop_length * width);
  o->u8(in.volume);
  o->u8(finetune & 0xFF);
  o->u8(type);
  o->u8(in.panning);
  o->u8(relative_note & 0xFF);
  o->u8(0);
  o->text(in.name, 22, 0);

  // The body, delta-coded in its stored width.
  int previous = 0;
  for (int16_t v : body.values) {
    int value = width == 2 ? v : v >> 8;
    int delta = value - previous;
    previous = value;
    if (width == 2) o->u16(delta & 0xFFFF);
    else o->u8(delta & 0xFF);
  }
}

}  // namespace

void song_tuning(double rate_hz, double pitch_hz, int* relative_note, int* finetune) {
  // Played at note n, a body runs at 8363 Hz * 2^((n + relative - C-4) / 12
  // + finetune / 1536); in tune means A-4 sounds 440 Hz.
  double semitones = 12.0 * std::log2(440.0 * rate_hz / (8363.0 * pitch_hz)) - 9.0;
  *relative_note = static_cast<int>(std::lround(semitones));
  // Standard players read the finetune in sixteenths of a semitone (the top
  // five bits); the show's own playback reads it in 128ths. On the
  // sixteenths' grid (a multiple of 8) both play the same pitch, within 3
  // cents of concert pitch, so an exported song sounds as the show does.
  *finetune = 8 * static_cast<int>(std::lround((semitones - *relative_note) * 16.0));
}

bool song_bodies(SongBodies* bodies, std::string* error) {
  for (size_t i = 0; i < kSongInstruments.size(); ++i) {
    const SongInstrument& in = kSongInstruments[i];
    ForgedBody& body = (*bodies)[i];
    body = ForgedBody{};
    if (in.number != static_cast<int>(i) + 1) {
      *error = "instrument table out of order at " + std::to_string(i + 1);
      return false;
    }
    if (in.source == BodySource::Formula) {
      if (!forge_body(in, &body)) {
        *error = std::string("no formula makes instrument '") + in.name + "'";
        return false;
      }
    } else if (in.source == BodySource::Synthesised) {
      body.values.assign(in.length, 0);
      body.loop = in.loop;
      body.loop_start = in.loop_start;
      body.loop_end = in.loop_end;
    }
  }
  return true;
}

bool xm_write(const Score& score, const SongBodies& bodies, std::vector<uint8_t>* out, std::string* error) {
  if (score.patterns.size() > 256 || score.orders.empty() || score.orders.size() > 256) {
    *error = "a module holds 1..256 orders and at most 256 patterns";
    return false;
  }
  Out o{out};
  o.text("Extended Module: ", 17, 0);
  o.text(score.title, 20, ' ');
  o.u8(0x1A);
  o.text("invite song builder", 20, ' ');
  o.u16(0x0104);
  o.u32(276);  // header size, counted from this field
  o.u16(static_cast<int>(score.orders.size()));
  o.u16(score.restart);
  o.u16(score.channels);
  o.u16(static_cast<int>(score.patterns.size()));
  o.u16(static_cast<int>(kSongInstruments.size()));
  o.u16(1);  // linear frequency table
  o.u16(score.speed);
  o.u16(score.bpm);
  for (int k = 0; k < 256; ++k) o.u8(k < static_cast<int>(score.orders.size()) ? score.orders[k] : 0);
  for (const ScorePattern& p : score.patterns)
    if (!write_pattern(&o, score, p, error)) return false;
  for (size_t i = 0; i < kSongInstruments.size(); ++i) write_instrument(&o, kSongInstruments[i], bodies[i]);
  return true;
}
