#pragma once
// The display toggles kept in section video of launcher.ini: what each one
// stores, and whether it counts as on with the toggles it requires. The
// pages, the Play button and the direct --play path all read them here.

#include "launcher/description.h"
#include "settings/ini.h"

namespace launcher {

// toggles.cpp
// The toggle's stored state in section video, its default when unset.
bool toggle_state(const recomp::Ini& launcher_ini, const Toggle& toggle);
// On when stored on and the toggle it requires is on, down the chain; a
// requirement that names no toggle of the Description is not met.
bool toggle_on(const recomp::Ini& launcher_ini, const Toggle& toggle);
// The same for the Description's toggle with that key; an unknown key is off.
bool toggle_on(const recomp::Ini& launcher_ini, const char* key);

} // namespace launcher
