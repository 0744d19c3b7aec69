#pragma once
// The settings library as a whole: the settings file, the features and
// presets stored in it, the key and gamepad bindings, and the in-game menu
// with its bitmap font.

#include "settings/bindings.h"
#include "settings/features.h"
#include "settings/ini.h"
#include "settings/input_names.h"
#include "settings/menu.h"
#include "settings/menu_font.h"
