#include "music/song.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/player.h"
#include "music/replayer.h"
#include "music/stream.h"

Sample empty_sample = {};

namespace {

constexpr char kXmId[] = "Extended Module: ";  // 17 bytes, no terminator in the file
constexpr int kXmIdLength = 17;
constexpr int kMaxOrders = 256;
constexpr int kMaxPatterns = 256;
constexpr int kMaxRows = 256;
constexpr int kMaxInstruments = 128;
constexpr int kEmptyPatternRows = 64;  // slots named by the orders but not stored
constexpr int kSampleHeaderSkip = 23;  // reserved byte and the name
constexpr int kInstrumentNameSkip = 23;
// Values before body[0] that are allocated and zero: a forward loop that
// starts at 0 may be entered a few 2^-32 short of its end, at position -1.
constexpr int kBodyFrontPad = 8;
constexpr int kBodyGuard = 8;  // values behind the last one

struct LoadState {
  char error[112];
};

LoadState load;

// One open module: the handle, its size, and whether a read has failed.
struct Reader {
  StreamHandle* handle;
  int size;
  bool failed;
  long long body_bytes;  // stored sample bytes so far
};

bool fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(load.error, sizeof load.error, format, args);
  va_end(args);
  return false;
}

int remaining(Reader& r) { return r.size - stream_tell(r.handle); }

// Every read goes through here: a short read marks the module as cut short.
bool read_bytes(Reader& r, void* destination, int count) {
  if (r.failed) return false;
  if (count <= 0) return true;
  if (stream_read(r.handle, destination, count) != count) {
    r.failed = true;
    std::memset(destination, 0, static_cast<size_t>(count));
    return false;
  }
  return true;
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

void skip_bytes(Reader& r, int count) {
  uint8_t scratch[32];
  while (count > 0 && !r.failed) {
    int n = count < static_cast<int>(sizeof scratch) ? count : static_cast<int>(sizeof scratch);
    read_bytes(r, scratch, n);
    count -= n;
  }
}

// Seeks to an absolute offset that may lie anywhere (the stream clamps it).
void seek_to(Reader& r, long long offset) {
  if (offset < 0) offset = 0;
  if (offset > r.size) offset = r.size;
  stream_seek(r.handle, static_cast<int>(offset), 0);
}

bool cut_short() { return fail("the data ends early"); }

bool read_header(Song* song, Reader& r, int* pattern_count) {
  stream_seek(r.handle, 60, 0);
  uint32_t header_size = read_u32(r);
  song->song_length = static_cast<int16_t>(read_u16(r));
  song->restart_position = static_cast<int16_t>(read_u16(r));
  song->channel_count = static_cast<int16_t>(read_u16(r));
  *pattern_count = static_cast<int16_t>(read_u16(r));
  song->instrument_count = static_cast<int16_t>(read_u16(r));
  song->flags = read_u16(r);
  song->default_speed = static_cast<int16_t>(read_u16(r));
  song->default_bpm = static_cast<int16_t>(read_u16(r));
  read_bytes(r, song->order_table, sizeof song->order_table);
  if (r.failed) return cut_short();
  if (song->channel_count < 1 || song->channel_count > kMaxChannels)
    return fail("%d channels (1 to %d are played)", song->channel_count, kMaxChannels);
  if (song->song_length < 1 || song->song_length > kMaxOrders)
    return fail("song length %d (1 to %d)", song->song_length, kMaxOrders);
  if (*pattern_count < 0 || *pattern_count > kMaxPatterns)
    return fail("%d patterns (at most %d)", *pattern_count, kMaxPatterns);
  if (song->instrument_count < 0 || song->instrument_count > kMaxInstruments)
    return fail("%d instruments (at most %d)", song->instrument_count, kMaxInstruments);
  // A restart position outside the song would play orders nobody checked.
  if (song->restart_position < 0 || song->restart_position >= song->song_length)
    song->restart_position = 0;
  seek_to(r, 60LL + header_size);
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

bool read_patterns(Song* song, Reader& r, int pattern_count) {
  int referenced = 0;
  for (int k = 0; k < song->song_length; ++k)
    if (song->order_table[k] >= referenced) referenced = song->order_table[k] + 1;
  song->referenced_patterns = referenced;
  song->pattern_slots = pattern_count > referenced ? pattern_count : referenced;
  song->patterns = static_cast<Pattern*>(std::calloc(static_cast<size_t>(song->pattern_slots), sizeof(Pattern)));
  if (!song->patterns) return fail("out of memory");
  const int channels = song->channel_count;
  for (int p = 0; p < pattern_count; ++p) {
    read_u32(r);  // header length: the header is taken as 9 bytes
    read_u8(r);   // packing type
    int rows = read_u16(r);
    int packed_size = read_u16(r);
    if (r.failed) return cut_short();
    if (rows < 1 || rows > kMaxRows) return fail("pattern %d has %d rows (1 to %d)", p, rows, kMaxRows);
    Pattern& pattern = song->patterns[p];
    pattern.rows = static_cast<uint32_t>(rows);
    pattern.cells = static_cast<PatternCell*>(std::calloc(static_cast<size_t>(rows * channels), sizeof(PatternCell)));
    if (!pattern.cells) return fail("out of memory");
    if (packed_size == 0) continue;
    auto* packed = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(packed_size)));
    if (!packed) return fail("out of memory");
    bool whole = read_bytes(r, packed, packed_size);
    if (whole) unpack_cells(packed, packed_size, pattern.cells, rows * channels);
    std::free(packed);
    if (!whole) return cut_short();
  }
  for (int p = pattern_count; p < referenced; ++p) {
    song->patterns[p].rows = kEmptyPatternRows;
    song->patterns[p].cells =
        static_cast<PatternCell*>(std::calloc(static_cast<size_t>(kEmptyPatternRows * channels), sizeof(PatternCell)));
    if (!song->patterns[p].cells) return fail("out of memory");
  }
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
  // A loop that runs past the sample is cut at its end; one that starts
  // beyond it is dropped.
  if (s.loop_start >= s.length) {
    s.loop_start = 0;
    s.loop_length = s.length;
    s.loop_kind = kLoopNone;
  } else if (static_cast<uint64_t>(s.loop_start) + s.loop_length > s.length) {
    s.loop_length = s.length - s.loop_start;
  }
  if (s.volume > 64) s.volume = 64;
  return stored_bytes;
}

