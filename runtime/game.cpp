#include "runtime/game.h"

namespace vantor {

void RegisterGame() {}

} // namespace vantor
