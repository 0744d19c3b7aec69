#version 450
// Places a VDP1 quad's vertex on the sprite framebuffer: VDP1 dot
// coordinates map onto the whole render target. Everything else goes to the
// fragment shader unchanged.

layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_ab;
layout(location = 2) in vec4 a_cd;
layout(location = 3) in vec4 a_clip;
layout(location = 4) in vec4 a_clipOut;
layout(location = 5) in uvec4 a_tex;
layout(location = 6) in uvec4 a_gouraud;

layout(location = 0) flat out vec4 v_ab;
layout(location = 1) flat out vec4 v_cd;
layout(location = 2) flat out vec4 v_clip;
layout(location = 3) flat out vec4 v_clipOut;
layout(location = 4) flat out uvec4 v_tex;
layout(location = 5) flat out uvec4 v_gouraud;

layout(set = 1, binding = 0) uniform VertexUniforms {
  vec4 size; // sprite area in VDP1 dots
};

void main() {
  v_ab = a_ab;
  v_cd = a_cd;
  v_clip = a_clip;
  v_clipOut = a_clipOut;
  v_tex = a_tex;
  v_gouraud = a_gouraud;
  gl_Position = vec4(a_position.x / size.x * 2.0 - 1.0, 1.0 - a_position.y / size.y * 2.0, 0.0, 1.0);
}
