// Stands in for the GPU frame builder until it is built: a GPU-mode line
// collects no layer rows and the frame end hands nothing to the GPU renderer.

#include "video/renderer.h"

namespace vantor::video {

void Renderer::GpuLine(uint32_t) {}
void Renderer::GpuEndFrame() {}

} // namespace vantor::video
