#include "music/xm_loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/replayer.h"
#include "music/song.h"
#include "music/stream.h"

namespace {

constexpr char kXmId[] = "Extended Module: ";  // 17 bytes, no terminator in the file
constexpr int kXmIdLength = 17;
constexpr int kHeaderFieldsEnd = 80;  // the fixed header fields end where the order table begins
constexpr int kMaxOrders = 256;
constexpr int kMaxPatterns = 256;     // order entries are bytes: patterns from 256 on never play
// The most rows the tracker the format comes from gives a pattern; the rows
// beyond are cut (positions and the replayer's record of played rows count
// rows in a byte).
constexpr int kMaxRows = 256;
constexpr int kMaxInstruments = 128;  // cells name instruments 1..128; the rest never play
constexpr int kEmptyPatternRows = 64;  // slots named by the orders but not stored, and 0-row patterns
constexpr int kPatternHeader = 9;      // the least a pattern header holds
constexpr int kInstrumentStart = 29;   // header size, name, type and sample count
constexpr int kInstrumentHeader = 263;  // the whole instrument header, with its sample fields
constexpr int kSampleHeaderSkip = 23;  // reserved byte and the name
constexpr int kInstrumentNameSkip = 23;
// The tempo and speed the format allows; header values outside are clamped,
// as the tracker the format comes from does.
constexpr int kMinBpm = 32, kMaxBpm = 255;
constexpr int kMinSpeed = 1, kMaxSpeed = 31;
constexpr int kBodyGuard = 8;  // values behind the last one

struct LoadState {
  char error[112];
};

LoadState load;

// One open module: the handle, its size, and whether a read ran into its end.
// A module cut short loads as far as it goes: after the end every read
// yields zeros, and each part checks `ended` to keep only what was there.
struct Reader {
  StreamHandle* handle;
  int size;
  bool ended;
};

bool fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(load.error, sizeof load.error, format, args);
  va_end(args);
  return false;
}

int position(Reader& r) { return stream_tell(r.handle); }
int remaining(Reader& r) { return r.size - position(r); }

// Every read goes through here: a short read marks the end of the module and
// leaves zeros in what it could not fill.
bool read_bytes(Reader& r, void* destination, int count) {
  if (count <= 0) return true;
  int got = r.ended ? 0 : stream_read(r.handle, destination, count);
  if (got < 0) got = 0;
  if (got == count) return true;
  r.ended = true;
  std::memset(static_cast<uint8_t*>(destination) + got, 0, static_cast<size_t>(count - got));
  return false;
}

uint8_t read_u8(Reader& r) {
  uint8_t b = 0;
  read_bytes(r, &b, 1);
  return b;
}

