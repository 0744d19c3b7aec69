#version 450
// Fills with one colour from the fragment uniform block (SDL GPU: set 3).
layout(location = 0) out vec4 outColor;
layout(set = 3, binding = 0) uniform Fill { vec4 color; } fill;

void main() {
  outColor = fill.color;
}
