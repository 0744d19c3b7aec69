// Stands in for the GPU frame builder until it is built: a GPU-mode line
// collects no layer rows, the frame end hands nothing to the GPU renderer and
// a state load has no frame state to start over.

#include "video/renderer.h"

namespace vantor::video {

void Renderer::GpuLine(uint32_t) {}
void Renderer::GpuEndFrame() {}
void Renderer::GpuResetFrame() {}

} // namespace vantor::video
