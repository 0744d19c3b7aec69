// Stands in for the runtime's state-load notice and its end-of-run work
// (reports, block database) until they are built.

#include "runtime/recomp.h"

namespace vantor {

void StateLoaded() {}
void Finish() {}

} // namespace vantor
