// Compares which damaged modules the loader accepts with what libopenmpt
// accepts, on the same bytes. A measuring tool for the build machine only:
// libopenmpt is the oracle here and never a part of the show.
//
//   xm_acceptance [--truncations N] [--verbose] [--check] MODULE.xm...
//
// For every module it makes N truncations in all (spread evenly over the
// modules, at evenly spaced lengths) and a set of size variants that real
// writers produce: another header size with the data moved along, packed
// pattern data longer or shorter than its cells, another pattern header
// length, sample and instrument header size fields other than the usual, a
// last sample that runs past the end of the file, and header counts at and
// past what plays. It prints one line per kind of damage: how many load here
// and how many load in libopenmpt (as an XM, not as another format it
// guesses), and with --verbose every input where the two disagree. A
// generated module (the fixtures' busy song) is always among the modules.
// With --check it exits 1 when the two disagree anywhere but on purpose:
// modules of 33 to 127 channels, which libopenmpt loads and the mixer, with
// its 32 voices a side, cannot play.
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music/song.h"
#include "music/stream.h"
#include "music/xm_loader.h"
#include "xm_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool ours(const Bytes& b) {
  stream_set_image(b.data(), static_cast<int>(b.size()));
  set_stream_callbacks(heap_open, heap_close, mem_read, mem_seek, mem_tell);
  Song* song = song_load("acceptance", nullptr);
  song_free(song);
  return song != nullptr;
}

bool theirs(const Bytes& b) {
  openmpt_module* mod = openmpt_module_create_from_memory2(b.data(), b.size(), openmpt_log_func_silent, nullptr,
                                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr,
                                                           nullptr);
  if (!mod) return false;
  const char* type = openmpt_module_get_metadata(mod, "type");
  bool xm = type && std::strcmp(type, "xm") == 0;
  openmpt_free_string(type);
  openmpt_module_destroy(mod);
  return xm;
}

struct Tally {
  const char* what;
  int inputs, ours, theirs, both;
};

bool verbose = false;
int unexpected = 0;  // disagreements that are not on purpose

void count(Tally& t, const Bytes& b, const std::string& name) {
  bool a = ours(b), o = theirs(b);
  t.inputs++;
  t.ours += a;
  t.theirs += o;
  t.both += a && o;
  const bool on_purpose = !a && o && std::strstr(song_load_error(), "channels (1 to 32 are played)");
  if (a != o && !on_purpose) unexpected++;
  if (verbose && (a != o || t.what[0] == 'w'))
    std::printf("  %-28s %s: ours %s, libopenmpt %s%s%s\n", t.what, name.c_str(), a ? "loads" : "refuses",
                o ? "loads" : "refuses", a ? "" : " -- ", a ? "" : song_load_error());
}

Bytes insert(const Bytes& b, size_t at, size_t n, uint8_t fill = 0) {
  Bytes out = b;
  out.insert(out.begin() + static_cast<long>(at), n, fill);
  return out;
}

Bytes erase(const Bytes& b, size_t at, size_t n) {
  Bytes out = b;
  out.erase(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + n));
  return out;
}

// Packed cells of one pattern and where each cell begins.
std::vector<size_t> cell_starts(const Bytes& b, const XmPatternAt& p) {
  std::vector<size_t> starts;
  size_t at = p.data, end = p.data + p.packed;
  while (at < end) {
    starts.push_back(at);
    uint8_t f = b[at++];
    if (f & 0x80) {
      for (int k = 0; k < 5; ++k) at += (f >> k) & 1;
    } else {
      at += 4;
    }
  }
  return starts;
}

}  // namespace

