#pragma once
// Comparing an optional native rewrite with the game's own routine.

#include "runtime/runtime_state.h"

namespace vantor {

struct Lift;

// rewrite_check.cpp
// Runs the rewrite and the game's routine from the same state and keeps the
// game's outcome; true counts as a run of the rewrite, false hands the
// address to the game's code.
bool CheckRewrite(Runtime& rt, machine::SH2& cpu, const Lift& lift, Runtime::LiftCheck& check);

} // namespace vantor
