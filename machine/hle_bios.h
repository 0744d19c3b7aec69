#pragma once
// Stand-in for the native BIOS until it lands: only whether it is installed.

namespace vantor::hle {

// hle_bios.cpp
bool Active();

} // namespace vantor::hle
