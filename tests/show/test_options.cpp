// The command line: what is taken, and the one line that names each refusal.
// Values the run could not use are refused here, before anything runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/capture_writer.h"
#include "runtime/song_position.h"
#include "show/options.h"

namespace {

// What one command line gives: the status, the options as the parser filled them, and all it wrote
// to the error stream. The tests pass string literals, so even a bare pointer kept in options
// stays good after parse() has returned and its vector is gone.
struct Parsed {
  int status;
  Options options;
  std::string errors;
};

Parsed parse(std::vector<const char*> args) {
  // With the program's name in front, an empty list becomes an argc of 1, which is how the plain
  // show is started.
  args.insert(args.begin(), "invite");
  // The braces give every field a zero or its default before the parser runs, so a refused line
  // leaves nothing unset to read.
  Parsed p{};
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = open_memstream(&buffer, &size);
  // The array has no null pointer at its end, unlike the argv of main, so the count is the only
  // bound the parser gets.
  p.status = parse_options(static_cast<int>(args.size()), args.data(), &p.options, errors);
  // Closing comes before reading: until a flush or close, the memory stream need not have set
  // buffer and size. The allocation outlives the stream and is freed once its text is copied.
  std::fclose(errors);
  p.errors = buffer ? buffer : "";
  std::free(buffer);
  return p;
}

// Labels a failure with the words of its case, one space between them: {"--fps", "30"} gives
// "--fps 30". The program's name is not in it, because parse() adds that to its own copy.
std::string joined(const std::vector<const char*>& args) {
  std::string s;
  for (const char* a : args) s += std::string(s.empty() ? "" : " ") + a;
  return s;
}

// Every command line with its exit status and the whole of what it says:
// nothing when it is taken, one line naming the option and the conflict
// when it is refused.
TEST(Options, StatusAndMessage) {
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* says;
  };
  // Values are echoed as typed, so " 30" leaves two spaces after --fps, while positions that were
  // understood are printed with a two-digit row: 4:0 comes back as 4:00. A repeat is refused even
  // when both values agree. The end at 30:00 binds the show's own song only: --to 31:0 is refused
  // for --wav, yet 50:0 is taken once --module names another file. Help and version leave the
  // error stream empty as well.
  const Case cases[] = {
      {{}, 0, ""},
      {{"--windowed"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"--version"}, 0, ""},
      {{"--wav", "a.wav", "--to", "30:0"}, 0, ""},
      {{"--module", "m.xm", "--wav", "a.wav", "--to", "50:0"}, 0, ""},  // a module file's own end
      {{"--capture", "frames", "--fps", "60"}, 0, ""},
      {{"--capture", "v.mkv", "--jobs", "256"}, 0, ""},
      // Unknown arguments and missing values.
      {{"--bogus"}, 2, "invite: unknown argument: --bogus (invite --help lists the options)\n"},
      {{"-"}, 2, "invite: unknown argument: - (invite --help lists the options)\n"},
      {{"--windowed", "windowed"}, 2, "invite: unknown argument: windowed (invite --help lists the options)\n"},
      {{"--export-textures"}, 2, "invite: --export-textures: missing its value DIR\n"},
      // Conflicts and repeats.
      {{"--windowed", "--fullscreen"}, 2,
       "invite: --windowed and --fullscreen cannot be combined: they answer the same question\n"},
      {{"--wav", "a", "--capture", "b.mkv"}, 2, "invite: --wav and --capture cannot be combined: one job at a time\n"},
      {{"--version", "--wav", "a.wav"}, 2, "invite: --version and --wav cannot be combined: one job at a time\n"},
      {{"--wav", "a", "--wav", "b"}, 2, "invite: --wav given twice\n"},
      {{"--capture", "b", "--fps", "30", "--fps", "30"}, 2, "invite: --fps given twice\n"},
      // Options the mode does not take, default values included.
      {{"--wav", "x", "--fps", "60"}, 2, "invite: --fps: only --capture takes it, not --wav\n"},
      {{"--wav", "x", "--fps", "30"}, 2, "invite: --fps: only --capture takes it, not --wav\n"},
      {{"--fps", "30"}, 2, "invite: --fps: only --capture takes it, not the show\n"},
      {{"--from", "1:0"}, 2, "invite: --from: only --capture takes it, not the show\n"},
      {{"--wav", "a.wav", "--jobs", "4"}, 2, "invite: --jobs: only --capture takes it, not --wav\n"},
      {{"--wav", "a.wav", "--from", "1:0"}, 2, "invite: --from: only --capture takes it, not --wav\n"},
      {{"--to", "1:0"}, 2, "invite: --to: only --capture and --wav take it, not the show\n"},
      {{"--wav", "a.wav", "--no-sound"}, 2, "invite: --no-sound: only the live show takes it, not --wav\n"},
      {{"--capture", "b", "--windowed"}, 2, "invite: --windowed: only the live show takes it, not --capture\n"},
      {{"--capture", "b", "--mode-switch"}, 2, "invite: --mode-switch: only the live show takes it, not --capture\n"},
      {{"--version", "--module", "m.xm"}, 2, "invite: --module: not taken by --version\n"},
      {{"--wav", "a.wav", "--timings"}, 2, "invite: --timings: only the live show and --capture take it, not --wav\n"},
      // Values: numbers are digits only.
      {{"--capture", "b", "--fps", "0"}, 2, "invite: --fps 0: not a whole number from 1 to 240\n"},
      {{"--capture", "b", "--fps", "241"}, 2, "invite: --fps 241: not a whole number from 1 to 240\n"},
      {{"--capture", "b", "--fps", "30x"}, 2, "invite: --fps 30x: not a whole number from 1 to 240\n"},
      {{"--capture", "b", "--fps", " 30"}, 2, "invite: --fps  30: not a whole number from 1 to 240\n"},
      {{"--capture", "b", "--fps", "+30"}, 2, "invite: --fps +30: not a whole number from 1 to 240\n"},
      {{"--capture", "b", "--jobs", "0"}, 2, "invite: --jobs 0: not a whole number from 1 to 256\n"},
      {{"--capture", "b", "--from", "1:256"}, 2,
       "invite: --from 1:256: not a song position ORDER:ROW (order 0 to 255, row 0 to 255)\n"},
      {{"--capture", "b", "--to", "+1:0"}, 2,
       "invite: --to +1:0: not a song position ORDER:ROW (order 0 to 255, row 0 to 255)\n"},
      {{"--wav", "a.wav", "--to", "1:+0"}, 2,
       "invite: --to 1:+0: not a song position ORDER:ROW (order 0 to 255, row 0 to 255)\n"},
      // Values against each other and the show.
      {{"--capture", "show.avi"}, 2,
       "invite: --capture show.avi: unknown kind of output; give a directory (a name without an extension, or an "
       "existing directory), a .mp4 or a .mkv file\n"},
      {{"--capture", "out/frames.v2"}, 2,
       "invite: --capture out/frames.v2: unknown kind of output; give a directory (a name without an extension, or "
       "an existing directory), a .mp4 or a .mkv file\n"},
      {{"--capture", "frames", "--from", "5:0", "--to", "4:0"}, 2,
       "invite: --to 4:00 does not come after --from 5:00: nothing to capture\n"},
      {{"--capture", "frames", "--to", "0:0"}, 2,
       "invite: --to 0:00 does not come after --from 0:00: nothing to capture\n"},
      {{"--capture", "frames", "--from", "30:0"}, 2, "invite: --from 30:00 lies at or past the show's end at 30:00\n"},
      {{"--capture", "frames", "--to", "30:1"}, 2, "invite: --to 30:01 lies past the show's end at 30:00\n"},
      {{"--wav", "a.wav", "--to", "31:0"}, 2, "invite: --to 31:00 lies past the show's end at 30:00\n"},
      {{"--wav", "a.wav", "--to", "0:0"}, 2, "invite: --to 0:00: the soundtrack starts there: nothing to render\n"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, c.status) << joined(c.args);
    // The whole text is compared, so a changed word, a second line or a missing line break fails
    // here, as does any message on a line that is taken.
    EXPECT_EQ(p.errors, c.says) << joined(c.args);
  }
}

