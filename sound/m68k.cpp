#include "sound/m68k.h"

#include <cstring>

#include "machine/state.h"

// Placeholder until the 68000 interpreter lands: the CPU stands still.

namespace vantor::sound {

void M68K::Reset(bool full) {
  if (full) {
    std::memset(d, 0, sizeof d);
    std::memset(a, 0, sizeof a);
    pendingLevel = 0;
  }
  stopped = 1;
}

unsigned M68K::Step() { return 4; }

void M68K::Serialize(Archive& archive) { archive.Tag(kTagM68k); }

} // namespace vantor::sound
