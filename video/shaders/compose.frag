#version 450
// Composes one output pixel from the sprite framebuffer, the background
// layer images, the floor and the back screen: per sample the layer with
// the highest priority wins (ties go to the earlier of sprite, RBG0,
// NBG0-NBG3), then shadow and colour offset apply; n x n samples are
// averaged.

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(set = 2, binding = 0) uniform usampler2D sprites;
layout(set = 2, binding = 1) uniform sampler2D colors;
layout(set = 2, binding = 2) uniform sampler2D rbg0;
layout(set = 2, binding = 3) uniform sampler2D nbg0;
layout(set = 2, binding = 4) uniform sampler2D nbg1;
layout(set = 2, binding = 5) uniform sampler2D nbg2;
layout(set = 2, binding = 6) uniform sampler2D nbg3;
layout(set = 2, binding = 7) uniform sampler2D window;
layout(set = 2, binding = 8) uniform sampler2D back;
layout(set = 2, binding = 9) uniform usampler2D vram2;
layout(set = 2, binding = 10) uniform sampler2D floorLines;

layout(set = 3, binding = 0) uniform FragmentUniforms {
  vec4 size;      // layer width, height; sprite framebuffer width, height
  ivec4 sprite;   // type, mixed, window bits, colour RAM offset
  ivec4 priLow;
  ivec4 priHigh;
  ivec4 misc;     // shadow bit per layer code, sample count, black margin, sprite window area bit per layer code
  vec4 colorOffset[7];
  ivec4 floorSize; // rows, dots, flags, priority
  ivec4 floorMore; // colour RAM offset, supplementary character bits, palette bits, bank access
  uvec4 floorPlanes[4];
};

// Sprite pixel formats by sprite type: colour bits, priority shift,
// priority bits, bit 15 is the shadow/window bit.
const int kColorBits[16] = int[16](11, 11, 11, 11, 10, 11, 10, 9, 7, 6, 6, 6, 8, 8, 8, 8);
const int kPriorityShift[16] = int[16](14, 13, 14, 13, 13, 12, 12, 12, 7, 7, 6, 0, 7, 7, 6, 0);
const int kPriorityBits[16] = int[16](2, 3, 1, 2, 2, 3, 3, 3, 1, 1, 2, 0, 1, 1, 2, 0);
const bool kMsbFlag[16] = bool[16](false, false, true, true, true, true, true, true, false, false, false, false,
                                   false, false, false, false);

uint VramByte(uint a) {
  a &= 0x7FFFFu;
  return texelFetch(vram2, ivec2(int(a & 1023u), int((a >> 10) & 511u)), 0).r;
}

uint VramWord(uint a) { return (VramByte(a) << 8) | VramByte(a + 1u); }

vec4 Color(uint index) { return texelFetch(colors, ivec2(int(index & 2047u), 0), 0); }

vec4 FloorEnds(int l) { return texelFetch(floorLines, ivec2(0, l), 0); }
float FloorKind(int l) { return texelFetch(floorLines, ivec2(1, l), 0).x; }

bool BankOpen(uint address, int first) {
  return ((floorMore.w >> (first + int((address >> 17) & 3u))) & 1) != 0;
}

