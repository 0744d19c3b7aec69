#pragma once
// The default bind table of the game program's input code: the thirteen pad
// actions with their default keys and gamepad inputs. The launcher shows and
// edits the player's bindings against the very defaults the game program
// reads them against; until that input code exists the table lives here.

#include "settings/bindings.h"

namespace port {

// default_bind_table.cpp
// Built once on first use; the same object on every call.
const recomp::BindTable& BindingTable();

} // namespace port
