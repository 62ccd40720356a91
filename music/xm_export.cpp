/*
 * Writes a Song as an Extended Module in one forward pass without seeking back, so each size is
 * worked out before the data it describes. The header goes first, then the pattern slots, then the
 * instruments, each with its sample headers ahead of its sample bodies. All output passes through
 * put_bytes, whose errors stay recorded in the FILE; xm_export_song looks at them once, at the
 * end, and then decides whether the file stays.
 */
#include "music/xm_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "music/song.h"
#include "runtime/report.h"

namespace {

constexpr uint32_t kHeaderSize = 276;            // from offset 60: the size itself, 16 bytes, 256 orders
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;  // the tracker's full instrument header
constexpr uint32_t kSampleHeaderSize = 40;
constexpr char kTrackerName[] = "invite";

struct Writer {
  FILE* file;
};

void put_bytes(Writer& w, const void* data, size_t n) { std::fwrite(data, 1, n, w.file); }

void put8(Writer& w, uint32_t v) {
  unsigned char b = static_cast<unsigned char>(v);
  put_bytes(w, &b, 1);
}

void put16(Writer& w, uint32_t v) {
  put8(w, v);
  put8(w, v >> 8);
}

void put32(Writer& w, uint32_t v) {
  put16(w, v & 0xFFFF);
  put16(w, v >> 16);
}

void put_zeros(Writer& w, int n) {
  while (n-- > 0) put8(w, 0);
}

// A text field padded with zero bytes.
void put_text(Writer& w, const char* text, int width) {
  int n = static_cast<int>(std::strlen(text));
  if (n > width) n = width;
  put_bytes(w, text, static_cast<size_t>(n));
  put_zeros(w, width - n);
}

void put_header(Writer& w, const Song* song, int orders) {
  const int length = orders > 0 && orders < song->song_length ? orders : song->song_length;
  const int restart = song->restart_position < length ? song->restart_position : 0;
  put_bytes(w, "Extended Module: ", 17);
  put_text(w, kTrackerName, 20);
  put8(w, 0x1A);
  put_text(w, kTrackerName, 20);
  put16(w, 0x0104);
  put32(w, kHeaderSize);
  put16(w, static_cast<uint16_t>(length));
  put16(w, static_cast<uint16_t>(restart));
  put16(w, static_cast<uint16_t>(song->channel_count));
  put16(w, static_cast<uint32_t>(song->pattern_slots));
  put16(w, static_cast<uint16_t>(song->instrument_count));
  put16(w, song->flags);
  put16(w, static_cast<uint16_t>(song->default_speed));
  put16(w, static_cast<uint16_t>(song->default_bpm));
  // The whole table goes out even when length is cut, because kHeaderSize counts 256 entries.
  put_bytes(w, song->order_table, sizeof song->order_table);
}

// The format's packing: a cell with all five fields as they are, otherwise a
// byte with bit 7 set and one bit per field that follows.
int pack_cell(const PatternCell& cell, unsigned char* out) {
  uint8_t fields[5] = {static_cast<uint8_t>(cell.note == kNoteKeyOff ? 97 : cell.note), cell.instrument,
                       cell.volume_column, cell.effect, cell.parameter};
  uint8_t mask = 0;
  for (int k = 0; k < 5; ++k)
    if (fields[k]) mask |= static_cast<uint8_t>(1 << k);
  int n = 0;
  // Readers tell the two forms apart by bit 7 of the first byte. A full cell can go without the
  // mask because its note is at most 97.
  if (mask == 0x1F) {
    for (uint8_t f : fields) out[n++] = f;
    return n;
  }
  // Note 49 with instrument 1 gives mask 0x03 and the bytes 0x83, 49, 1; an empty cell is the
  // single byte 0x80.
  out[n++] = static_cast<unsigned char>(0x80 | mask);
  for (int k = 0; k < 5; ++k)
    if (mask & (1 << k)) out[n++] = fields[k];
  return n;
}

void put_pattern(Writer& w, const Pattern& pattern, int channels) {
  // A cell packs to at most 5 bytes, so 256 rows of 32 channels need 40960, which also fits the
  // 16-bit size field. More rows would overrun the buffer, which all calls share.
  static unsigned char packed[256 * kMaxChannels * 6];
  const int cells = static_cast<int>(pattern.rows) * channels;
  int size = 0;
  // Empty cells still pack to a byte each, so size alone cannot show that a pattern is empty.
  bool empty = true;
  for (int c = 0; c < cells; ++c) {
    const PatternCell& cell = pattern.cells[c];
    empty &= !(cell.note | cell.instrument | cell.volume_column | cell.effect | cell.parameter);
    size += pack_cell(cell, packed + size);
  }
  if (empty) size = 0;  // an empty pattern stores no data
  put32(w, kPatternHeaderSize);
  put8(w, 0);
  put16(w, pattern.rows);
  put16(w, static_cast<uint32_t>(size));
  put_bytes(w, packed, static_cast<size_t>(size));
}

void put_envelope(Writer& w, const EnvelopePoint* points) {
  for (int k = 0; k < kEnvelopePoints; ++k) {
    put16(w, points[k].x);
    put16(w, points[k].y);
  }
}

uint32_t loop_type(const Sample& s) {
  uint32_t type = s.loop_kind == kLoopForward ? 1 : s.loop_kind == kLoopPingPong ? 2 : 0;
  if (s.bits == 16) type |= 0x10;
  return type;
}

void put_sample_header(Writer& w, const Sample& s) {
  // The Song counts values, the file bytes: 1000 values of 16 bits are stored as 2000. The loader
  // widens every body it keeps, so width is 1 only for a sample with no values.
  const uint32_t width = s.bits == 16 ? 2 : 1;
  const bool looped = s.loop_kind == kLoopForward || s.loop_kind == kLoopPingPong;
  put32(w, s.length * width);
  put32(w, looped ? s.loop_start * width : 0);
  put32(w, looped ? s.loop_length * width : 0);
  put8(w, s.volume);
  put8(w, static_cast<uint8_t>(s.finetune));
  put8(w, loop_type(s));
  put8(w, static_cast<uint32_t>(s.panning));
  put8(w, static_cast<uint8_t>(s.relative_note));
  put_zeros(w, 1 + 22);  // reserved byte, name
}

// Each value goes out as its difference from the one before, starting from 0: 100, 300, 250 become
// 100, 200, -50. Differences wrap at 16 bits, and the loader's running sum wraps back the same
// way.
void put_sample_body(Writer& w, const Sample& s) {
  uint16_t previous = 0;
  for (uint32_t k = 0; k < s.length; ++k) {
    uint16_t value = static_cast<uint16_t>(s.body[k]);
    put16(w, static_cast<uint16_t>(value - previous));
    previous = value;
  }
}

void put_instrument(Writer& w, const Instrument& ins) {
  put32(w, kInstrumentHeaderSize);
  put_zeros(w, 22 + 1);  // name, type
  put16(w, ins.sample_count);
  put32(w, kSampleHeaderSize);
  put_bytes(w, ins.keymap, sizeof ins.keymap);
  put_envelope(w, ins.volume_envelope);
  put_envelope(w, ins.panning_envelope);
  const uint8_t marks[14] = {ins.volume_points,     ins.panning_points,     ins.volume_sustain, ins.volume_loop_start,
                             ins.volume_loop_end,   ins.panning_sustain,    ins.panning_loop_start,
                             ins.panning_loop_end,  ins.volume_type,        ins.panning_type,
                             ins.vibrato_type,      ins.vibrato_sweep,      ins.vibrato_depth,
                             ins.vibrato_rate};
  put_bytes(w, marks, sizeof marks);
  // The loader doubles the stored fadeout.
  put16(w, ins.fadeout / 2u);
  put_zeros(w, 22);  // reserved
  for (uint32_t j = 0; j < ins.sample_count; ++j) put_sample_header(w, *ins.samples[j]);
  // Bodies wait for the last header, since the loader reads an instrument's headers before its
  // first body.
  for (uint32_t j = 0; j < ins.sample_count; ++j) put_sample_body(w, *ins.samples[j]);
}

}  // namespace

bool xm_export_song(const Song* song, const char* path, int orders) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    report_failure(path, "%s", std::strerror(errno));
    return false;
  }
  Writer w = {file};
  put_header(w, song, orders);
  for (int p = 0; p < song->pattern_slots; ++p) put_pattern(w, song->patterns[p], song->channel_count);
  for (int i = 0; i < song->instrument_count; ++i) put_instrument(w, song->instruments[i]);
  bool failed = std::ferror(file) != 0;
  // Closing flushes what is still buffered, so a full disk may show only here; |= closes the file
  // even after an earlier error.
  failed |= std::fclose(file) != 0;
  if (failed) {
    // Taken before stat and remove can overwrite errno; EIO serves when no cause was recorded.
    const int cause = errno ? errno : EIO;
    // A module cut short is no module: only a file this export made is taken
    // away (PATH may be /dev/null or a pipe).
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
    report_failure(path, "%s; nothing was kept", std::strerror(cause));
    return false;
  }
  return true;
}