// The floor at point t: 0 transparent, 1 a sample (colour, priority / 255)
// read from VDP2 VRAM, 2 use the RBG0 layer image instead.
int FloorSample(vec2 t, out vec4 result) {
  result = vec4(0.0);
  int rows = floorSize.x;
  if (rows <= 0)
    return 2;
  float line = t.y * float(rows) - 0.5;
  int l0 = clamp(int(floor(line)), 0, rows - 1);
  int l1 = min(l0 + 1, rows - 1);
  int nearest = clamp(int(floor(t.y * float(rows))), 0, rows - 1);
  float kind = FloorKind(nearest);
  if (kind > 1.5)
    return 2;
  if (kind < 0.5)
    return 0;
  vec4 ends;
  if (abs(FloorKind(l0) - 1.0) < 0.5 && abs(FloorKind(l1) - 1.0) < 0.5)
    ends = mix(FloorEnds(l0), FloorEnds(l1), clamp(line - float(l0), 0.0, 1.0));
  else
    ends = FloorEnds(nearest);
  float dots = float(floorSize.y);
  vec2 point = mix(ends.xy, ends.zw, (t.x * dots - 0.5) / max(dots - 1.0, 1.0));
  int x = int(floor(point.x));
  int y = int(floor(point.y));

  int flags = floorSize.z;
  uint fc = uint(flags & 1);
  uint twoWord = uint((flags >> 1) & 1);
  bool extended = (flags & 4) != 0;
  bool wide = (flags & 8) != 0; // 256 colours
  bool dotZeroClear = (flags & 16) != 0;
  bool specialMode = (flags & 32) != 0;
  uint planeWide = uint((flags >> 12) & 1);
  uint planeTall = uint((flags >> 13) & 1);
  int over = (flags >> 8) & 3;
  if (over == 2 && (x < 0 || x > 511 || y < 0 || y > 511))
    return 0;
  if (over == 1 && (x < 0 || x >= (2048 << planeWide) || y < 0 || y >= (2048 << planeTall)))
    return 0;

  uint ux = uint(x);
  uint uy = uint(y);
  uint plane = ((ux >> (9u + planeWide)) & 3u) + (((uy >> (9u + planeTall)) & 3u) << 2);
  uint base = floorPlanes[plane >> 2][plane & 3u];
  uint page = ((ux >> 9) & 1u & planeWide) + ((((uy >> 9) & 1u) & planeTall) << 1);
  uint nameIndex = (((ux >> 3) & 63u) >> fc) + ((((uy >> 3) & 63u) >> fc) << (6u - fc));
  uint pageAddress = base + (page << ((fc != 0u ? 11u : 13u) + twoWord));

  // A name or a dot that RBG0 may not read gives dot data 0 without
  // palette bits, as the VDP2 line drawer reads it.
  uint number;
  uint palette;
  bool special;
  bool flipH = false;
  bool flipV = false;
  bool readable;
  if (twoWord != 0u) {
    uint at = pageAddress + nameIndex * 4u;
    readable = BankOpen(at, 0);
    uint first = readable ? VramWord(at) : 0u;
    uint second = readable ? VramWord(at + 2u) : 0u;
    number = second & 0x7FFFu;
    palette = first & 127u;
    special = (first & 0x2000u) != 0u;
    flipH = (first & 0x4000u) != 0u;
    flipV = (first & 0x8000u) != 0u;
  } else {
    uint at = pageAddress + nameIndex * 2u;
    readable = BankOpen(at, 0);
    uint word = readable ? VramWord(at) : 0u;
    uint supplement = uint(floorMore.y);
    uint s = 2u * fc + (extended ? 2u : 0u);
    number = (word & (extended ? 0xFFFu : 0x3FFu)) << (2u * fc);
    number += ((supplement & 31u) >> s) << (10u + s);
    if (fc != 0u)
      number += supplement & 3u;
    number &= 0x7FFFu;
    palette = wide ? ((word >> 12) & 7u) << 4 : (((word >> 12) & 15u) | uint(floorMore.z));
    palette &= 127u;
    special = (flags & 64) != 0;
    if (!extended) {
      flipH = (word & 0x400u) != 0u;
      flipV = (word & 0x800u) != 0u;
    }
  }

  uint cell = ((ux >> 3) & fc) + (((uy >> 3) & fc) << 1);
  uint dotX = ux & 7u;
  uint dotY = uy & 7u;
  if (flipH) {
    dotX ^= 7u;
    cell ^= fc;
  }
  if (flipV) {
    dotY ^= 7u;
    cell ^= fc << 1;
  }
  uint row = ((number + (wide ? cell << 1 : cell)) << 5) + dotY * (wide ? 8u : 4u);
  uint at = (row + (wide ? dotX : dotX / 2u)) & 0x7FFFFu;
  readable = readable && BankOpen(at, 4);
  uint dot = 0u;
  if (readable) {
    uint b = VramByte(at);
    dot = wide ? b : ((dotX & 1u) == 0u ? (b >> 4) : (b & 15u));
  }
  if (dot == 0u && dotZeroClear)
    return 0;
  uint bits = readable ? (wide ? (palette << 4) & 0x700u : palette << 4) : 0u;
  uint index = uint(floorMore.x) + (bits | dot);
  int priority = floorSize.w;
  if (specialMode)
    priority = (priority & ~1) | (special ? 1 : 0);
  result = vec4(Color(index).rgb, float(priority) / 255.0);
  return 1;
}

// A layer dot's top byte: its priority in bits 0-2, and in bit 3 whether
// the sprite window decides if it shows.
int TopByte(vec4 texel) { return int(floor(texel.a * 255.0 + 0.5)); }
int Priority(vec4 texel) { return TopByte(texel) & 7; }

// Whether the layer of this code shows its dot here as far as the sprite
// window goes: where the window decides, the dot is hidden when the sample's
// sprite window flag differs from the layer's area bit.
bool Shown(vec4 texel, int code, bool spriteWindow) {
  return (TopByte(texel) & 8) == 0 || (((misc.w >> code) & 1) != 0) == spriteWindow;
}

