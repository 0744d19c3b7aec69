// Input movies: the input is a movie file. A movie that loads is saved and
// read back, and must give the same entries.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/movie.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  port::Movie movie;
  if (!movie.Load(fuzz::WriteScratch("input.movie", data, size)))
    return 0;
  const std::string saved = fuzz::ScratchFolder() + "/saved.movie";
  port::Movie again;
  if (!movie.Save(saved) || !again.Load(saved) || again.entries != movie.entries) {
    std::fprintf(stderr, "fuzz: the movie of %zu entries did not read back as saved\n", movie.entries.size());
    std::abort();
  }
  return 0;
}
