/*
 * Turns a text score into a Score, stopping at the first error. score_parse joins continued lines
 * and hands the result to header_line or channel_line. A channel line goes through split_tokens,
 * expand and run_line, which fill a column of 64 cells that is then merged into the open pattern.
 * Parser carries state from line to line, while LineState starts afresh for a channel line. Order
 * matters: channels come before patterns, a pattern before those that copy or play it, and echoes
 * are worked out when their pattern ends, from its finished cells.
 */
#include "tools/score.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "data/song_instruments.h"

namespace {

// A token with the transposition of the phrases it came through.
struct Token {
  std::string text;
  // In semitones, added to notes and grid hits when they become cells.
  int transpose;
};

// What a channel line has set so far.
struct LineState {
  // 0 = none set yet; a note or grid hit is refused until i= has named one.
  int instrument = 0;
  int volume = -1;  // -1 = the instrument's own
  int grid_note = 0;
  // Rows a note lasts without its own "/n"; the last "/n" given on a note stays in force.
  int duration = 1;
  int pan = -1;  // -1 = the instrument's own panning
  // The next row to fill; a finished line must stand at 64.
  int row = 0;
};

// A pending "CHANNEL: echo SRC DELAY PERCENT [PAN]".
struct Echo {
  // Channel and source are channel indices, delay is in rows (at least 1), percent is 0..100, and
  // pan is -1 when not given.
  int channel, source, delay, percent, pan;
};

struct Parser {
  Score* score = nullptr;
  std::string* error = nullptr;
  int line = 0;
  // Phrases are kept as unexpanded tokens and looked up on use, so a phrase may name another that
  // is defined after it.
  std::map<std::string, std::vector<std::string>> phrases;
  // Points into score->patterns, so it must be cleared before that vector grows; null when no
  // pattern is open.
  ScorePattern* pattern = nullptr;
  // Channels already given a line in the open pattern. Cells copied from a base pattern do not
  // count.
  bool written[kScoreMaxChannels] = {};
  // Echo directives of every pattern so far (a copied pattern inherits them
  // and applies them to its own source cells).
  std::vector<std::vector<Echo>> echoes;

  // Returns false so that callers can report and leave in one statement.
  bool fail(const std::string& why) {
    *error = "line " + std::to_string(line) + ": " + why;
    return false;
  }
};

bool is_empty(const ScoreCell& c) { return !c.note && !c.instrument && !c.volume && !c.effect && !c.param; }

// Splits at blanks and also sets brackets apart: "(C4/2 @a)*3" gives "(", "C4/2", "@a", ")*3". The
// repeat stays attached to its ")" because expand reads both from one token.
std::vector<std::string> split_tokens(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    while (word.size() > 1 && word[0] == '(') {
      out.push_back("(");
      word.erase(0, 1);
    }
    size_t close = word.find(')');
    if (close != std::string::npos && close > 0) {
      out.push_back(word.substr(0, close));
      word.erase(0, close);
    }
    out.push_back(word);
  }
  return out;
}

// The whole string must be a number. Empty text is refused first, since strtol would read it as 0,
// and the range check keeps the cast to int from overflowing.
bool parse_int(const std::string& s, int* value) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end || v < -100000 || v > 100000) return false;
  *value = static_cast<int>(v);
  return true;
}

int channel_index(const Score& score, const std::string& name) {
  for (int c = 0; c < score.channels; ++c)
    if (score.channel_names[c] == name) return c;
  return -1;
}

// "@name", "@name*3", "@name+12", "@name-5*2" → name, repeats, semitones.
bool parse_phrase_ref(const std::string& t, std::string* name, int* times, int* shift) {
  size_t end = 1;
  while (end < t.size() && (std::isalnum(static_cast<unsigned char>(t[end])) || t[end] == '_')) ++end;
  *name = t.substr(1, end - 1);
  *times = 1;
  *shift = 0;
  // Suffixes may come in either order, and a repeated kind replaces the earlier value. A suffix
  // without digits fails in parse_int.
  while (end < t.size()) {
    char kind = t[end];
    size_t start = ++end;
    while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]))) ++end;
    int n = 0;
    if (!parse_int(t.substr(start, end - start), &n)) return false;
    if (kind == '*') *times = n;
    else if (kind == '+') *shift = n;
    else if (kind == '-') *shift = -n;
    else return false;
  }
  return !name->empty() && *times >= 1;
}

