#pragma once
// The sizes a player can ask for (--output, --aspect, --internal-scale,
// --scale) held to what the GPU and the display take. A size beyond them is
// brought within with one line on standard error: a texture or window the
// system can't make would end the run, and sizes far beyond any display
// cost gigabytes and show nothing more.

#include <cstdint>

namespace port {

struct Options;

// The widest picture drawn: the console's 352 dots with this many extra
// columns on each side, the widest margin the renderer lines up layers,
// sprites and floor in.
uint32_t LargestWideColumns();
// No picture is made larger than this a side, whatever the device takes:
// larger than any display, and the sprites are drawn at no more than 8 times
// the console's resolution.
constexpr uint32_t kLargestOutputSide = 8192;

// size_limits.cpp
// GPU drawing: the aspect within the widest picture, the headless output
// size and the internal scale within the device's largest texture side.
void BoundGpuOptions(Options& options, uint32_t maxTextureSide);
// The window's size factor: at least 1, and a window that fits the display
// (displayWidth or displayHeight 0: the display is not known).
int32_t BoundWindowScale(int32_t scale, int32_t displayWidth, int32_t displayHeight);
// As above for the display the window opens on.
int32_t WindowScale(int32_t scale);

} // namespace port