uint16_t read_u16(Reader& r) {
  uint8_t b[2] = {};
  read_bytes(r, b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t read_u32(Reader& r) {
  uint8_t b[4] = {};
  read_bytes(r, b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Seeks to an absolute offset that may lie anywhere; at or past the end of
// the module, what follows reads as missing.
void seek_to(Reader& r, long long offset) {
  if (offset < 0) offset = 0;
  if (offset > r.size) {
    offset = r.size;
    r.ended = true;
  }
  stream_seek(r.handle, static_cast<int>(offset), 0);
}

void skip_bytes(Reader& r, long long count) { seek_to(r, position(r) + count); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// What the header says, as stored (unsigned), before it is fitted to the Song.
struct Header {
  uint32_t size;
  uint16_t song_length, restart, channels, patterns, instruments, flags, speed, bpm;
};

bool read_header(Song* song, Reader& r, Header& h) {
  stream_seek(r.handle, 60, 0);
  h.size = read_u32(r);
  h.song_length = read_u16(r);
  h.restart = read_u16(r);
  h.channels = read_u16(r);
  h.patterns = read_u16(r);
  h.instruments = read_u16(r);
  h.flags = read_u16(r);
  h.speed = read_u16(r);
  h.bpm = read_u16(r);
  if (r.ended) return fail("the data ends early");
  // A file that cannot even hold the orders and the size fields of the
  // patterns and instruments its header promises is not that module.
  if (r.size < kHeaderFieldsEnd + h.song_length + 4LL * (h.patterns + h.instruments))
    return fail("the data ends early");
  if (h.channels < 1 || h.channels > kMaxChannels)
    return fail("%u channels (1 to %d are played)", h.channels, kMaxChannels);
  // The order table fills the rest of the header (256 entries in a header
  // of 276 bytes); entries it does not hold, or that lie past the end, are 0.
  long long table = h.size > 20 ? h.size - 20LL : 0;
  read_bytes(r, song->order_table, static_cast<int>(table < kMaxOrders ? table : kMaxOrders));
  r.ended = false;  // the orders may run to the end; what follows is checked on its own
  // A song length of 0 plays the first order; beyond the table, the table.
  song->song_length = static_cast<int16_t>(clamp(h.song_length, 1, kMaxOrders));
  song->restart_position = static_cast<int16_t>(h.restart);
  song->channel_count = static_cast<int16_t>(h.channels);
  song->instrument_count = static_cast<int16_t>(h.instruments < kMaxInstruments ? h.instruments : kMaxInstruments);
  song->flags = h.flags;
  song->default_speed = static_cast<int16_t>(clamp(h.speed, kMinSpeed, kMaxSpeed));
  song->default_bpm = static_cast<int16_t>(clamp(h.bpm, kMinBpm, kMaxBpm));
  // A restart position outside the song would play orders nobody checked.
  if (h.restart >= song->song_length) song->restart_position = 0;
  seek_to(r, 60LL + h.size);
  return true;
}

// Expands one packed pattern body into cells. Decoding stops where the packed
// data ends; cells it does not reach stay empty.
void unpack_cells(const uint8_t* data, int size, PatternCell* cells, int count) {
  int at = 0;
  for (int c = 0; c < count && at < size; ++c) {
    uint8_t fields[5] = {};
    uint8_t b = data[at++];
    if (b & 0x80) {
      for (int bit = 0; bit < 5; ++bit)
        if ((b & (1 << bit)) && at < size) fields[bit] = data[at++];
    } else {
      fields[0] = b;
      for (int k = 1; k < 5 && at < size; ++k) fields[k] = data[at++];
    }
    PatternCell& cell = cells[c];
    cell.note = fields[0];
    if (cell.note == 97) cell.note = kNoteKeyOff;
    else if (cell.note > 97 && cell.note != kNoteKeyOff) cell.note = 0;  // not a note of the format
    cell.instrument = fields[1] > 128 ? 0 : fields[1];
    cell.volume_column = fields[2];
    cell.effect = fields[3];
    cell.parameter = fields[4];
  }
}

bool give_rows(Pattern& pattern, int rows, int channels) {
  pattern.rows = static_cast<uint32_t>(rows);
  pattern.cells = static_cast<PatternCell*>(std::calloc(static_cast<size_t>(rows * channels), sizeof(PatternCell)));
  return pattern.cells != nullptr;
}

// Reads the stored patterns. One whose header is cut off, and every one after
// it, is missing and plays as an empty pattern of 64 rows; one whose data is
// cut off keeps the cells that are there. Patterns beyond the 256 the orders
// can name are passed over.
bool read_patterns(Song* song, Reader& r, int pattern_count) {
  int referenced = 0;
  for (int k = 0; k < song->song_length; ++k)
    if (song->order_table[k] >= referenced) referenced = song->order_table[k] + 1;
  song->referenced_patterns = referenced;
  const int kept = pattern_count < kMaxPatterns ? pattern_count : kMaxPatterns;
  song->pattern_slots = kept > referenced ? kept : referenced;
  song->patterns = static_cast<Pattern*>(std::calloc(static_cast<size_t>(song->pattern_slots), sizeof(Pattern)));
  if (!song->patterns) return fail("out of memory");
  const int channels = song->channel_count;
  for (int p = 0; p < pattern_count && !r.ended; ++p) {
    long long start = position(r);
    uint32_t header_length = read_u32(r);
    read_u8(r);  // packing type
    int rows = read_u16(r);
    int packed_size = read_u16(r);
    if (r.ended) break;
    // The data follows the header, however long the header says it is.
    if (header_length > kPatternHeader) seek_to(r, start + header_length);
    if (p >= kMaxPatterns) {
      skip_bytes(r, packed_size);
      continue;
    }
    if (rows == 0) rows = kEmptyPatternRows;
    if (rows > kMaxRows) rows = kMaxRows;
    Pattern& pattern = song->patterns[p];
    if (!give_rows(pattern, rows, channels)) return fail("out of memory");
    if (packed_size == 0) continue;
    auto* packed = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(packed_size)));
    if (!packed) return fail("out of memory");
    int present = packed_size < remaining(r) ? packed_size : remaining(r);
    read_bytes(r, packed, packed_size);
    unpack_cells(packed, present, pattern.cells, rows * channels);
    std::free(packed);
  }
  for (int p = 0; p < song->pattern_slots; ++p)
    if (!song->patterns[p].cells && !give_rows(song->patterns[p], kEmptyPatternRows, channels))
      return fail("out of memory");
  return true;
}

void read_envelope(Reader& r, EnvelopePoint* points) {
  for (int k = 0; k < kEnvelopePoints; ++k) {
    points[k].x = read_u16(r);
    uint16_t y = read_u16(r);
    points[k].y = y > 64 ? 64 : y;
  }
}

// Keeps an envelope's point count and its sustain and loop points inside the
// 12 points it has; an envelope of fewer than 2 points is switched off.
void limit_envelope(uint8_t& count, uint8_t& type, uint8_t* marks[3]) {
  if (count > kEnvelopePoints) count = kEnvelopePoints;
  if (count < 2) type = 0;
  for (int k = 0; k < 3; ++k)
    if (count > 0 && *marks[k] >= count) *marks[k] = static_cast<uint8_t>(count - 1);
}

void read_instrument_header(Instrument& ins, Reader& r) {
  read_u32(r);  // sample header size: 40 is assumed
  read_bytes(r, ins.keymap, sizeof ins.keymap);
  read_envelope(r, ins.volume_envelope);
  read_envelope(r, ins.panning_envelope);
  ins.volume_points = read_u8(r);
  ins.panning_points = read_u8(r);
  ins.volume_sustain = read_u8(r);
  ins.volume_loop_start = read_u8(r);
  ins.volume_loop_end = read_u8(r);
  ins.panning_sustain = read_u8(r);
  ins.panning_loop_start = read_u8(r);
  ins.panning_loop_end = read_u8(r);
  ins.volume_type = read_u8(r);
  ins.panning_type = read_u8(r);
  ins.vibrato_type = read_u8(r);
  ins.vibrato_sweep = read_u8(r);
  ins.vibrato_depth = read_u8(r);
  ins.vibrato_rate = read_u8(r);
  ins.fadeout = static_cast<uint16_t>(read_u16(r) * 2);
  uint8_t* volume_marks[3] = {&ins.volume_sustain, &ins.volume_loop_start, &ins.volume_loop_end};
  uint8_t* panning_marks[3] = {&ins.panning_sustain, &ins.panning_loop_start, &ins.panning_loop_end};
  limit_envelope(ins.volume_points, ins.volume_type, volume_marks);
  limit_envelope(ins.panning_points, ins.panning_type, panning_marks);
}

// Fits a loop into the first `length` values: a loop that runs past them is
// cut at their end; one that starts beyond them is dropped.
void fit_loop(Sample& s) {
  if (s.loop_start >= s.length) {
    s.loop_start = 0;
    s.loop_length = s.length;
    s.loop_kind = kLoopNone;
  } else if (static_cast<uint64_t>(s.loop_start) + s.loop_length > s.length) {
    s.loop_length = s.length - s.loop_start;
  }
}

// Reads one 40-byte sample header. Returns the body's stored size in bytes.
uint32_t read_sample_header(Sample& s, Reader& r) {
  uint32_t stored_bytes = read_u32(r);
  s.length = stored_bytes;
  s.loop_start = read_u32(r);
  s.loop_length = read_u32(r);
  s.volume = read_u8(r);
  s.finetune = static_cast<int8_t>(read_u8(r));
  s.loop_kind = kLoopNone;
  s.bits = 8;
  uint8_t type = read_u8(r);
  if (type & 1) s.loop_kind = kLoopForward;
  if (type & 2) s.loop_kind = kLoopPingPong;
  if (type & 0x10) s.bits = 16;
  if (s.loop_kind == kLoopNone) {
    s.loop_start = 0;
    s.loop_length = s.length;
  }
  if (s.bits == 16) {
    s.length /= 2;
    s.loop_start /= 2;
    s.loop_length /= 2;
  }
  if (s.loop_length == 0) {
    s.loop_start = 0;
    s.loop_length = s.length;
    s.loop_kind = kLoopNone;
  }
  s.panning = read_u8(r);
  s.relative_note = static_cast<int8_t>(read_u8(r));
  skip_bytes(r, kSampleHeaderSkip);
  fit_loop(s);
  if (s.volume > 64) s.volume = 64;
  return stored_bytes;
}

// Loads sample j of instrument i: offered to the synthesis callback first,
// read from the stream otherwise; 8-bit values widened, deltas undone, the
// guard value set. A body that runs past the end of the module keeps the
// values that are there: the sample ends where the data ends, and a loop
// that does not fit in what is left is dropped, so the rest is silence.
bool read_sample_body(Song* song, Reader& r, Sample& s, uint32_t stored_bytes, int i, int j) {
  if (stored_bytes > static_cast<uint32_t>(remaining(r))) {
    uint32_t present = static_cast<uint32_t>(remaining(r)) / (s.bits / 8);
    if (s.loop_kind != kLoopNone && static_cast<uint64_t>(s.loop_start) + s.loop_length > present) {
      s.loop_kind = kLoopNone;
      s.loop_start = 0;
    }
    s.length = present;
    if (s.loop_kind == kLoopNone) s.loop_length = present;
    fit_loop(s);
    stored_bytes = static_cast<uint32_t>(remaining(r));
    if (s.length == 0) {
      skip_bytes(r, stored_bytes);
      return true;
    }
  }
  uint64_t bytes = static_cast<uint64_t>(s.bits) * s.length / 8;
  size_t values = kBodyFrontPad + static_cast<size_t>(s.length) + kBodyGuard;
  auto* block = static_cast<int16_t*>(std::calloc(values, sizeof(int16_t)));
  if (!block) return fail("out of memory");
  s.body = block + kBodyFrontPad;
  auto* buffer = reinterpret_cast<uint8_t*>(s.body);
  bool synthesised = song->synth && song->synth(buffer, static_cast<int>(bytes), s.bits, i, j) != 0;
  if (synthesised) {
    skip_bytes(r, stored_bytes);
  } else {
    read_bytes(r, buffer, static_cast<int>(bytes));
    skip_bytes(r, stored_bytes - bytes);  // the odd byte of a 16-bit body
  }
  if (s.bits == 8) {
    // Widen in place from the top down: value k lands on bytes 2k and 2k + 1,
    // never on a byte still to be read.
    for (uint32_t k = s.length; k-- > 0;) s.body[k] = static_cast<int16_t>(buffer[k] << 8);
    s.bits = 16;
  }
  if (!synthesised) {
    uint16_t sum = 0;
    for (uint32_t k = 0; k < s.length; ++k) {
      sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(s.body[k]));
      s.body[k] = static_cast<int16_t>(sum);
    }
  }
  uint32_t end = s.loop_start + s.loop_length;
  if (s.loop_kind == kLoopPingPong) s.body[end] = s.body[end - 1];
  else if (s.loop_kind == kLoopForward) s.body[end] = s.body[s.loop_start];
  return true;
}

// Reads one instrument. One cut off before its sample headers has no
// samples; a sample whose header is cut off is left out with the rest.
// Samples beyond the 16 an instrument holds are passed over.
bool read_instrument(Song* song, Reader& r, int i) {
  Instrument& ins = song->instruments[i];
  for (Sample*& slot : ins.samples) slot = &empty_sample;
  if (r.ended) return true;
  long long start = position(r);
  uint32_t header_size = read_u32(r);
  skip_bytes(r, kInstrumentNameSkip);
  int sample_count = read_u16(r);
  if (r.ended) return true;
  // A header size of 0 stands for the whole header.
  if (header_size == 0) header_size = sample_count ? kInstrumentHeader : kInstrumentStart;
  if (sample_count == 0) {
    seek_to(r, start + header_size);
    return true;
  }
  read_instrument_header(ins, r);
  if (r.ended) return true;
  seek_to(r, start + header_size);
  uint32_t stored_bytes[kMaxSamplesPerInstrument] = {};
  uint64_t passed_over = 0;  // body bytes of the samples beyond the 16
  for (int j = 0; j < sample_count; ++j) {
    Sample passed = {};
    Sample* s = &passed;
    if (j < kMaxSamplesPerInstrument) {
      s = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
      if (!s) return fail("out of memory");
      ins.samples[j] = s;
      ins.sample_count = static_cast<uint32_t>(j + 1);
    }
    uint32_t bytes = read_sample_header(*s, r);
    if (r.ended) {
      // Cut in this header: the sample is not there, nor any body (the
      // samples before it end up empty below).
      if (s != &passed) {
        std::free(s);
        ins.samples[j] = &empty_sample;
        ins.sample_count = static_cast<uint32_t>(j);
      }
      break;
    }
    if (s == &passed) passed_over += bytes;
    else stored_bytes[j] = bytes;
  }
  for (uint32_t j = 0; j < ins.sample_count; ++j) {
    Sample& s = *ins.samples[j];
    if (s.length > 0 && !read_sample_body(song, r, s, stored_bytes[j], i, static_cast<int>(j))) return false;
  }
  skip_bytes(r, static_cast<long long>(passed_over));
  return true;
}

}  // namespace

const char* song_load_error() { return load.error; }

bool song_parse(Song* song, StreamHandle* handle) {
  load.error[0] = 0;
  Reader r = {handle, 0, false};
  stream_seek(handle, 0, 2);
  r.size = stream_tell(handle);
  stream_seek(handle, 0, 0);
  char id[kXmIdLength];
  if (!read_bytes(r, id, kXmIdLength) || std::memcmp(id, kXmId, kXmIdLength) != 0)
    return fail("not an Extended Module (wrong ID text)");
  song->tick_handler = replay_tick;
  song->initial_global_volume = 64;
  Header header = {};
  if (!read_header(song, r, header)) return false;
  if (!read_patterns(song, r, header.patterns)) return false;
  if (song->instrument_count > 0) {
    song->instruments =
        static_cast<Instrument*>(std::calloc(static_cast<size_t>(song->instrument_count), sizeof(Instrument)));
    if (!song->instruments) return fail("out of memory");
  }
  for (int i = 0; i < song->instrument_count; ++i)
    if (!read_instrument(song, r, i)) return false;
  return true;
}

Song* song_load(const char* name, SampleSynthCallback synth) {
  auto* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
  if (!song) {
    fail("out of memory");
    return nullptr;
  }
  StreamHandle* handle = stream_open(name);
  if (!handle) {
    std::free(song);
    fail("the module stream cannot be opened");
    return nullptr;
  }
  song->synth = synth;
  bool ok = song_parse(song, handle);
  stream_close(handle);
  if (ok) return song;
  song_free(song);
  return nullptr;
}