// Expands groups and phrases into plain tokens.
bool expand(Parser* p, const std::vector<std::string>& in, int transpose, int depth, std::vector<Token>* out) {
  // Groups count towards the depth as well as phrases. Without the limit a phrase that uses itself
  // would recurse without end.
  if (depth > 16) return p->fail("phrases nest too deep (a phrase that uses itself?)");
  for (size_t i = 0; i < in.size(); ++i) {
    const std::string& t = in[i];
    if (t == "(") {
      int level = 1;
      size_t j = i + 1;
      // Finds the ")" that matches this "(", counting the groups opened in between.
      for (; j < in.size(); ++j) {
        if (in[j] == "(") ++level;
        if (in[j][0] == ')' && --level == 0) break;
      }
      if (j == in.size()) return p->fail("'(' without ')'");
      int times = 1;
      // A bare ")" plays the group once; ")*3" has its count from the third character on.
      if (in[j].size() > 1 && (in[j][1] != '*' || !parse_int(in[j].substr(2), &times) || times < 1))
        return p->fail("bad group repeat '" + in[j] + "'");
      std::vector<std::string> inner(in.begin() + i + 1, in.begin() + j);
      for (int k = 0; k < times; ++k)
        if (!expand(p, inner, transpose, depth + 1, out)) return false;
      i = j;
    } else if (t[0] == ')') {
      return p->fail("')' without '('");
    } else if (t[0] == '@') {
      std::string name;
      int times, shift;
      if (!parse_phrase_ref(t, &name, &times, &shift)) return p->fail("bad phrase use '" + t + "'");
      auto it = p->phrases.find(name);
      if (it == p->phrases.end()) return p->fail("no phrase '" + name + "'");
      // Shifts add up through nested phrases: "@a+12" inside a phrase used as "@b-5" moves the
      // notes of a by 7 semitones.
      for (int k = 0; k < times; ++k)
        if (!expand(p, it->second, transpose + shift, depth + 1, out)) return false;
    } else {
      out->push_back({t, transpose});
    }
  }
  return true;
}

// "C4", "F#3", "Bb5" at the start of `t` → note 1..96; the length read.
int parse_note(const std::string& t, size_t* used) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (t.empty() || t[0] < 'A' || t[0] > 'G') return 0;
  int semitone = kSemitone[t[0] - 'A'];
  size_t i = 1;
  if (i < t.size() && t[i] == '#') ++semitone, ++i;
  else if (i < t.size() && t[i] == 'b') --semitone, ++i;
  // One octave digit is read; what follows it is left to the caller through `used`.
  if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return 0;
  int octave = t[i] - '0';
  *used = i + 1;
  // C0 is 0 * 12 + 0 + 1 = 1, C4 is 49 and B7 is 96. Octaves 8 and 9 go above 96, and Cb0 comes
  // out as 0, the same as unreadable; callers check the range after transposing.
  return octave * 12 + semitone + 1;
}

