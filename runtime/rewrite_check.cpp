// Stand-in for the rewrite check: it compares nothing and leaves every
// checked call to the game's own routine.

#include "runtime/rewrite_check.h"

namespace vantor {

bool CheckRewrite(Runtime&, machine::SH2&, const Lift&, Runtime::LiftCheck&) { return false; }

} // namespace vantor
