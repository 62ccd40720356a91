// ship_build: makes the files an installation puts beside the executable,
// from the show's own code and data, on the build machine.
//
//   ship_build icon SIZE OUT.png           the application icon, SIZE x SIZE
//   ship_build desktop TEMPLATE OUT        the desktop entry
//   ship_build man TEMPLATE OUT VERSION    the manual page
//
// The icon is one of the show's procedural textures, computed by the texture
// program's own operators without any GL context (the uploader is replaced),
// so it builds on machines without a display. In a template, @CAPTION@ becomes
// the window title, @VERSION@ the version, and a line holding only @OPTIONS@
// the option list of the usage text, so the manual can never list other
// options than --help does; @EXIT_STATUS@ and @SIGNALS@ lines become the
// exit statuses and the signals from their table (data/exit_statuses.h). Exit status 0 on success, 1 with a one-line
// reason on the standard error stream.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/exit_statuses.h"
#include "data/show_texts.h"
#include "platform/png_write.h"
#include "runtime/arena.h"
#include "show/options.h"
#include "textures/texture_icon.h"
#include "textures/texture_program.h"
#include "tools/read_text.h"

namespace {

// ---- the icon ---------------------------------------------------------------

unsigned no_upload(const unsigned char*) { return 0; }

int make_icon(int size, const char* out) {
  if (size < 16 || size > kTextureSide) {
    std::fprintf(stderr, "ship_build: icon size %d is not in 16..%d\n", size, kTextureSide);
    return 1;
  }
  if (!arena_init(kArenaSize) || !texture_copies_init()) {
    std::fputs("ship_build: out of memory\n", stderr);
    return 1;
  }
  texture_set_uploader(no_upload);
  run_builtin_texture_program();
  std::vector<unsigned char> icon(static_cast<size_t>(size) * size * 4);
  texture_icon(texture_copy(kIconTexture), size, icon.data());
  arena_release();
  if (!png_write_rgba(out, icon.data(), size, size, size * 4, false, 9)) {
    std::fprintf(stderr, "ship_build: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// ---- the manual's option list -----------------------------------------------

// Text for a roff line: backslashes shown as such, every dash of an option
// name ("--no-sound") as the minus sign one types (a dash inside a plain word
// such as "16-bit" stays a hyphen), and a leading dot or quote kept from being
// read as a request.
std::string roff_text(const std::string& text) {
  std::string out;
  bool in_option = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(')) in_option = true;
    if (c == ' ') in_option = false;
    if (c == '\\')
      out += "\\e";
    else if (c == '-' && in_option)
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// One entry of the usage text: "--name VALUE" (or a note such as
// "(no options)"), its description, and whether it belongs to the entry above.
struct UsageEntry {
  std::string term, description;
  bool nested;
};

// The entries of usage_text(): an entry line has its term after 2 (or, for a
// nested option, 4) spaces and its description after a gap of two or more
// spaces; a line indented to the description column continues it.
std::vector<UsageEntry> usage_entries(const char* usage) {
  std::vector<UsageEntry> entries;
  size_t column = 0;
  std::istringstream lines(usage);
  std::string line;
  std::getline(lines, line);  // "usage: invite [options]"
  while (std::getline(lines, line)) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    if (!entries.empty() && indent >= column) {
      entries.back().description += " " + line.substr(indent);
      continue;
    }
    const size_t gap = line.find("  ", indent);
    const size_t start = gap == std::string::npos ? std::string::npos : line.find_first_not_of(' ', gap);
    column = start == std::string::npos ? line.size() : start;
    entries.push_back({line.substr(indent, gap - indent), start == std::string::npos ? "" : line.substr(start),
                       indent > 2});
  }
  return entries;
}

// The entries as roff: a tagged paragraph each, the option name bold and its
// value italic, nested options indented under the one they belong to.
std::string roff_options(const char* usage) {
  std::string out;
  bool nested = false;
  for (const UsageEntry& e : usage_entries(usage)) {
    if (e.nested != nested) out += e.nested ? ".RS\n" : ".RE\n";
    nested = e.nested;
    out += ".TP\n";
    const size_t space = e.term.find(' ');
    if (e.term[0] != '-')
      out += roff_text(e.term) + "\n";
    else if (space == std::string::npos)
      out += ".B " + roff_text(e.term) + "\n";
    else
      out += ".BI \"" + roff_text(e.term.substr(0, space + 1)) + "\" " + roff_text(e.term.substr(space + 1)) + "\n";
    out += roff_text(e.description) + "\n";
  }
  if (nested) out += ".RE\n";
  return out;
}

// ---- the manual's exit statuses and signals ------------------------------------

// A tagged paragraph for each status, then the signals' paragraph, from the
// table the README is checked against.
std::string roff_exit_statuses() {
  std::string out;
  for (const ExitStatusText& e : kExitStatusTexts)
    out += ".TP\n.B " + std::to_string(e.status) + "\n" + roff_text(e.meaning) + "\n";
  return out;
}

// ---- templates ---------------------------------------------------------------

void replace_all(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

int fill_template(const char* template_path, const char* out, bool manual, const char* version) {
  std::string text;
  if (!read_text(template_path, &text)) {
    std::fprintf(stderr, "ship_build: cannot read %s\n", template_path);
    return 1;
  }
  replace_all(&text, "@CAPTION@", manual ? roff_text(show_text::kCaption) : show_text::kCaption);
  if (manual) {
    replace_all(&text, "@VERSION@", version);
    replace_all(&text, "@OPTIONS@\n", roff_options(usage_text()));
    replace_all(&text, "@EXIT_STATUS@\n", roff_exit_statuses());
    replace_all(&text, "@SIGNALS@\n", roff_text(kSignalsText) + "\n");
  }
  FILE* f = std::fopen(out, "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "ship_build: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* what = argc > 1 ? argv[1] : "";
  if (argc == 4 && std::strcmp(what, "icon") == 0) return make_icon(std::atoi(argv[2]), argv[3]);
  if (argc == 4 && std::strcmp(what, "desktop") == 0) return fill_template(argv[2], argv[3], false, "");
  if (argc == 5 && std::strcmp(what, "man") == 0) return fill_template(argv[2], argv[3], true, argv[4]);
  std::fputs("usage: ship_build icon SIZE OUT.png | desktop TEMPLATE OUT | man TEMPLATE OUT VERSION\n", stderr);
  return 1;
}
