// Values the run could not use are refused by the option parser, before
// anything runs: they used to surface only after a whole render, or not at
// all (an unknown capture extension became a directory).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "show/options.h"

namespace {

// The exit status and the text the parser wrote to its error stream. The parsed options themselves
// are dropped, as these tests judge refusals and plain acceptance.
struct Parsed {
  int status;
  std::string errors;
};

Parsed parse(std::vector<const char*> args) {
  // The parser takes a whole argv, so the program's name has to stand before the words under test.
  args.insert(args.begin(), "invite");
  Options options;
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = open_memstream(&buffer, &size);
  Parsed p{parse_options(static_cast<int>(args.size()), args.data(), &options, errors), ""};
  // A memory stream sets buffer and size only when it is flushed or closed, so the text is read
  // after this; the buffer is then the caller's to free.
  std::fclose(errors);
  p.errors = buffer ? buffer : "";
  std::free(buffer);
  return p;
}

TEST(OptionValues, RefusedInOneLineBeforeAnythingRuns) {
  struct Case {
    std::vector<const char*> args;
    const char* says;
  };
  // An empty stretch is refused like a reversed one (4:0 to 4:0, 5:0 to 4:0), and a --from may not
  // even equal the end, 30:0.
  const Case cases[] = {
      {{"--capture", "show.avi"}, "--capture show.avi: unknown kind of output; give a directory"},
      {{"--capture", "out/frames.v2"}, "unknown kind of output"},
      {{"--capture", "show.mp4.txt"}, "unknown kind of output"},
      {{"--capture", "frames", "--from", "5:0", "--to", "4:0"}, "--to 4:00 does not come after --from 5:00"},
      {{"--capture", "frames", "--from", "4:0", "--to", "4:0"}, "does not come after"},
      {{"--capture", "frames", "--to", "0:0"}, "--to 0:00 does not come after --from 0:00"},
      {{"--capture", "frames", "--from", "30:0"}, "--from 30:00 lies at or past the show's end at 30:00"},
      {{"--capture", "frames", "--to", "30:1"}, "--to 30:01 lies past the show's end at 30:00"},
      {{"--wav", "a.wav", "--to", "31:0"}, "--to 31:00 lies past the show's end"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 2) << c.says;
    EXPECT_NE(p.errors.find(c.says), std::string::npos) << p.errors;
    // The first line break must be the last character. Empty text would match too, since npos
    // equals 0 - 1 in size_t, so the check above is what demands a message.
    EXPECT_EQ(p.errors.find('\n'), p.errors.size() - 1) << "one line: " << p.errors;
  }
}

TEST(OptionValues, NumbersAreDigitsOnly) {
  const std::vector<const char*> cases[] = {
      {"--capture", "frames", "--fps", " 30"}, {"--capture", "frames", "--fps", "+30"},
      {"--capture", "frames", "--to", " 1:0"},  {"--capture", "frames", "--to", "1: 0"},
      {"--capture", "frames", "--to", "+1:0"},  {"--wav", "a.wav", "--to", "1:+0"},
  };
  for (const auto& args : cases) {
    Parsed p = parse(args);
    // Index 3 is the value under test, such as " 30" after --fps; parse() put the program's name
    // into its own copy only.
    EXPECT_EQ(p.status, 2) << args[3];
    EXPECT_NE(p.errors.find(std::string("unusable value: ") + args[3]), std::string::npos) << p.errors;
  }
}

TEST(OptionValues, CaptureOutputsThatAreTaken) {
  // A directory is a name without an extension or one that exists.
  const char* outs[] = {"frames", "frames/", "out.d/frames", "./frames", ".hidden", "/tmp", ".", "show.mp4", "show.mkv"};
  // The dot in out.d/frames belongs to a parent directory and the one in .hidden starts the name,
  // so neither makes an extension.
  for (const char* out : outs) {
    Parsed p = parse({"--capture", out, "--from", "29:0", "--to", "30:0"});
    EXPECT_EQ(p.status, 0) << out << ": " << p.errors;
  }
  EXPECT_EQ(parse({"--wav", "a.wav", "--to", "30:0"}).status, 0);
}

}  // namespace
