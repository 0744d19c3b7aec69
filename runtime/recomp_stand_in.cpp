// Stands in for the runtime's state-load notice, its end-of-run work
// (reports, block database) and native guest calls until they are built:
// a translated caller's Call returns false and the dispatcher carries on at
// the callee.

#include "runtime/recomp.h"

namespace vantor {

void StateLoaded() {}
void Finish() {}
bool Call(machine::SH2&, uint64_t, int, uint32_t) { return false; }

} // namespace vantor
