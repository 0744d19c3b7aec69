#version 450
// Draws one VDP1 quad into a 16-bit sprite framebuffer: finds where the
// fragment lies inside the quad (inverse bilinear mapping), picks the
// texel the VDP1 would read there, applies end codes, transparency, mesh,
// Gouraud shading and half luminance, and writes the VDP1 colour word.

layout(location = 0) flat in vec4 v_ab;
layout(location = 1) flat in vec4 v_cd;
layout(location = 2) flat in vec4 v_clip;
layout(location = 3) flat in vec4 v_clipOut;
layout(location = 4) flat in uvec4 v_tex; // address; width | height << 10 | lines << 18; mode | flags << 16; colour
layout(location = 5) flat in uvec4 v_gouraud;

layout(location = 0) out uint out_word;

// VDP1 VRAM as 1024 x 512 bytes.
layout(set = 2, binding = 0) uniform usampler2D vram;

layout(set = 3, binding = 0) uniform FragmentUniforms {
  vec4 scale; // x: internal scale
};

uint Byte(uint a) {
  a &= 0x7FFFFu;
  return texelFetch(vram, ivec2(int(a & 1023u), int((a >> 10) & 511u)), 0).r;
}

uint Word(uint a) { return (Byte(a) << 8) | Byte(a + 1u); }

float Cross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

// (u, v) of point p inside the quad A-B-C-D, or false when p lies outside.
bool Locate(vec2 p, vec2 A, vec2 B, vec2 C, vec2 D, out vec2 uv) {
  uv = vec2(0.0);
  vec2 e = B - A;
  vec2 f = D - A;
  vec2 g = A - B + C - D;
  vec2 h = p - A;
  float k2 = Cross(g, f);
  float k1 = Cross(e, f) + Cross(h, g);
  float k0 = Cross(h, e);
  float w = k1 * k1 - 4.0 * k0 * k2;
  if (w < 0.0)
    return false;
  float q = -0.5 * (k1 + (k1 >= 0.0 ? 1.0 : -1.0) * sqrt(w));
  float roots[2] = float[2](k0 / q, q / k2);
  for (int i = 0; i < 2; ++i) {
    float v = roots[i];
    // Written so that a root that is not a number fails too.
    if (!(v >= 0.0 && v <= 1.0))
      continue;
    vec2 den = e + g * v;
    vec2 num = h - f * v;
    float u;
    if (abs(den.x) > abs(den.y)) {
      u = num.x / den.x;
    } else if (abs(den.y) > 0.000001) {
      u = num.y / den.y;
    } else {
      if (dot(num, num) > 0.5)
        continue;
      u = 0.5;
    }
    if (u >= 0.0 && u <= 1.0) {
      uv = vec2(u, v);
      return true;
    }
  }
  return false;
}

// The texel of n that the VDP1 reads at fraction t of a run `len` dots
// long: its texel counter steps from the first texel to the last over the
// dots, as many texels a dot as it takes when the run is shorter.
int Step(float t, float len, int n) {
  int texel = 0;
  if (len > 1.0)
    texel = int(floor(((t * len - 0.5) * float(n - 1) - 0.5) / (len - 1.0) + 0.5));
  return clamp(texel, 0, n - 1);
}

vec3 Channels(uint c) { return vec3(float(c & 31u), float((c >> 5) & 31u), float((c >> 10) & 31u)); }

// One channel of the VDP1's Gouraud walk from a to b over `steps` steps,
// after k of them: a unit on some steps while the difference is smaller
// than the steps, else a share of it each step and a unit more whenever the
// remainder carries over; the error starts half a denominator in.
int Walk(int a, int b, int steps, int k) {
  int d = b - a;
  int size = abs(d);
  int unit = d < 0 ? -1 : (d > 0 ? 1 : 0);
  int step = 0;
  int fraction = 2 * size;
  int denominator = 2 * steps;
  if (size >= steps + 1) {
    denominator = 2 * steps + 2;
    step = unit * ((2 * size + 2) / denominator);
    fraction = (2 * size + 2) % denominator;
  }
  if (denominator <= 0)
    return a + k * step;
  return a + k * step + ((denominator / 2 + k * fraction) / denominator) * unit;
}

ivec3 Walk(ivec3 a, ivec3 b, int steps, int k) {
  return ivec3(Walk(a.r, b.r, steps, k), Walk(a.g, b.g, steps, k), Walk(a.b, b.b, steps, k));
}

