#version 450
// The HUD layer, filtered, for blending over the game picture.

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(set = 2, binding = 0) uniform sampler2D hud;

void main() { out_color = texture(hud, uv); }
