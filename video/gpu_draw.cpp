// One frame on the GPU: the frame's images and VDP1 work go up in one
// transfer, the VDP1 events are replayed into the sprite framebuffers in
// order, then the composition shader draws the output.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "video/frame.h"
#include "video/gpu.h"

namespace vantor::video {

namespace {

// Brings a finished frame onto the output texture. Draw first has Prepare fit the textures to the
// frame's sizes, then fills one mapped transfer buffer, with WriteQuad turning each quad into
// vertices, and records the uploads, the sprite events and the final composition pass in one
// command buffer. The two sprite framebuffers are members that outlive the frame, so their
// contents and their swapped roles carry over to the next one. The offsets that place data in the
// transfer buffer are used again for the uploads, so both sides must change together.
constexpr uint32_t kVertexBytes = 104;
// Six vertices of 104 bytes make 624 bytes a quad, a multiple of 16, so what follows the quads in
// the transfer buffer starts on a 16-byte boundary.
constexpr uint32_t kQuadBytes = 6 * kVertexBytes;
// Room for 1024 quads, 638976 bytes, so that small frames don't make the vertex buffer grow again
// and again.
constexpr uint32_t kMinimumVertexBytes = 1024 * kQuadBytes;

// The next multiple of 16: 17 gives 32, while 16 stays 16.
uint32_t RoundUp16(uint32_t n) { return (n + 15) & ~15u; }

// Only the position differs between the six vertices of a quad; the other members repeat the
// quad's data in each. The size is 8 bytes of position, 64 of other floats and 32 of integers.
struct Vertex {
  float position[2];
  float ab[4];
  float cd[4];
  float clip[4];
  float clipOut[4];
  uint32_t texture[4];
  uint32_t gouraud[4];
};
static_assert(sizeof(Vertex) == kVertexBytes, "the quad pipeline's vertex format");

// The composition shader's uniforms.
struct ComposeUniforms {
  // Each member fills whole groups of four 4-byte values, so the block has no padding: 80 bytes up
  // to misc, 112 of colour offsets and 96 of floor data.
  float size[4];
  int32_t sprite[4];
  int32_t priLow[4];
  int32_t priHigh[4];
  int32_t misc[4];
  float colorOffset[7][4];
  int32_t floorSize[4];
  int32_t floorMore[4];
  uint32_t floorPlanes[16];
};
static_assert(sizeof(ComposeUniforms) == 288, "the composition shader's uniform block");

// A quad as two triangles over its bounding rectangle, cut to its clip.
void WriteQuad(const Quad& q, Vertex* out) {
  float minX = q.corners[0][0], maxX = minX, minY = q.corners[0][1], maxY = minY;
  for (const auto& c : q.corners) {
    minX = std::min(minX, c[0]);
    maxX = std::max(maxX, c[0]);
    minY = std::min(minY, c[1]);
    maxY = std::max(maxY, c[1]);
  }
  // Right and bottom never fall below left and top, so a quad outside its clip collapses to zero
  // area instead of turning inside out. With corners from x 10 to 50 and a clip from 60 to 100,
  // left is 60 and right is max(60, 50) = 60.
  const float left = std::max(q.clip[0], minX);
  const float top = std::max(q.clip[1], minY);
  const float right = std::max(left, std::min(q.clip[2], maxX));
  const float bottom = std::max(top, std::min(q.clip[3], maxY));
  Vertex v{};
  // Four floats from corner 0 on are corners 0 and 1, and the next copy takes corners 2 and 3.
  // This relies on the corners being stored as adjacent float pairs.
  std::memcpy(v.ab, &q.corners[0][0], sizeof v.ab);
  std::memcpy(v.cd, &q.corners[2][0], sizeof v.cd);
  std::memcpy(v.clip, q.clip, sizeof v.clip);
  std::memcpy(v.clipOut, q.clipOut, sizeof v.clipOut);
  v.texture[0] = q.texture;
  v.texture[1] = static_cast<uint32_t>(q.width) | static_cast<uint32_t>(q.height) << 10 |
                 static_cast<uint32_t>(q.lines) << 18;
  v.texture[2] = static_cast<uint32_t>(q.mode) | static_cast<uint32_t>(q.flags) << 16;
  v.texture[3] = q.colour;
  for (int i = 0; i < 4; ++i)
    v.gouraud[i] = q.gouraud[i];
  // Both triangles share the diagonal from left top to right bottom, so together they cover the
  // rectangle once.
  const float points[6][2] = {{left, top}, {right, top}, {right, bottom}, {left, top}, {right, bottom}, {left, bottom}};
  for (int i = 0; i < 6; ++i) {
    out[i] = v;
    out[i].position[0] = points[i][0];
    out[i].position[1] = points[i][1];
  }
}

// The block starts zeroed, so components that are not set here, such as the fourth of each colour
// offset, reach the shader as 0.
ComposeUniforms Uniforms(const Frame& f, uint32_t scale, uint32_t outputHeight) {
  ComposeUniforms u{};
  u.size[0] = static_cast<float>(f.layerWidth);
  u.size[1] = static_cast<float>(f.layerHeight);
  // The sprite size is in framebuffer texels, with the same scale that Prepare used to create the
  // textures.
  u.size[2] = static_cast<float>(f.spriteWidth * scale);
  u.size[3] = static_cast<float>(f.spriteHeight * scale);
  u.sprite[0] = static_cast<int32_t>(f.spriteType);
  u.sprite[1] = f.spriteMixed;
  // Each flag must be 0 or 1, or it would spill into its neighbour's bit. Window enabled, own
  // window off, area 1 and sprites shown give 1 + 4 + 8 = 13.
  u.sprite[2] = f.spriteWindowEnable | f.spriteOwnWindowEnable << 1 | f.spriteOwnWindowArea << 2 | f.spriteShown << 3;
  u.sprite[3] = static_cast<int32_t>(f.spriteColorRamOffset);
  for (int i = 0; i < 4; ++i) {
    u.priLow[i] = f.spritePriority[i];
    u.priHigh[i] = f.spritePriority[4 + i];
  }
  // One bit for each of the seven shadow slots, so slots 1 and 6 alone give 2 + 64 = 66.
  for (int c = 0; c < 7; ++c)
    if (f.shadow[c])
      u.misc[0] |= 1 << c;
  u.misc[1] = static_cast<int32_t>(SampleCount(f.spriteHeight, scale, outputHeight));
  u.misc[2] = static_cast<int32_t>(f.margin);
  u.misc[3] = f.spriteWindowAreas;
  // Offsets are scaled to the 0-1 range of the colours: 51 becomes 0.2, and negative offsets stay
  // negative.
  for (int c = 0; c < 7; ++c)
    for (int i = 0; i < 3; ++i)
      u.colorOffset[c][i] = static_cast<float>(f.colorOffset[c][i]) / 255.0f;
  u.floorSize[0] = static_cast<int32_t>(f.floorRows);
  u.floorSize[1] = static_cast<int32_t>(f.floorDots);
  // The booleans take bits 0-6, the two-bit floorOver bits 8-9 and the plane sizes bits 12 and 13.
  // The composition shader has to unpack the same positions.
  u.floorSize[2] = (f.floorFourCell ? 1 : 0) | (f.floorTwoWord ? 2 : 0) | (f.floorExtended ? 4 : 0) |
                   (f.floorWide ? 8 : 0) | (f.floorTransparent ? 16 : 0) | (f.floorSpecialMode ? 32 : 0) |
                   (f.floorSpecial ? 64 : 0) | (f.floorOver & 3) << 8 | (f.floorPlaneWide ? 1 << 12 : 0) |
                   (f.floorPlaneTall ? 1 << 13 : 0);
  u.floorSize[3] = f.floorPriority;
  u.floorMore[0] = static_cast<int32_t>(f.floorColorOffset);
  u.floorMore[1] = static_cast<int32_t>(f.floorSupplementChar);
  u.floorMore[2] = static_cast<int32_t>(f.floorSupplementPalette);
  u.floorMore[3] = f.floorAccess;
  std::copy(f.floorPlanes, f.floorPlanes + 16, u.floorPlanes);
  return u;
}


} // namespace

// Must be called inside an open copy pass. The source rows are tightly packed, width pixels each,
// starting at offset. With cycle set, SDL may give the texture new storage while the old one is
// still in use, which suits these calls because they replace the whole picture.
void UploadTexture(SDL_GPUCopyPass* copy, SDL_GPUTransferBuffer* buffer, uint32_t offset, SDL_GPUTexture* texture,
                   uint32_t width, uint32_t height, bool cycle) {
  SDL_GPUTextureTransferInfo source{};
  source.transfer_buffer = buffer;
  source.offset = offset;
  source.pixels_per_row = width;
  source.rows_per_layer = height;
  SDL_GPUTextureRegion region{};
  region.texture = texture;
  region.w = width;
  region.h = height;
  region.d = 1;
  SDL_UploadToGPUTexture(copy, &source, &region, cycle);
}

void Gpu::ClearSprites() {
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
  if (!commands)
    return;
  // The render pass holds no draws: beginning it with the clear operation is what zeroes the
  // texture, as target leaves the clear colour at 0.
  for (uint32_t i : {kDisplaySprites, kDrawSprites}) {
    SDL_GPUColorTargetInfo target{};
    target.texture = textures[i];
    target.load_op = SDL_GPU_LOADOP_CLEAR;
    target.store_op = SDL_GPU_STOREOP_STORE;
    SDL_EndGPURenderPass(SDL_BeginGPURenderPass(commands, &target, 1, nullptr));
  }
  // Submitted on its own, ahead of the command buffer that Draw acquires later, so the clear comes
  // before the frame's sprite events.
  SDL_SubmitGPUCommandBuffer(commands);
}

// Textures are rebuilt only when their size changes. False means the frame can't be drawn, and
// Draw passes that on.
bool Gpu::Prepare(const Frame& frame) {
  // Every texture stays within what the device takes: the sprite
  // framebuffers by a smaller scale, the others are never that large.
  const uint32_t largest = std::max({frame.spriteWidth, frame.spriteHeight, frame.layerWidth, frame.layerHeight});
  if (largest > maxTextureSide) {
    std::fprintf(stderr, "video: a frame of %u texels a side is more than the GPU takes (%u)\n", largest,
                 maxTextureSide);
    return false;
  }
  // The scale is cut so that the longer side still fits: with a limit of 16384 and a sprite side
  // of 704 it is at most 23. The check above keeps the quotient at 1 or more, and the 1u avoids a
  // division by zero for an empty sprite size.
  const uint32_t s = std::min(SpriteScale(internalScale, requestedHeight, frame.spriteHeight),
                              maxTextureSide / std::max({frame.spriteWidth, frame.spriteHeight, 1u}));
  // The framebuffers hold sprites drawn in earlier frames, so they are kept while size and scale
  // stay the same.
  if (!textures[kDisplaySprites] || frame.spriteWidth != spriteWidth || frame.spriteHeight != spriteHeight ||
      s != scale) {
    ReleaseTexture(textures[kDisplaySprites]);
    ReleaseTexture(textures[kDrawSprites]);
    const SDL_GPUTextureUsageFlags usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
    for (uint32_t i : {kDisplaySprites, kDrawSprites}) {
      textures[i] = MakeTexture(SDL_GPU_TEXTUREFORMAT_R16_UINT, frame.spriteWidth * s, frame.spriteHeight * s, usage);
      if (!textures[i])
        return false;
    }
    // New textures have undefined contents, and the events only draw over what is there, so both
    // are blanked first.
    ClearSprites();
    spriteWidth = frame.spriteWidth;
    spriteHeight = frame.spriteHeight;
    scale = s;
  }
  if (!layerTextures[0] || frame.layerWidth != layerWidth || frame.layerHeight != layerHeight) {
    for (SDL_GPUTexture*& texture : layerTextures) {
      ReleaseTexture(texture);
      texture = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, frame.layerWidth, frame.layerHeight,
                            SDL_GPU_TEXTUREUSAGE_SAMPLER);
    }
    ReleaseTexture(textures[kWindow]);
    textures[kWindow] =
        MakeTexture(SDL_GPU_TEXTUREFORMAT_R8_UNORM, frame.layerWidth, frame.layerHeight, SDL_GPU_TEXTUREUSAGE_SAMPLER);
    layerWidth = frame.layerWidth;
    layerHeight = frame.layerHeight;
    if (!textures[kWindow])
      return false;
  }
  if (!layerTextures[4])
    return false;
  if (!output || outputWidth != requestedWidth || outputHeight != requestedHeight) {
    ReleaseTexture(output);
    output = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, requestedWidth, requestedHeight,
                         SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET);
    // A failed creation records size 0.
    outputWidth = output ? requestedWidth : 0;
    outputHeight = output ? requestedHeight : 0;
    if (!output)
      return false;
  }
  return true;
}