// Digits give 0..9 and capitals 10..35, so G is 16 and K is 20. Lower-case letters are refused.
int effect_number(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// The effects the player performs; the tempo stays fixed, so F is refused.
bool effect_allowed(int effect, int param) {
  switch (effect) {
    case 0: case 2: case 4: case 8: case 9: case 10: case 12: case 16: case 20: return true;
    // Effect E depends on the high digit of its parameter: E9x and EBx pass, other E effects do
    // not.
    case 14: return (param >> 4) == 9 || (param >> 4) == 11;
    default: return false;
  }
}

// Takes the table row by position, so instrument numbers must run from 1 in table order, and 0
// must not be passed.
int default_volume(int instrument) { return kSongInstruments[instrument - 1].volume; }

bool grid_token(const std::string& t) {
  for (char c : t)
    if (c != '.' && c != 'x' && c != 'X' && c != 'o') return false;
  return true;
}

// Writes one cell and moves to the next row; the check here keeps long lines from running past the
// column.
bool put(Parser* p, ScoreCell* column, LineState* s, const ScoreCell& cell) {
  if (s->row >= kScoreRows) return p->fail("more than 64 rows");
  column[s->row++] = cell;
  return true;
}

ScoreCell hit(const LineState& s, int note, int volume) {
  ScoreCell c{};
  c.note = static_cast<uint8_t>(note);
  c.instrument = static_cast<uint8_t>(s.instrument);
  // Volumes are stored as 0x10..0x50 for 0..64, so silence (0x10) stays distinct from 0, which
  // means no volume given.
  if (volume >= 0) c.volume = static_cast<uint8_t>(0x10 + volume);
  return c;
}

// One character is one row: "." is empty, "x" plays at the line's volume, "X" at 64 and "o" at
// half.
bool run_grid(Parser* p, const Token& t, ScoreCell* column, LineState* s) {
  for (char c : t.text) {
    ScoreCell cell{};
    if (c != '.') {
      if (!s->instrument || !s->grid_note) return p->fail("grid hit before i= and n=");
      // Half a volume needs a real number, so "o" falls back on the instrument's own: v=48 gives
      // 24, and v=- with an instrument volume of 64 gives 32.
      int full = s->volume >= 0 ? s->volume : default_volume(s->instrument);
      int note = s->grid_note + t.transpose;
      if (note < 1 || note > 96) return p->fail("grid note out of range");
      cell = hit(*s, note, c == 'X' ? 64 : c == 'o' ? full / 2 : s->volume);
      if (s->pan >= 0) cell.effect = 8, cell.param = static_cast<uint8_t>(s->pan);
    }
    if (!put(p, column, s, cell)) return false;
  }
  return true;
}

// Reads one note, key-off ("^") or rest ("-" or ".") with its suffixes. "C4/8!40{A0F}+" is a C4 of
// 8 rows at volume 40, with effect 10, parameter 15, on all 8 rows.
bool run_cell(Parser* p, const Token& t, ScoreCell* column, LineState* s) {
  const std::string& x = t.text;
  size_t i = 0;
  int note = 0;
  bool key_off = false;
  if (x[0] == '^' || x[0] == '-' || x[0] == '.') {
    key_off = x[0] == '^';
    i = 1;
  } else {
    note = parse_note(x, &i);
    if (!note) return p->fail("cannot read '" + x + "'");
    note += t.transpose;
    if (note < 1 || note > 96) return p->fail("note '" + x + "' moved out of range");
    if (!s->instrument) return p->fail("note before any i=");
  }
  int rows = 1, volume = s->volume, effect = -1, param = 0;
  bool keep_effect = false, volume_given = false;
  // Rests and key-offs take one row unless they have their own "/n", which does not change the
  // length remembered for notes.
  if (note) rows = s->duration;
  while (i < x.size()) {
    char kind = x[i++];
    size_t start = i;
    if (kind == '/' || kind == '!') {
      while (i < x.size() && std::isdigit(static_cast<unsigned char>(x[i]))) ++i;
      int n = 0;
      if (!parse_int(x.substr(start, i - start), &n)) return p->fail("bad number in '" + x + "'");
      if (kind == '/') {
        if (n < 1) return p->fail("length below one row in '" + x + "'");
        rows = n;
        if (note) s->duration = n;
      } else {
        if (n > 64) return p->fail("volume above 64 in '" + x + "'");
        volume = n;
        volume_given = true;
      }
    } else if (kind == '{') {
      size_t close = x.find('}', i);
      // Exactly three characters must stand between the braces; a missing "}" fails here too.
      if (close != i + 3) return p->fail("effect wants {EPP} in '" + x + "'");
      effect = effect_number(x[i]);
      char* end = nullptr;
      std::string hex = x.substr(i + 1, 2);
      param = static_cast<int>(std::strtol(hex.c_str(), &end, 16));
      if (effect < 0 || *end) return p->fail("bad effect in '" + x + "'");
      if (!effect_allowed(effect, param)) return p->fail("the player does not perform effect in '" + x + "'");
      i = close + 1;
      if (i < x.size() && x[i] == '+') keep_effect = true, ++i;
    } else {
      return p->fail("cannot read '" + x + "'");
    }
  }
  ScoreCell first{};
  if (note) first = hit(*s, note, volume);
  if (key_off) first.note = kScoreKeyOff;
  // Without a note, a volume is written just when the token itself has "!n"; the line's v= applies
  // to notes.
  if (!note && volume_given) first.volume = static_cast<uint8_t>(0x10 + volume);
  // A cell holds one effect, so one written in braces takes the place of the line's panning.
  if (effect >= 0) first.effect = static_cast<uint8_t>(effect), first.param = static_cast<uint8_t>(param);
  else if (note && s->pan >= 0) first.effect = 8, first.param = static_cast<uint8_t>(s->pan);
  if (!put(p, column, s, first)) return false;
  // The remaining rows of the length are empty cells, or repeat the effect if "+" followed it.
  for (int r = 1; r < rows; ++r) {
    ScoreCell more{};
    if (keep_effect) more.effect = first.effect, more.param = first.param;
    if (!put(p, column, s, more)) return false;
  }
  return true;
}

// Phrases are already flattened here, so an i=, v=, p= or n= set inside a phrase stays in force
// for the rest of the line.
bool run_line(Parser* p, const std::vector<Token>& tokens, ScoreCell* column) {
  LineState s;
  for (const Token& t : tokens) {
    const std::string& x = t.text;
    if (x == "|") {
      // "|" adds nothing; it checks that the rows so far fill whole bars of 16.
      if (s.row % 16) return p->fail("bar line at row " + std::to_string(s.row));
    } else if (x == "*") {
      // Leaves the rest of the column empty, as channel_line zeroed it.
      s.row = kScoreRows;
    } else if (x.rfind("i=", 0) == 0) {
      s.instrument = score_instrument(x.substr(2));
      if (!s.instrument) return p->fail("no instrument '" + x.substr(2) + "'");
    } else if (x.rfind("v=", 0) == 0) {
      if (x == "v=-") s.volume = -1;
      else if (!parse_int(x.substr(2), &s.volume) || s.volume < 0 || s.volume > 64)
        return p->fail("bad volume '" + x + "'");
    } else if (x.rfind("p=", 0) == 0) {
      if (x == "p=-") s.pan = -1;
      else if (!parse_int(x.substr(2), &s.pan) || s.pan < 0 || s.pan > 255) return p->fail("bad panning '" + x + "'");
    } else if (x.rfind("n=", 0) == 0) {
      size_t used = 0;
      s.grid_note = parse_note(x.substr(2), &used);
      // The whole text after "n=" must be the note. The phrase's transposition is added later, hit
      // by hit, in run_grid.
      if (!s.grid_note || used != x.size() - 2) return p->fail("bad grid note '" + x + "'");
    } else if (grid_token(x) && x != ".") {
      if (!run_grid(p, t, column, &s)) return false;
    } else if (!run_cell(p, t, column, &s)) {
      return false;
    }
  }
  if (s.row != kScoreRows) return p->fail("channel line has " + std::to_string(s.row) + " rows, not 64");
  return true;
}

void apply_echo(Parser* p, const Echo& e) {
  // A copied pattern still holds the echo its base worked out, so the channel is cleared before it
  // is filled again.
  for (int r = kScoreRows - 1; r >= 0; --r) p->pattern->cells[r][e.channel] = ScoreCell{};
  // Source cells that would land past the last row are dropped.
  for (int r = 0; r + e.delay < kScoreRows; ++r) {
    ScoreCell c = p->pattern->cells[r][e.source];
    if (c.note && c.note != kScoreKeyOff) {
      // The echo needs a number to scale, so a note without a volume takes its instrument's: 48 at
      // 50 percent becomes 24, stored as 0x28.
      int v = c.volume ? c.volume - 0x10 : default_volume(c.instrument);
      c.volume = static_cast<uint8_t>(0x10 + v * e.percent / 100);
      // Panning may replace an empty effect or another panning; other effects are kept and the
      // echo's pan is then left out.
      bool effect_free = (c.effect == 0 && c.param == 0) || c.effect == 8;
      if (e.pan >= 0 && effect_free) c.effect = 8, c.param = static_cast<uint8_t>(e.pan);
    } else if (c.volume >= 0x10 && c.volume <= 0x50) {
      c.volume = static_cast<uint8_t>(0x10 + (c.volume - 0x10) * e.percent / 100);
    }
    p->pattern->cells[r + e.delay][e.channel] = c;
  }
}

void end_pattern(Parser* p) {
  // Echoes run in the order they were listed, so an echo of an echo must be listed after the one
  // that fills its source.
  for (const Echo& e : p->echoes.back()) apply_echo(p, e);
  p->pattern = nullptr;
}

// Drops the echo that writes channel c in the current pattern, if any.
void drop_echo(Parser* p, int c) {
  std::vector<Echo>& list = p->echoes.back();
  // Erasing moves the next entry into place i, so i steps back first; from 0 it wraps round and
  // ++i brings it to 0 again.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].channel == c) list.erase(list.begin() + static_cast<long>(i--));
}

bool channel_line(Parser* p, const std::string& head, const std::string& rest) {
  // "NAME+:" adds to the channel rather than replacing it, and may be used several times in a
  // pattern.
  bool overlay = head.back() == '+';
  std::string name = overlay ? head.substr(0, head.size() - 1) : head;
  int c = channel_index(*p->score, name);
  if (c < 0) return p->fail("no channel '" + name + "'");
  std::vector<std::string> words = split_tokens(rest);
  if (!words.empty() && words[0] == "echo") {
    Echo e{c, words.size() > 1 ? channel_index(*p->score, words[1]) : -1, 0, 0, -1};
    if ((words.size() != 4 && words.size() != 5) || e.source < 0 || e.source == c ||
        !parse_int(words[2], &e.delay) || !parse_int(words[3], &e.percent) || e.delay < 1 || e.percent < 0 ||
        e.percent > 100 || (words.size() == 5 && (!parse_int(words[4], &e.pan) || e.pan < 0 || e.pan > 255)))
      return p->fail("echo wants: echo CHANNEL DELAY PERCENT [PAN]");
    if (p->written[c]) return p->fail("channel '" + name + "' written twice");
    p->written[c] = true;
    // An echo inherited from the base gives way to this one, leaving at most one per channel.
    drop_echo(p, c);
    p->echoes.back().push_back(e);
    return true;
  }
  std::vector<Token> tokens;
  if (!expand(p, words, 0, 0, &tokens)) return false;
  ScoreCell column[kScoreRows] = {};
  if (!run_line(p, tokens, column)) return false;
  if (!overlay) {
    if (p->written[c]) return p->fail("channel '" + name + "' written twice (use " + name + "+: to add)");
    p->written[c] = true;
    // An inherited echo would otherwise overwrite these new cells when the pattern ends.
    drop_echo(p, c);
  }
  for (int r = 0; r < kScoreRows; ++r) {
    ScoreCell& cell = p->pattern->cells[r][c];
    if (!overlay) {
      cell = column[r];
    } else if (!is_empty(column[r])) {
      // An overlay may fill empty rows but not replace cells, including those copied from a base.
      // Rows are counted from 0 in the message.
      if (!is_empty(cell)) return p->fail("row " + std::to_string(r) + " of '" + name + "' is already taken");
      cell = column[r];
    }
  }
  return true;
}

int pattern_index(const Score& score, const std::string& name) {
  for (size_t i = 0; i < score.patterns.size(); ++i)
    if (score.patterns[i].name == name) return static_cast<int>(i);
  return -1;
}

bool header_line(Parser* p, const std::string& keyword, const std::string& rest) {
  Score* s = p->score;
  std::vector<std::string> words = split_tokens(rest);
  if (keyword == "song") {
    size_t open = rest.find('"'), close = rest.rfind('"');
    // Equal positions mean a single quote mark; the length test counts the characters between the
    // two.
    if (open == std::string::npos || close == open || close - open - 1 > 20)
      return p->fail("song wants a quoted title of at most 20 characters");
    s->title = rest.substr(open + 1, close - open - 1);
  } else if (keyword == "speed" || keyword == "bpm" || keyword == "restart") {
    int v = 0;
    if (words.size() != 1 || !parse_int(words[0], &v) || v < 0 || v > 255) return p->fail(keyword + " wants a number");
    (keyword == "speed" ? s->speed : keyword == "bpm" ? s->bpm : s->restart) = v;
  } else if (keyword == "channels") {
    if (s->channels) return p->fail("channels given twice");
    if (words.empty() || words.size() > kScoreMaxChannels) return p->fail("channels wants 1 to 32 names");
    for (const std::string& w : words) {
      if (channel_index(*s, w) >= 0) return p->fail("channel '" + w + "' named twice");
      s->channel_names[s->channels++] = w;
    }
  } else if (keyword == "phrase") {
    size_t colon = rest.find(':');
    std::string name = rest.substr(0, colon);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.erase(0, 1);
    if (colon == std::string::npos || name.empty()) return p->fail("phrase wants: phrase NAME: TOKENS");
    if (p->phrases.count(name)) return p->fail("phrase '" + name + "' defined twice");
    p->phrases[name] = split_tokens(rest.substr(colon + 1));
  } else if (keyword == "pattern") {
    if (!s->channels) return p->fail("pattern before channels");
    if (words.empty() || (words.size() != 1 && (words.size() != 3 || words[1] != "from")))
      return p->fail("pattern wants: pattern NAME [from BASE]");
    if (pattern_index(*s, words[0]) >= 0) return p->fail("pattern '" + words[0] + "' defined twice");
    int base = words.size() == 3 ? pattern_index(*s, words[2]) : -1;
    if (words.size() == 3 && base < 0) return p->fail("no pattern '" + words[2] + "' to copy");
    s->patterns.emplace_back();
    // Kept in step with score->patterns: the echoes of pattern i are at index i.
    p->echoes.push_back(base >= 0 ? p->echoes[base] : std::vector<Echo>{});
    // The base has already ended, so its cells include its echoes. The copy brings the base's name
    // too, which is why the new name is set afterwards.
    if (base >= 0) s->patterns.back() = s->patterns[base];
    else std::memset(s->patterns.back().cells, 0, sizeof s->patterns.back().cells);
    s->patterns.back().name = words[0];
    p->pattern = &s->patterns.back();
    // Each copied channel may thus be replaced once in the new pattern.
    std::memset(p->written, 0, sizeof p->written);
  } else if (keyword == "order") {
    // Several order lines add to one list, and a pattern must be defined before it is named here.
    for (const std::string& w : words) {
      int k = pattern_index(*s, w);
      if (k < 0) return p->fail("no pattern '" + w + "' to play");
      s->orders.push_back(k);
    }
  } else {
    return p->fail("unknown line '" + keyword + "'");
  }
  return true;
}

}  // namespace