// Loads sample j of instrument i: offered to the synthesis callback first,
// read from the stream otherwise; 8-bit values widened, deltas undone, the
// guard value set.
bool read_sample_body(Song* song, Reader& r, Sample& s, uint32_t stored_bytes, int i, int j) {
  uint64_t bytes = static_cast<uint64_t>(s.bits) * s.length / 8;
  if (stored_bytes > static_cast<uint32_t>(remaining(r))) return cut_short();
  // Each body is stored once, so together they cannot outgrow the module;
  // instrument headers that point back into earlier data would.
  r.body_bytes += stored_bytes;
  if (r.body_bytes > r.size) return fail("sample data overlaps");
  size_t values = kBodyFrontPad + static_cast<size_t>(s.length) + kBodyGuard;
  auto* block = static_cast<int16_t*>(std::calloc(values, sizeof(int16_t)));
  if (!block) return fail("out of memory");
  s.body = block + kBodyFrontPad;
  auto* buffer = reinterpret_cast<uint8_t*>(s.body);
  bool synthesised = song->synth && song->synth(buffer, static_cast<int>(bytes), s.bits, i, j) != 0;
  if (synthesised) {
    stream_seek(r.handle, static_cast<int>(stored_bytes), 1);
  } else {
    if (!read_bytes(r, buffer, static_cast<int>(bytes))) return cut_short();
    skip_bytes(r, static_cast<int>(stored_bytes - bytes));  // the odd byte of a 16-bit body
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

bool read_instrument(Song* song, Reader& r, int i) {
  Instrument& ins = song->instruments[i];
  long long start = stream_tell(r.handle);
  uint32_t header_size = read_u32(r);
  long long next = start + header_size;
  skip_bytes(r, kInstrumentNameSkip);
  int sample_count = read_u16(r);
  if (r.failed) return cut_short();
  if (sample_count > kMaxSamplesPerInstrument)
    return fail("instrument %d has %d samples (at most %d)", i + 1, sample_count, kMaxSamplesPerInstrument);
  for (Sample*& slot : ins.samples) slot = &empty_sample;
  if (sample_count == 0) {
    seek_to(r, next);
    return true;
  }
  read_instrument_header(ins, r);
  if (r.failed) return cut_short();
  seek_to(r, next);
  uint32_t stored_bytes[kMaxSamplesPerInstrument] = {};
  for (int j = 0; j < sample_count; ++j) {
    auto* s = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
    if (!s) return fail("out of memory");
    ins.samples[j] = s;
    ins.sample_count = static_cast<uint32_t>(j + 1);
    stored_bytes[j] = read_sample_header(*s, r);
    if (r.failed) return cut_short();
  }
  for (int j = 0; j < sample_count; ++j) {
    Sample& s = *ins.samples[j];
    if (s.length > 0 && !read_sample_body(song, r, s, stored_bytes[j], i, j)) return false;
  }
  return true;
}

}  // namespace

const char* song_load_error() { return load.error; }

bool song_parse(Song* song, StreamHandle* handle) {
  load.error[0] = 0;
  Reader r = {handle, 0, false, 0};
  stream_seek(handle, 0, 2);
  r.size = stream_tell(handle);
  stream_seek(handle, 0, 0);
  char id[kXmIdLength];
  if (!read_bytes(r, id, kXmIdLength) || std::memcmp(id, kXmId, kXmIdLength) != 0)
    return fail("not an Extended Module (wrong ID text)");
  song->tick_handler = replay_tick;
  song->initial_global_volume = 64;
  int pattern_count = 0;
  if (!read_header(song, r, &pattern_count)) return false;
  if (!read_patterns(song, r, pattern_count)) return false;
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

bool song_free(Song* song) {
  if (!song) return false;
  // Only the Song that plays needs its playback stopped first; freeing any
  // other Song must not end the music.
  player_wait_idle();
  if (player_song() == song) player_stop(song);
  if (song->instruments) {
    for (int i = 0; i < song->instrument_count; ++i) {
      Instrument& ins = song->instruments[i];
      for (uint32_t j = 0; j < ins.sample_count; ++j) {
        Sample* s = ins.samples[j];
        if (s && s->body) std::free(s->body - kBodyFrontPad);
        std::free(s);
      }
    }
    std::free(song->instruments);
  }
  if (song->patterns) {
    for (int p = 0; p < song->pattern_slots; ++p) std::free(song->patterns[p].cells);
    std::free(song->patterns);
  }
  std::free(song);
  return true;
}
