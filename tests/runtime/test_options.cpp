#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/options.h"

namespace {

struct Parsed {
  int status;
  Options options;
  std::string errors;
};

Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "invite");
  Parsed p{};
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = open_memstream(&buffer, &size);
  p.status = parse_options(static_cast<int>(args.size()), args.data(), &p.options, errors);
  std::fclose(errors);
  p.errors = buffer ? buffer : "";
  std::free(buffer);
  return p;
}

TEST(Options, AcceptedCommandLines) {
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    int fullscreen_answer;
  };
  const Case cases[] = {
      {{}, RunMode::show, -1},
      {{"--windowed"}, RunMode::show, 0},
      {{"--fullscreen"}, RunMode::show, 1},
      {{"--fullscreen", "--windowed"}, RunMode::show, 0},  // the last answer counts
      {{"--help"}, RunMode::help, -1},
      {{"-h"}, RunMode::help, -1},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.fullscreen_answer, c.fullscreen_answer);
    EXPECT_EQ(p.errors, "");
  }
}

TEST(Options, UnknownArgumentsFailWithTheUsage) {
  for (const char* arg : {"--bogus", "windowed", "-", ""}) {
    Parsed p = parse({"--windowed", arg});
    EXPECT_EQ(p.status, 2) << arg;
    EXPECT_NE(p.errors.find(usage_text()), std::string::npos) << arg;
  }
}

}  // namespace