vec3 Sample(vec2 t) {
  ivec2 layerSize = ivec2(size.xy);
  ivec2 cell = clamp(ivec2(floor(t * size.xy)), ivec2(0), layerSize - 1);
  int margin = misc.z;
  if (cell.x < margin || cell.x >= layerSize.x - margin)
    return vec3(0.0);
  vec4 backTexel = texelFetch(back, ivec2(0, cell.y), 0);
  if (backTexel.a < 0.5)
    return backTexel.rgb;

  ivec2 spriteSize = ivec2(size.zw);
  uint word = texelFetch(sprites, clamp(ivec2(floor(t * size.zw)), ivec2(0), spriteSize - 1), 0).r;
  int type = sprite.x & 15;
  bool windowUsed = (sprite.z & 1) != 0;
  bool cut = texelFetch(window, cell, 0).r > 0.5;
  bool rgb = sprite.y != 0 && (word & 0x8000u) != 0u;
  // Under the sprite window the RGB word 0x8000 only marks the window.
  bool marks = rgb && type >= 2 && type <= 7 && windowUsed && (word & 0x7FFFu) == 0u;
  bool nothing = rgb && ((type >= 8 && (word & 0xFFu) == 0u) || marks);

  vec3 spriteColor = vec3(0.0);
  int priority = 0;
  int kind = 0;
  bool shadowBit = false;
  if (!cut && !nothing) {
    if (rgb) {
      spriteColor = vec3(float(word & 31u), float((word >> 5) & 31u), float((word >> 10) & 31u)) * 8.0 / 255.0;
      priority = priLow.x;
      kind = 1;
    } else {
      uint bits = uint(kColorBits[type]);
      uint code = word & ((1u << bits) - 1u);
      int index = int((word >> uint(kPriorityShift[type])) & ((1u << uint(kPriorityBits[type])) - 1u));
      shadowBit = kMsbFlag[type] && (word & 0x8000u) != 0u;
      kind = (word & 0x7FFFu) == 0u ? 0 : (code == (1u << bits) - 2u ? 2 : 1);
      if (windowUsed && (sprite.z & 2) != 0 && shadowBit != ((sprite.z & 4) != 0)) {
        shadowBit = true;
        kind = 0;
      } else {
        spriteColor = Color(uint(sprite.w) + code).rgb;
        priority = (kind == 0 && !shadowBit) ? 0 : (index < 4 ? priLow[index] : priHigh[index - 4]);
      }
    }
  }

  // The sprite window flag here: the sprite's shadow/window bit, nothing
  // where the sprite layer's own windows cut it.
  bool spriteWindow = !cut && (marks || shadowBit);

  int top = 6;
  vec3 color = backTexel.rgb;
  int topPriority = 0;
  if ((sprite.z & 8) != 0 && kind == 1) {
    if (priority > 0) {
      top = 0;
      color = spriteColor;
    }
    topPriority = priority;
  }

  vec4 layer;
  vec4 floorTexel;
  int floorKind = FloorSample(t, floorTexel);
  layer = floorKind == 2 ? texelFetch(rbg0, cell, 0) : floorTexel;
  if (Shown(layer, 1, spriteWindow) && Priority(layer) > topPriority) {
    top = 1;
    color = layer.rgb;
    topPriority = Priority(layer);
  }
  layer = texelFetch(nbg0, cell, 0);
  if (Shown(layer, 2, spriteWindow) && Priority(layer) > topPriority) {
    top = 2;
    color = layer.rgb;
    topPriority = Priority(layer);
  }
  layer = texelFetch(nbg1, cell, 0);
  if (Shown(layer, 3, spriteWindow) && Priority(layer) > topPriority) {
    top = 3;
    color = layer.rgb;
    topPriority = Priority(layer);
  }
  layer = texelFetch(nbg2, cell, 0);
  if (Shown(layer, 4, spriteWindow) && Priority(layer) > topPriority) {
    top = 4;
    color = layer.rgb;
    topPriority = Priority(layer);
  }
  layer = texelFetch(nbg3, cell, 0);
  if (Shown(layer, 5, spriteWindow) && Priority(layer) > topPriority) {
    top = 5;
    color = layer.rgb;
    topPriority = Priority(layer);
  }

  if (kind == 2 || (!windowUsed && shadowBit)) {
    bool darken = (top == 0 && shadowBit) || ((misc.x >> top) & 1) != 0;
    if (darken)
      color = floor(floor(color * 255.0 + 0.5) / 2.0) / 255.0;
  }
  return clamp(color + colorOffset[top].rgb, 0.0, 1.0);
}

void main() {
  int n = max(misc.y, 1);
  vec2 dx = dFdx(uv);
  vec2 dy = dFdy(uv);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      vec2 o = (vec2(i, j) + 0.5) / float(n) - 0.5;
      sum += Sample(uv + dx * o.x + dy * o.y);
    }
  }
  out_color = vec4(sum / float(n * n), 1.0);
}
