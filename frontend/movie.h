#pragma once
// Input movies: the two pad words at the frames where they change.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace port {

struct Movie {
  // movie.cpp: the movie file
  bool Save(const std::string& path) const;
  bool Load(const std::string& path);

  std::map<uint64_t, std::pair<uint16_t, uint16_t>> entries; // frame -> player 1, player 2
};

// movie.cpp: pictures
void WritePng(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height);

} // namespace port
