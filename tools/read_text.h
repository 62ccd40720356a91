// Reading a whole file, for the build tools.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

// The bytes of the file at `path` in `text`; false when it cannot be opened.
inline bool read_text(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}
