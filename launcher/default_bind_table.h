#pragma once
// The game program's default bind table: the thirteen pad actions with their
// default keys and gamepad inputs. The launcher shows and edits the
// player's bindings against the same defaults the game program reads them
// against, so both must use this one table.

#include "settings/bindings.h"

namespace port {

// default_bind_table.cpp
// Built once on first use; the same object on every call.
const recomp::BindTable& BindingTable();

} // namespace port
