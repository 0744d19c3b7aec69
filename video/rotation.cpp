// Stands in for the rotation background RBG0 and its floor lines until they
// are built: RBG0 draws a transparent line, no line is a floor, and the
// floor settings stay as they are.

#include <algorithm>

#include "video/renderer.h"

namespace vantor::video {

int Renderer::RotationLine() {
  LayerLine& out = layerLines[1];
  std::fill(out.priority, out.priority + kLineDots, uint8_t{0});
  std::fill(out.color, out.color + kLineDots, 0u);
  return 1;
}

int Renderer::FloorLine(float*) { return 0; }

void Renderer::FloorSettings(Frame&) const {}

} // namespace vantor::video