TEST(Options, ModesTakeTheirValues) {
  // fullscreen_answer has three states: 1 for --fullscreen, 0 for --windowed and -1 when the
  // command line leaves the question open. A null output means that the case makes no claim about
  // that field.
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    const char* output;
    int fullscreen_answer;
  };
  // In the last case two options carry a file name: --module adds a source and leaves the mode at
  // wav, so output must be b.wav and not x.xm.
  const Case cases[] = {
      {{}, RunMode::show, nullptr, -1},
      {{"--windowed"}, RunMode::show, nullptr, 0},
      {{"--fullscreen"}, RunMode::show, nullptr, 1},
      {{"-h"}, RunMode::help, nullptr, -1},
      {{"--version"}, RunMode::version, nullptr, -1},
      {{"--export-textures", "out/tex"}, RunMode::export_textures, "out/tex", -1},
      {{"--wav", "a.wav", "--to", "3:0"}, RunMode::wav, "a.wav", -1},
      {{"--export-module", "song.xm"}, RunMode::export_module, "song.xm", -1},
      {{"--capture", "frames"}, RunMode::capture, "frames", -1},
      {{"--module", "x.xm", "--wav", "b.wav"}, RunMode::wav, "b.wav", -1},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 0) << joined(c.args) << p.errors;
    EXPECT_EQ(p.options.mode, c.mode) << joined(c.args);
    EXPECT_EQ(p.options.fullscreen_answer, c.fullscreen_answer) << joined(c.args);
    // EXPECT_STREQ compares characters, not addresses, so this holds whether the parser keeps the
    // argument's pointer or a copy.
    if (c.output) {
      EXPECT_STREQ(p.options.output, c.output);
    }
  }
}

