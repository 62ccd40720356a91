// The installation and the Debian package, checked as a user's system would
// see them: every installed file, the desktop entry through
// desktop-file-validate, the icons decoded, the manual page rendered by
// groff, the package's control fields and file list through dpkg-deb.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/exit_statuses.h"
#include "data/show_texts.h"
#include "support/shell.h"

namespace {

using Outcome = ShellOutcome;

Outcome run(const std::string& command) { return run_shell(command); }

std::string shell_quoted(const std::string& path) { return "'" + path + "'"; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\n") + 1 - a);
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A fresh directory under /tmp, removed again when the test ends.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/invite-install-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~TempDir() {
    if (!path.empty()) run("rm -rf " + shell_quoted(path));
  }
};

constexpr int kIconSizes[] = {INVITE_ICON_SIZES};

// Every file an installation holds, relative to its prefix.
std::set<std::string> expected_files() {
  std::set<std::string> files = {"bin/invite", "share/applications/invite.desktop", "share/man/man6/invite.6.gz",
                                 "share/doc/invite/copyright", "share/doc/invite/changelog.gz"};
  for (int size : kIconSizes) {
    const std::string side = std::to_string(size);
    files.insert("share/icons/hicolor/" + side + "x" + side + "/apps/invite.png");
  }
  return files;
}

std::set<std::string> files_under(const std::string& root) {
  std::set<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (!it->is_directory()) files.insert(std::filesystem::relative(it->path(), root).string());
  return files;
}

// "Key=Value" lines of the [Desktop Entry] group.
std::map<std::string, std::string> desktop_keys(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  bool in_entry = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') in_entry = line == "[Desktop Entry]";
    const size_t eq = line.find('=');
    if (in_entry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// The options of a usage text: "--name" or "--name VALUE" at the start of its
// indented lines.
std::vector<std::string> usage_options(const std::string& usage) {
  std::vector<std::string> options;
  for (const std::string& line : lines_of(usage)) {
    const std::string t = trimmed(line);
    if (starts_with(t, "-")) options.push_back(t.substr(0, t.find("  ")));
  }
  return options;
}

void check_icon(const std::string& path, int size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path << ": " << image.message;
  EXPECT_EQ(image.width, static_cast<unsigned>(size)) << path;
  EXPECT_EQ(image.height, static_cast<unsigned>(size)) << path;
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA) << path;
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << path << ": " << image.message;
  // A rounded square: the corners clear, the middle opaque, and a picture
  // rather than a flat colour inside.
  const auto alpha = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0) << path;
  EXPECT_EQ(alpha(size - 1, size - 1), 0) << path;
  EXPECT_EQ(alpha(size / 2, size / 2), 255) << path;
  std::set<unsigned> colours;
  for (size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i + 3] == 255) colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
  EXPECT_GT(colours.size(), 64u) << path;
}

// Runs of spaces and line breaks as one space, and Markdown's code marks
// dropped: text as a reader of the page or the README sees it.
std::string as_read(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '`') continue;
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

// The rendered manual's EXIT STATUS and SIGNALS sections, as read.
std::string manual_section(const std::string& page, const std::string& name) {
  std::string section;
  bool in = false;
  for (const std::string& line : lines_of(page)) {
    if (!line.empty() && line[0] != ' ') in = line == name;
    else if (in) section += line + "\n";
  }
  return as_read(section);
}

// The manual page (compressed), rendered: no groff warning, every option of the usage
// text as an entry of OPTIONS and no entry that the usage text lacks.
void check_manual(const std::string& path, const std::string& usage) {
  const std::string groff = "zcat " + shell_quoted(path) + " | groff -man -Tascii -P-cbou -rLL=200n -ww";
  Outcome warnings = run(groff + " 2>&1 >/dev/null");
  EXPECT_EQ(warnings.status, 0);
  EXPECT_EQ(warnings.output, "");
  Outcome page = run(groff + " 2>/dev/null");
  ASSERT_EQ(page.status, 0);
  EXPECT_NE(page.output.find("invite " PROJECT_VERSION), std::string::npos);

  std::vector<std::string> entries;  // lines of OPTIONS that start with a dash
  bool in_options = false;
  for (const std::string& line : lines_of(page.output)) {
    if (!line.empty() && line[0] != ' ') in_options = line == "OPTIONS";
    if (in_options && starts_with(trimmed(line), "-")) entries.push_back(trimmed(line));
  }
  const std::vector<std::string> options = usage_options(usage);
  ASSERT_GT(options.size(), 10u) << usage;
  for (const std::string& option : options) {
    const bool listed = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
      return starts_with(e, option) && (e.size() == option.size() || e[option.size()] == ' ');
    });
    EXPECT_TRUE(listed) << option << " is missing from the manual:\n" << page.output;
  }
  EXPECT_EQ(entries.size(), options.size()) << page.output;

  const std::string statuses = manual_section(page.output, "EXIT STATUS");
  for (const ExitStatusText& e : kExitStatusTexts) {
    const std::string entry = std::to_string(e.status) + " " + e.meaning;
    EXPECT_NE(statuses.find(entry), std::string::npos) << entry << "\nin: " << statuses;
  }
  EXPECT_EQ(manual_section(page.output, "SIGNALS"), std::string(kSignalsText) + " ");
}