// False is returned when textures or buffers can't be made. A frame that is merely skipped, for
// want of a device, a size, a mapping or a command buffer, returns true.
bool Gpu::Draw(const Frame& frame) {
  if (!device || frame.layerWidth == 0 || frame.layerHeight == 0)
    return true;
  if (!Prepare(frame))
    return false;
  // The composition below replaces the output with a picture without the HUD, so ApplyHud has to
  // save a clean copy and blend again.
  hudApplied = 0;
  if (frame.reset)
    ClearSprites();

  // Upload layout, each part where the previous ends.
  const uint32_t quads = static_cast<uint32_t>(frame.quads.size());
  const uint32_t vertexBytes = quads * kQuadBytes;
  const uint32_t layerBytes = RoundUp16(frame.layerWidth * frame.layerHeight * 4);
  const uint32_t windowBytes = RoundUp16(frame.layerWidth * frame.layerHeight);
  const uint32_t snapshotsAt = vertexBytes;
  const uint32_t layersAt = snapshotsAt + static_cast<uint32_t>(frame.snapshots.size()) * kVdp1RamBytes;
  const uint32_t windowAt = layersAt + 5 * layerBytes;
  const uint32_t backAt = windowAt + windowBytes;
  const uint32_t colorsAt = backAt + kBackRows * 4;
  const uint32_t vram2At = colorsAt + kColorCount * 4;
  const uint32_t floorAt = vram2At + kVdp2RamBytes;
  const uint32_t total = floorAt + kFloorEntries * kFloorFloats * 4;

  // Half as much again is reserved, so slowly growing frames don't reallocate each time: a need of
  // 4000000 bytes creates 6000000. A failure sets the capacity to 0, which makes the next frame
  // try again.
  if (total > uploadCapacity) {
    if (upload)
      SDL_ReleaseGPUTransferBuffer(device, upload);
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = total + total / 2;
    upload = SDL_CreateGPUTransferBuffer(device, &info);
    uploadCapacity = upload ? info.size : 0;
    if (!upload)
      return false;
  }
  if (vertexBytes > vertexCapacity) {
    if (vertexBuffer)
      SDL_ReleaseGPUBuffer(device, vertexBuffer);
    SDL_GPUBufferCreateInfo info{};
    info.usage = SDL_GPU_BUFFERUSAGE_VERTEX;
    // Twice the need, but at least the minimum: 1500 quads reserve 3000 * 624 = 1872000 bytes.
    info.size = std::max(quads * 2 * kQuadBytes, kMinimumVertexBytes);
    vertexBuffer = SDL_CreateGPUBuffer(device, &info);
    vertexCapacity = vertexBuffer ? info.size : 0;
    if (!vertexBuffer)
      return false;
  }

  // Mapping with cycle set avoids overwriting data an earlier frame is still uploading. The memory
  // then holds nothing dependable, so each part has to be written anew.
  auto* data = static_cast<uint8_t*>(SDL_MapGPUTransferBuffer(device, upload, true));
  if (!data)
    return true; // a mapping that fails skips the frame
  auto* vertices = reinterpret_cast<Vertex*>(data);
  // Quad i becomes vertices 6 * i to 6 * i + 5, which is why the draws below multiply first and
  // count by 6.
  for (uint32_t i = 0; i < quads; ++i)
    WriteQuad(frame.quads[i], vertices + 6 * i);
  for (size_t i = 0; i < frame.snapshots.size(); ++i) {
    const std::vector<uint8_t>& snapshot = frame.snapshots[i];
    std::memcpy(data + snapshotsAt + i * kVdp1RamBytes, snapshot.data(), std::min<size_t>(snapshot.size(), kVdp1RamBytes));
  }
  const uint32_t dots = frame.layerWidth * frame.layerHeight;
  for (uint32_t i = 0; i < 5; ++i)
    std::memcpy(data + layersAt + i * layerBytes, frame.layers[i], static_cast<size_t>(dots) * 4);
  // The window texture is 8-bit normalised, so 0xFF reads as 1.0 in the shader.
  for (uint32_t i = 0; i < dots; ++i)
    data[windowAt + i] = frame.window[i] ? 0xFF : 0;
  // The back texture has a fixed height, so rows beyond the frame are zeroed rather than left with
  // stale memory.
  const uint32_t backRows = std::min(frame.layerHeight, kBackRows);
  std::memcpy(data + backAt, frame.back, backRows * 4);
  std::memset(data + backAt + backRows * 4, 0, (kBackRows - backRows) * 4);
  std::memcpy(data + colorsAt, frame.colors, kColorCount * 4);
  std::memcpy(data + vram2At, frame.vram2, kVdp2RamBytes);
  std::memcpy(data + floorAt, frame.floorLines, kFloorEntries * kFloorFloats * 4);
  SDL_UnmapGPUTransferBuffer(device, upload);

  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
  if (!commands)
    return true;
  SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
  // Without quads the vertex buffer may not exist yet, and there is nothing to copy.
  if (quads) {
    SDL_GPUTransferBufferLocation source{upload, 0};
    SDL_GPUBufferRegion region{vertexBuffer, 0, vertexBytes};
    SDL_UploadToGPUBuffer(copy, &source, &region, true);
  }
  for (uint32_t i = 0; i < 5; ++i)
    UploadTexture(copy, upload, layersAt + i * layerBytes, layerTextures[i], frame.layerWidth, frame.layerHeight, true);
  UploadTexture(copy, upload, windowAt, textures[kWindow], frame.layerWidth, frame.layerHeight, true);
  UploadTexture(copy, upload, backAt, textures[kBack], 1, kBackRows, true);
  UploadTexture(copy, upload, colorsAt, textures[kColors], kColorCount, 1, true);
  UploadTexture(copy, upload, vram2At, textures[kVdp2Vram], 1024, 512, true);
  UploadTexture(copy, upload, floorAt, textures[kFloorLines], 2, kFloorEntries, true);
  SDL_EndGPUCopyPass(copy);

  const float vertexUniforms[4] = {static_cast<float>(frame.spriteWidth), static_cast<float>(frame.spriteHeight), 0, 0};
  const float fragmentUniforms[4] = {static_cast<float>(scale), 0, 0, 0};
  // Draws that follow one another with the same VRAM copy go out as one
  // draw call (their quads are contiguous); a copy is uploaded only for
  // quads that read it, and only when it is not the one uploaded last.
  int64_t uploaded = -1;
  const std::vector<Vdp1Event>& events = frame.events;
  for (size_t e = 0; e < events.size(); ++e) {
    const Vdp1Event& event = events[e];
    // Only the handles change places. Later events and the composition then see the new roles, and
    // so does the next frame.
    if (event.kind == Vdp1Event::kSwap) {
      std::swap(textures[kDisplaySprites], textures[kDrawSprites]);
      continue;
    }
    uint32_t count = event.count;
    if (event.kind == Vdp1Event::kDraw) {
      if (event.snapshot >= frame.snapshots.size())
        continue;
      // Example: quads 0-2 followed by quads 3-4 with the same snapshot become one draw of 5, and
      // e moves past the merged event.
      while (e + 1 < events.size() && events[e + 1].kind == Vdp1Event::kDraw &&
             events[e + 1].snapshot == event.snapshot && events[e + 1].first == event.first + count) {
        count += events[e + 1].count;
        ++e;
      }
      // Copy and render passes can't overlap, so the upload comes before the render pass is
      // opened. Cycling the texture lets draws already recorded keep the copy they were bound to.
      if (count != 0 && uploaded != event.snapshot) {
        SDL_GPUCopyPass* snapshotCopy = SDL_BeginGPUCopyPass(commands);
        UploadTexture(snapshotCopy, upload, snapshotsAt + event.snapshot * kVdp1RamBytes, textures[kVdp1Vram], 1024,
                      512, true);
        SDL_EndGPUCopyPass(snapshotCopy);
        uploaded = event.snapshot;
      }
    }
    // Empty draws and ranges beyond the uploaded vertices are dropped.
    if (count == 0 || event.first + count > quads)
      continue;
    SDL_GPUColorTargetInfo target{};
    // An erase writes to the framebuffer being displayed, a draw to the hidden one. Loading the
    // old contents lets the events build on each other.
    target.texture = textures[event.kind == Vdp1Event::kErase ? kDisplaySprites : kDrawSprites];
    target.load_op = SDL_GPU_LOADOP_LOAD;
    target.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &target, 1, nullptr);
    SDL_BindGPUGraphicsPipeline(pass, quadPipeline);
    const SDL_GPUBufferBinding binding{vertexBuffer, 0};
    SDL_BindGPUVertexBuffers(pass, 0, &binding, 1);
    const SDL_GPUTextureSamplerBinding vram{textures[kVdp1Vram], nearestSampler};
    SDL_BindGPUFragmentSamplers(pass, 0, &vram, 1);
    SDL_PushGPUVertexUniformData(commands, 0, vertexUniforms, sizeof vertexUniforms);
    SDL_PushGPUFragmentUniformData(commands, 0, fragmentUniforms, sizeof fragmentUniforms);
    SDL_DrawGPUPrimitives(pass, 6 * count, 1, 6 * event.first, 0);
    SDL_EndGPURenderPass(pass);
  }

  SDL_GPUColorTargetInfo target{};
  target.texture = output;
  // The old picture is discarded, so the draw must cover the whole output.
  target.load_op = SDL_GPU_LOADOP_DONT_CARE;
  target.store_op = SDL_GPU_STOREOP_STORE;
  SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &target, 1, nullptr);
  SDL_BindGPUGraphicsPipeline(pass, composePipeline);
  // The order is the sampler slot order of the composition shader. The display framebuffer is
  // looked up here, after the last swap.
  SDL_GPUTexture* const sources[11] = {textures[kDisplaySprites], textures[kColors], layerTextures[0], layerTextures[1],
                                       layerTextures[2],          layerTextures[3],  layerTextures[4], textures[kWindow],
                                       textures[kBack],           textures[kVdp2Vram], textures[kFloorLines]};
  SDL_GPUTextureSamplerBinding bindings[11];
  for (int i = 0; i < 11; ++i)
    bindings[i] = {sources[i], nearestSampler};
  SDL_BindGPUFragmentSamplers(pass, 0, bindings, 11);
  const ComposeUniforms uniforms = Uniforms(frame, scale, outputHeight);
  SDL_PushGPUFragmentUniformData(commands, 0, &uniforms, sizeof uniforms);
  SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
  SDL_EndGPURenderPass(pass);
  SDL_SubmitGPUCommandBuffer(commands);
  return true;
}

} // namespace vantor::video