void main() {
  vec2 p = gl_FragCoord.xy / scale.x;
  if (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.z || p.y >= v_clip.w)
    discard;
  if (p.x >= v_clipOut.x && p.x < v_clipOut.z && p.y >= v_clipOut.y && p.y < v_clipOut.w)
    discard;

  uint mode = v_tex.z & 0xFFFFu;
  uint flags = v_tex.z >> 16;
  if ((flags & 8u) != 0u) { // erase
    out_word = v_tex.w & 0xFFFFu;
    return;
  }

  vec2 A = v_ab.xy, B = v_ab.zw, C = v_cd.xy, D = v_cd.zw;
  vec2 uv;
  if (!Locate(p, A, B, C, D, uv))
    discard;
  if ((mode & 0x100u) != 0u && ((int(floor(p.x)) ^ int(floor(p.y))) & 1) != 0)
    discard;

  vec2 span = abs((B + (C - B) * uv.y) - (A + (D - A) * uv.y));
  float across = max(max(span.x, span.y), 1.0);
  float lines = max(float(v_tex.y >> 18), 1.0);
  uint colourWord = v_tex.w & 0xFFFFu;
  uint colour;

  if ((flags & 1u) != 0u) {
    colour = colourWord;
  } else {
    uint W = v_tex.y & 1023u;
    uint H = (v_tex.y >> 10) & 255u;
    int tx = 0;
    int ty = 0;
    if (W != 0u) {
      bool halved = (mode & 0x1000u) != 0u && across < float(W);
      int columns = halved ? int(W / 2u) : int(W);
      tx = Step(uv.x, across, columns);
      if ((flags & 2u) != 0u)
        tx = columns - 1 - tx;
      if (halved) // end of sprite picks the even or odd texels
        tx = (tx << 1) | int((flags >> 4) & 1u);
      int rows = max(int(H), 1);
      ty = Step(uv.y, lines, rows);
      if ((flags & 4u) != 0u)
        ty = rows - 1 - ty;
    }
    uint index = uint(tx) + uint(ty) * max(W, 1u);
    uint address = v_tex.x;
    uint colourMode = (mode >> 3) & 7u;
    bool endCode;
    bool transparent;
    if (colourMode <= 1u) {
      uint b = Byte(address + index / 2u);
      uint nibble = (tx & 1) == 0 ? (b >> 4) : (b & 15u);
      endCode = nibble == 15u;
      transparent = nibble == 0u;
      colour = colourMode == 0u ? (nibble | (colourWord & 0xFFF0u)) : Word(nibble * 2u + colourWord * 8u);
    } else if (colourMode <= 4u) {
      uint b = Byte(address + index);
      uint keep = colourMode == 2u ? 63u : colourMode == 3u ? 127u : 255u;
      endCode = b == 255u;
      transparent = b == 0u;
      colour = (b & keep) | (colourWord & (0xFFFFu ^ keep));
    } else {
      uint word = Word(address + index * 2u);
      endCode = word == 0x7FFFu;
      transparent = (word & 0x8000u) == 0u;
      colour = word;
    }
    // An end code drops only its own texel.
    if ((endCode && (mode & 0x80u) == 0u) || (transparent && (mode & 0x40u) == 0u))
      discard;
  }

  if ((mode & 4u) != 0u) {
    // As the VDP1 shades: the corner colours walk down the two side edges
    // line by line, then along the line from its left colour to its right
    // one dot by dot (exact for quads whose lines are their rows or columns).
    int lineCount = int(lines);
    int dots = max(int(floor(across + 0.5)), 1);
    int line = clamp(int(floor(uv.y * float(lineCount))), 0, lineCount - 1);
    int dot = clamp(int(floor(uv.x * float(dots))), 0, dots - 1);
    ivec3 left = Walk(ivec3(Channels(v_gouraud.x)), ivec3(Channels(v_gouraud.w)), lineCount - 1, line);
    ivec3 right = Walk(ivec3(Channels(v_gouraud.y)), ivec3(Channels(v_gouraud.z)), lineCount - 1, line);
    ivec3 shade = clamp(Walk(left, right, dots - 1, dot), 0, 31);
    ivec3 c = clamp(ivec3(Channels(colour)) + shade - 16, 0, 31);
    colour = (colour & 0x8000u) | uint(c.r) | (uint(c.g) << 5) | (uint(c.b) << 10);
  }
  if ((mode & 3u) == 2u) // half luminance
    colour = (colour & 0x8000u) | ((colour >> 1) & 0x3DEFu);
  out_word = colour;
}
