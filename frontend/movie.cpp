// Stands in for the movie files, the state hash, screenshots and the PNG
// writer until they are built: no file is read or written and the hash is 0.
// The command line refuses the options that need them.

#include "frontend/movie.h"

#include "frontend/frontend_sdl.h"

namespace port {

bool Movie::Save(const std::string&) const { return false; }
bool Movie::Load(const std::string&) { return false; }

void WritePng(const char*, const uint32_t*, uint32_t, uint32_t) {}
bool ReadFile(const std::string&, std::vector<uint8_t>&) { return false; }

uint64_t Port::StateHash() { return 0; }
void Port::SaveShot(const std::string&) {}

} // namespace port
