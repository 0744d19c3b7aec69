// Stand-in for the dispatcher: it never runs anything, so at every
// instruction boundary the processor's interpreter takes one step.

#include "runtime/runtime_state.h"

namespace vantor {

bool Dispatch(machine::SH2&, uint64_t, void*) { return false; }

} // namespace vantor