int score_instrument(const std::string& name) {
  for (const SongInstrument& in : kSongInstruments) {
    // A Synthesised instrument without a length has no sound to play, so its name is refused like
    // an unknown one.
    bool plays = in.source == BodySource::Formula || (in.source == BodySource::Synthesised && in.length > 0);
    if (name == in.name && plays) return in.number;
  }
  return 0;
}

// On failure `error` holds the message and `score` keeps whatever was read up to there.
bool score_parse(const std::string& text, Score* score, std::string* error) {
  *score = Score{};
  Parser p;
  p.score = score;
  p.error = error;
  std::istringstream in(text);
  std::string raw, logical;
  int first_line = 0;
  while (std::getline(in, raw)) {
    ++p.line;
    // '#' opens a comment at the start of a line or after a blank; inside a
    // word it is a sharp (G#3).
    for (size_t k = 0; k < raw.size(); ++k)
      if (raw[k] == '#' && (k == 0 || std::isspace(static_cast<unsigned char>(raw[k - 1])))) {
        raw.erase(k);
        break;
      }
    while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.pop_back();
    // Errors in a continued line are reported at the line where it began.
    if (logical.empty()) first_line = p.line;
    // Comments and trailing blanks are gone by now, so a backslash may be followed by either.
    if (!raw.empty() && raw.back() == '\\') {
      raw.pop_back();
      // The blank keeps the last token of this line apart from the first of the next.
      logical += raw + " ";
      continue;
    }
    logical += raw;
    std::string lineText;
    lineText.swap(logical);
    int last_line = p.line;
    p.line = first_line;
    size_t start = lineText.find_first_not_of(" \t");
    if (start != std::string::npos) {
      std::string body = lineText.substr(start);
      // A colon also ends the word, so a channel with the name of a header keyword would be read
      // as that header.
      size_t word_end = body.find_first_of(" \t:");
      std::string keyword = body.substr(0, word_end);
      bool is_header = keyword == "song" || keyword == "speed" || keyword == "bpm" || keyword == "restart" ||
                       keyword == "channels" || keyword == "phrase" || keyword == "pattern" || keyword == "order";
      if (is_header) {
        // The pattern must end before a new one is added, since growing the vector may move the
        // cells it points to. Lines such as speed or bpm leave it open.
        if (keyword == "pattern" || keyword == "order" || keyword == "phrase")
          if (p.pattern) end_pattern(&p);
        if (!header_line(&p, keyword, word_end == std::string::npos ? "" : body.substr(word_end)))
          return false;
      } else {
        size_t colon = body.find(':');
        if (colon == std::string::npos) return p.fail("cannot read this line");
        if (!p.pattern) return p.fail("channel line outside a pattern");
        std::string head = body.substr(0, colon);
        while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();
        if (!channel_line(&p, head, body.substr(colon + 1))) return false;
      }
    }
    // Back to the physical line, so that counting goes on correctly after a continued one.
    p.line = last_line;
  }
  // Nothing may follow the last pattern, so its echoes still have to be applied here.
  if (p.pattern) end_pattern(&p);
  p.line = 0;
  if (!score->channels) return p.fail("no channels line");
  if (score->orders.empty()) return p.fail("no order line");
  if (score->orders.size() > 256) return p.fail("more than 256 orders");
  // Restart is an index from 0 into the orders; with 4 orders the largest is 3.
  if (score->restart >= static_cast<int>(score->orders.size())) return p.fail("restart beyond the last order");
  return true;
}
