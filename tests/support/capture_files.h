// The files a capture leaves, for tests that read them back.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Frame k of a PNG capture into `dir`.
inline std::string frame_name(const std::string& dir, int k) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06d.png", k);
  return dir + name;
}

inline std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
