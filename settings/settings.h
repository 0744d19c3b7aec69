#pragma once
// The settings library as a whole: the settings file, the features and
// presets stored in it, and the key and gamepad bindings.

#include "settings/bindings.h"
#include "settings/features.h"
#include "settings/ini.h"
#include "settings/input_names.h"