TEST(Options, CaptureStretchAndRate) {
  // --timings goes with a capture here and with the live show below, the two modes that accept it.
  // The stretch starts in the middle of an order, so that a lost row would show: 1:16 must not
  // become 1:0.
  Parsed p = parse({"--capture", "out.mkv", "--fps", "30", "--from", "1:16", "--to", "2:0", "--timings"});
  ASSERT_EQ(p.status, 0) << p.errors;
  EXPECT_TRUE(p.options.timings);
  EXPECT_EQ(p.options.fps, 30);
  EXPECT_EQ(p.options.from_position, song_position_make(1, 16));
  EXPECT_EQ(p.options.to_position, song_position_make(2, 0));
  Parsed live = parse({"--no-sound", "--windowed", "--module", "m.xm", "--mode-switch", "--timings"});
  // A refusal ends the test at once, since the checks that follow would only report the fields of
  // a line that was not taken.
  ASSERT_EQ(live.status, 0) << live.errors;
  EXPECT_TRUE(live.options.timings);
  EXPECT_TRUE(live.options.no_sound);
  EXPECT_TRUE(live.options.mode_switch);
  EXPECT_STREQ(live.options.module_path, "m.xm");
  EXPECT_EQ(live.options.mode, RunMode::show);
}

TEST(Options, CaptureOutputsThatAreTaken) {
  // A directory is a name without an extension or one that exists.
  const char* outs[] = {"frames", "frames/", "out.d/frames", "./frames", ".hidden", "/tmp", ".", "show.mp4", "show.mkv"};
  // The stretch is the show's last order: 30:0 is good as an end although --from refuses it as a
  // start. A failure can therefore only come from the name or from that limit.
  for (const char* out : outs) {
    Parsed p = parse({"--capture", out, "--from", "29:0", "--to", "30:0"});
    EXPECT_EQ(p.status, 0) << out << ": " << p.errors;
  }
}

// The one decision of a capture's kind, which the option check, the writer
// and the processes of a shared capture all take.
TEST(Options, CaptureOutputKindByName) {
  struct Case {
    const char* out;
    CaptureOutputKind kind;
  };
  // The suffix counts in the last part of the path only, and its case matters: show.MP4 is
  // unknown, while out.d/frames has no extension at all. Unknown is a result of its own, so that a
  // mistyped extension is not taken for a directory.
  const Case cases[] = {
      {"show.mp4", CaptureOutputKind::mp4},     {"out/show.mkv", CaptureOutputKind::mkv},
      {".mp4", CaptureOutputKind::directory},   // a hidden name: nothing before the suffix
      {"show.MP4", CaptureOutputKind::unknown}, {"show.avi", CaptureOutputKind::unknown},
      {"frames", CaptureOutputKind::directory}, {"frames/", CaptureOutputKind::directory},
      {"out.d/frames", CaptureOutputKind::directory}, {"out/frames.v2", CaptureOutputKind::unknown},
      {"/tmp", CaptureOutputKind::directory},   {".", CaptureOutputKind::directory},
  };
  for (const Case& c : cases) EXPECT_EQ(capture_output_kind(c.out), c.kind) << c.out;
}

TEST(Options, SongPositions) {
  // position is -1 for text that must be refused. Since 0:0 is the valid position 0, a caller has
  // to test for a negative result, not for zero.
  struct Case {
    const char* text;
    int position;
  };
  // Rows run to 255: a module's patterns may hold 256 rows.
  const Case cases[] = {{"0:0", 0},
                        {"0:16", song_position_make(0, 16)},
                        {"30:0", song_position_make(30, 0)},
                        {"255:63", song_position_make(255, 63)},
                        {"1:64", song_position_make(1, 64)},
                        {"255:255", song_position_make(255, 255)},
                        {"1:256", -1},
                        {"256:0", -1},
                        {"-1:0", -1},
                        {"1:-1", -1},
                        {"1", -1},
                        {"1:", -1},
                        {":1", -1},
                        {"a:b", -1},
                        {"1:2x", -1},
                        {"", -1},
                        {"+1:2", -1}};
  // Good positions other than 0:0 are compared through song_position_make, so the test does not
  // fix how order and row are packed. Both limits are tried from each side: 255:255 passes, 1:256
  // and 256:0 fail.
  for (const Case& c : cases) EXPECT_EQ(parse_song_position(c.text), c.position) << c.text;
  // A null pointer is refused like the empty string, so it must be checked before any character is
  // read.
  EXPECT_EQ(parse_song_position(nullptr), -1);
}

// The usage fits a terminal of 80 columns, line by line.
TEST(Options, UsageFitsEightyColumns) {
  const std::string usage = usage_text();
  size_t start = 0;
  // The walk relies on every line of the usage, the last included, ending in a line break: end + 1
  // then reaches usage.size() and the loop stops.
  while (start < usage.size()) {
    const size_t end = usage.find('\n', start);
    // The line break is left out of the count: a line of 80 characters starting at 0 has its break
    // at 80, gives substr(0, 80) and passes, and the next one starts at 81.
    const std::string line = usage.substr(start, end - start);
    // size() counts bytes, which equal columns as long as the usage is plain ASCII; a multibyte
    // character would count more than once.
    EXPECT_LE(line.size(), 80u) << line;
    start = end + 1;
  }
}

}  // namespace