// The manual's sections are made from the table; the README says the same
// in the same words, so that the two cannot tell a user different things.
TEST(Install, TheReadmeStatesTheExitStatusesAndSignalsOfTheTable) {
  const char* source = std::getenv("INVITE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = as_read(readme.str());
  for (const ExitStatusText& e : kExitStatusTexts) {
    const std::string line = "- " + std::to_string(e.status) + ": " + e.meaning;
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  const std::string signals = std::string("Signals: ") + kSignalsText;
  EXPECT_NE(text.find(signals), std::string::npos) << signals;
}

TEST(Install, EveryInstalledFile) {
  TempDir prefix;
  ASSERT_FALSE(prefix.path.empty());
  Outcome install = run("'" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix " + shell_quoted(prefix.path) + " 2>&1");
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_EQ(files_under(prefix.path), expected_files());

  const std::string invite = prefix.path + "/bin/invite";
  Outcome version = run(shell_quoted(invite) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(starts_with(version.output, "invite " PROJECT_VERSION)) << version.output;
  Outcome help = run(shell_quoted(invite) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;

  const std::string desktop = prefix.path + "/share/applications/invite.desktop";
  Outcome validate = run("desktop-file-validate " + shell_quoted(desktop) + " 2>&1");
  EXPECT_EQ(validate.status, 0);
  EXPECT_EQ(validate.output, "");  // not even a hint
  std::map<std::string, std::string> keys = desktop_keys(desktop);
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(keys["Name"], show_text::kCaption);  // the window's title
  EXPECT_EQ(keys["Exec"], "invite");
  EXPECT_EQ(keys["Icon"], "invite");
  EXPECT_EQ(keys["Terminal"], "false");
  EXPECT_NE(keys["Categories"].find("Game;"), std::string::npos);

  for (int size : kIconSizes) {
    const std::string side = std::to_string(size);
    check_icon(prefix.path + "/share/icons/hicolor/" + side + "x" + side + "/apps/invite.png", size);
  }
  check_manual(prefix.path + "/share/man/man6/invite.6.gz", help.output);
}

// The package names a dependency field lists, alternatives included.
std::set<std::string> package_names(const std::string& field) {
  std::set<std::string> names;
  std::string name;
  bool in_version = false;
  for (char c : field + ",") {
    if (c == '(') in_version = true;
    if (c == ')') in_version = false;
    if (c == ',' || c == '|') {
      if (!trimmed(name).empty()) names.insert(trimmed(name));
      name.clear();
    } else if (!in_version && c != ')') {
      name += c;
    }
  }
  return names;
}

TEST(Package, ControlFieldsAndFiles) {
  TempDir out;
  ASSERT_FALSE(out.path.empty());
  Outcome cpack = run("cd '" BUILD_DIR "' && '" CPACK_COMMAND "' -G DEB -B " + shell_quoted(out.path) + " 2>&1");
  ASSERT_EQ(cpack.status, 0) << cpack.output;
  const std::string architecture = trimmed(run("dpkg --print-architecture").output);
  const std::string deb = out.path + "/invite_" PROJECT_VERSION "_" + architecture + ".deb";
  ASSERT_TRUE(std::filesystem::exists(deb)) << cpack.output;

  Outcome info = run("dpkg-deb -I " + shell_quoted(deb) + " control");
  ASSERT_EQ(info.status, 0);
  std::map<std::string, std::string> fields;
  for (const std::string& line : lines_of(info.output)) {
    const size_t colon = line.find(": ");
    if (!line.empty() && line[0] != ' ' && colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  EXPECT_EQ(fields["Package"], "invite");
  EXPECT_EQ(fields["Version"], PROJECT_VERSION);
  EXPECT_EQ(fields["Architecture"], architecture);
  EXPECT_EQ(fields["Section"], "misc");
  EXPECT_NE(fields["Maintainer"], "");
  EXPECT_NE(fields["Description"], "");
  // Computed from the linked libraries, plus SDL and libgl1, which are opened
  // at run time (every GL function comes through libgl1's lookups); GLU is
  // the program's own; ffmpeg only recommended: only captures to video need
  // it.
  const std::set<std::string> depends = package_names(fields["Depends"]);
  for (const char* needed : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libgl1", "libpng16-16"})
    EXPECT_TRUE(depends.count(needed)) << needed << " not in " << fields["Depends"];
  for (const char* unneeded : {"ffmpeg", "libglu1-mesa"})
    EXPECT_FALSE(depends.count(unneeded)) << unneeded << " in " << fields["Depends"];
  EXPECT_TRUE(package_names(fields["Recommends"]).count("ffmpeg")) << fields["Recommends"];

  // The same files as an installation into /usr, owned by root.
  Outcome contents = run("dpkg-deb -c " + shell_quoted(deb));
  ASSERT_EQ(contents.status, 0);
  std::set<std::string> files;
  for (const std::string& line : lines_of(contents.output)) {
    std::istringstream columns(line);
    std::string mode, owner, size, date, time, path;
    columns >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    if (mode[0] == 'd') continue;
    ASSERT_TRUE(starts_with(path, "./usr/")) << line;
    files.insert(path.substr(6));
    EXPECT_EQ(mode, path == "./usr/bin/invite" ? "-rwxr-xr-x" : "-rw-r--r--") << line;
  }
  EXPECT_EQ(files, expected_files());

  // Debian's own checks of a package: no error and no warning.
  Outcome lint = run("lintian --fail-on error,warning " + shell_quoted(deb) + " 2>&1");
  EXPECT_EQ(lint.status, 0) << lint.output;
  EXPECT_EQ(lint.output.find("W: "), std::string::npos) << lint.output;

  // The packaged (stripped) executable still runs.
  const std::string root = out.path + "/root";
  ASSERT_EQ(run("dpkg-deb -x " + shell_quoted(deb) + " " + shell_quoted(root)).status, 0);
  Outcome version = run(shell_quoted(root + "/usr/bin/invite") + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(starts_with(version.output, "invite " PROJECT_VERSION)) << version.output;
}

// The README's first command on a machine with only the show's packages
// (tools/debian-packages.txt): without GoogleTest and Google Benchmark the
// configure says so in one line each and goes on, the build makes the show,
// and the show starts; the test command's strict configure stops instead.
TEST(FirstCommand, BuildsAndStartsTheShowWithoutTheTestPackages) {
  TempDir build;
  ASSERT_FALSE(build.path.empty());
  const std::string source = std::getenv("INVITE_SOURCE_DIR");
  const std::string without = " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON";
  Outcome configure = run("'" CMAKE_COMMAND "' -S " + shell_quoted(source) + " -B " + shell_quoted(build.path) +
                          " -DCMAKE_BUILD_TYPE=Release" + without + " 2>&1");
  ASSERT_EQ(configure.status, 0) << configure.output;
  EXPECT_NE(configure.output.find("Tests skipped: GoogleTest not found"), std::string::npos) << configure.output;
  EXPECT_NE(configure.output.find("Benchmarks skipped: Google Benchmark not found"), std::string::npos);
  Outcome make = run("'" CMAKE_COMMAND "' --build " + shell_quoted(build.path) + " -j8 2>&1");
  ASSERT_EQ(make.status, 0) << make.output;
  // Started as a user would, ended by SIGTERM while it plays: status 0.
  Outcome show = run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout --preserve-status 8 " +
                     shell_quoted(build.path + "/invite") + " --windowed </dev/null 2>&1");
  EXPECT_EQ(show.status, 0) << show.output;

  TempDir strict;
  Outcome refused = run("'" CMAKE_COMMAND "' -S " + shell_quoted(source) + " -B " + shell_quoted(strict.path) +
                        " -DINVITE_REQUIRE_TESTS=ON" + without + " 2>&1");
  EXPECT_NE(refused.status, 0) << refused.output;
  EXPECT_NE(refused.output.find("GTest"), std::string::npos) << refused.output;
}

}  // namespace
