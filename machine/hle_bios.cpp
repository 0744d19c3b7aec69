// Stand-in for the native BIOS: nothing is ever installed.

#include "machine/hle_bios.h"

namespace vantor::hle {

bool Active() { return false; }

} // namespace vantor::hle