int main(int argc, char** argv) {
  int truncations = 1000;
  bool check = false;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    if (!std::strcmp(argv[k], "--verbose")) verbose = true;
    else if (!std::strcmp(argv[k], "--check")) check = true;
    else if (!std::strcmp(argv[k], "--truncations") && k + 1 < argc) truncations = std::atoi(argv[++k]);
    else files.push_back(argv[k]);
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: xm_acceptance [--truncations N] [--verbose] [--check] MODULE.xm...\n");
    return 2;
  }
  files.push_back("");  // the generated module
  enum {
    kWhole,
    kTruncated,
    kHeaderSize,
    kPackedLonger,
    kPackedShorter,
    kPatternHeader,
    kSampleHeader,
    kSamplePast,
    kCounts,
    kKinds
  };
  Tally t[kKinds] = {
      {"whole module", 0, 0, 0, 0},
      {"truncated", 0, 0, 0, 0},
      {"header size != 276", 0, 0, 0, 0},
      {"packed data > cells", 0, 0, 0, 0},
      {"packed data < cells", 0, 0, 0, 0},
      {"pattern header != 9", 0, 0, 0, 0},
      {"sample, instr. header size", 0, 0, 0, 0},
      {"sample past the end", 0, 0, 0, 0},
      {"header counts", 0, 0, 0, 0},
  };
  const int files_n = static_cast<int>(files.size());
  for (int f = 0; f < files_n; ++f) {
    Bytes whole;
    std::string base = "generated busy song";
    if (files[f].empty()) {
      whole = xm_build(xm_busy_song());
    } else {
      FILE* in = std::fopen(files[f].c_str(), "rb");
      if (!in) {
        std::fprintf(stderr, "xm_acceptance: cannot open %s\n", files[f].c_str());
        return 1;
      }
      int c;
      while ((c = std::fgetc(in)) != EOF) whole.push_back(static_cast<uint8_t>(c));
      std::fclose(in);
      base = files[f].substr(files[f].find_last_of('/') + 1);
    }
    count(t[kWhole], whole, base);
    // This module's share of the truncations, at evenly spaced lengths.
    const int share = truncations / files_n + (f < truncations % files_n ? 1 : 0);
    for (int k = 0; k < share; ++k) {
      size_t n = whole.size() * static_cast<size_t>(k + 1) / static_cast<size_t>(share + 1);
      count(t[kTruncated], Bytes(whole.begin(), whole.begin() + static_cast<long>(n)), base + " cut at " + std::to_string(n));
    }
    XmLayout l;
    if (!xm_layout(whole, &l)) {
      std::fprintf(stderr, "xm_acceptance: %s: no size variants (the layout does not add up)\n", base.c_str());
      continue;
    }
    // Another header size, the patterns moved along with it; the shortest
    // holds just the orders that play.
    const uint32_t header_size = static_cast<uint32_t>(l.patterns_at - 60);
    const int song_length = xm_get16(whole, 64);
    for (int delta : {-(256 - song_length), -4, 4, 24, 60}) {
      if (delta < -(256 - song_length)) continue;
      Bytes b = delta < 0 ? erase(whole, l.patterns_at + delta, static_cast<size_t>(-delta))
                          : insert(whole, l.patterns_at, static_cast<size_t>(delta));
      xm_put32(b, 60, header_size + delta);
      count(t[kHeaderSize], b, base + " header " + std::to_string(header_size + delta));
    }
    for (size_t p = 0; p < l.patterns.size(); p += l.patterns.size() / 3 + 1) {
      const XmPatternAt& pa = l.patterns[p];
      if (pa.packed == 0) continue;
      // Bytes behind the cells that the packed size covers.
      Bytes longer = insert(whole, pa.data + pa.packed, 16, 0x80);
      xm_put16(longer, pa.start + 7, static_cast<uint16_t>(pa.packed + 16));
      count(t[kPackedLonger], longer, base + " pattern " + std::to_string(p) + " +16");
      // The last cells left out.
      std::vector<size_t> starts = cell_starts(whole, pa);
      size_t keep = starts.size() / 2;
      size_t cut = pa.data + pa.packed - starts[keep];
      Bytes shorter = erase(whole, starts[keep], cut);
      xm_put16(shorter, pa.start + 7, static_cast<uint16_t>(pa.packed - cut));
      count(t[kPackedShorter], shorter, base + " pattern " + std::to_string(p) + " half");
      // A longer pattern header.
      Bytes header = insert(whole, pa.data, 3);
      xm_put32(header, pa.start, xm_get32(whole, pa.start) + 3);
      count(t[kPatternHeader], header, base + " pattern " + std::to_string(p) + " header +3");
    }
    // Sample header sizes other than 40 in the first instrument with
    // samples (the headers stay 40 bytes: players read 40 whatever it says),
    // and an instrument header size of 0.
    for (const XmInstrumentAt& ia : l.instruments) {
      if (ia.bodies.empty()) continue;
      for (uint32_t size : {0u, 20u, 64u}) {
        Bytes b = whole;
        xm_put32(b, ia.start + 29, size);
        count(t[kSampleHeader], b, base + " sample header size " + std::to_string(size));
      }
      Bytes b = whole;
      xm_put32(b, ia.start, 0);
      count(t[kSampleHeader], b, base + " instrument header size 0");
      break;
    }
    // The last sample with a body claims more than the file holds.
    for (size_t i = l.instruments.size(); i-- > 0;) {
      const XmInstrumentAt& ia = l.instruments[i];
      int last = -1;
      for (size_t s = 0; s < ia.bytes.size(); ++s)
        if (ia.bytes[s] > 0) last = static_cast<int>(s);
      if (last < 0) continue;
      for (uint32_t extra : {1u, 1000u, 0x7FFFFFF0u}) {
        Bytes b = whole;
        size_t at = ia.sample_headers + 40 * static_cast<size_t>(last);
        xm_put32(b, at, xm_get32(b, at) + extra);
        count(t[kSamplePast], b, base + " last sample +" + std::to_string(extra));
      }
      break;
    }
    // Header counts at and past what plays.
    struct Field {
      size_t at;
      uint16_t value;
      const char* what;
    };
    const Field fields[] = {
        {64, 0, "song length 0"},    {64, 257, "song length 257"}, {68, 32, "32 channels"},
        {68, 33, "33 channels"},     {68, 64, "64 channels"},      {68, 65535, "65535 channels"},
        {72, 129, "129 instruments"}, {72, 65535, "65535 instruments"}, {70, 65535, "65535 patterns"},
        {76, 0, "speed 0"},          {78, 0, "BPM 0"},             {78, 3000, "BPM 3000"},
        {l.patterns.empty() ? 0 : l.patterns[0].start + 5, 0, "a pattern of 0 rows"},
        {l.patterns.empty() ? 0 : l.patterns[0].start + 5, 300, "a pattern of 300 rows"},
        {l.instruments.empty() ? 0 : l.instruments[0].start + 27, 17, "17 samples"},
    };
    for (const Field& field : fields) {
      if (field.at == 0) continue;
      Bytes b = whole;
      xm_put16(b, field.at, field.value);
      count(t[kCounts], b, base + " " + field.what);
    }
  }
  std::printf("%-27s %7s %7s %11s %6s\n", "damage", "inputs", "ours", "libopenmpt", "both");
  for (const Tally& x : t) std::printf("%-27s %7d %7d %11d %6d\n", x.what, x.inputs, x.ours, x.theirs, x.both);
  if (check && unexpected > 0) {
    std::printf("%d inputs where the loader and libopenmpt disagree (run with --verbose to list them)\n", unexpected);
    return 1;
  }
  return 0;
}
