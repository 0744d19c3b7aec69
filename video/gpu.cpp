// The GPU renderer's start and end: shaders in the form the device takes,
// the quad, composition and HUD pipelines, samplers and the fixed textures.

#include "video/gpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vantor_video_gpu_shaders.h"

namespace vantor::video {

namespace {

// Bytes of one quad vertex: position, A-B, C-D, clip, clip-out, texture
// data, Gouraud colours.
constexpr uint32_t kVertexBytes = 104;

// One filter serves both shrinking and enlarging; Init asks for nearest for the main sampler and
// linear for the HUD. The caller owns the result, which is null on failure.
SDL_GPUSampler* MakeSampler(SDL_GPUDevice* device, SDL_GPUFilter filter) {
  SDL_GPUSamplerCreateInfo info{};
  info.min_filter = filter;
  info.mag_filter = filter;
  info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
  // Clamping makes a coordinate past the border repeat the edge texel, so the opposite side never
  // bleeds in under linear filtering.
  info.address_mode_u = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  info.address_mode_v = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  return SDL_CreateGPUSampler(device, &info);
}

// A pipeline drawing a full-screen triangle into one colour target.
SDL_GPUGraphicsPipeline* ScreenPipeline(SDL_GPUDevice* device, SDL_GPUShader* vertex, SDL_GPUShader* fragment,
                                        SDL_GPUTextureFormat format, bool blend) {
  // No vertex input is described below, so the vertex shader has to make its positions without a
  // vertex buffer.
  SDL_GPUColorTargetDescription target{};
  target.format = format;
  if (blend) {
    // Source-over for the colour: at alpha 0.25 a texel gives a quarter of itself and keeps three
    // quarters of the target. The alphas are simply added, so a target that is already opaque
    // stays opaque in a UNORM format.
    target.blend_state.enable_blend = true;
    target.blend_state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_SRC_ALPHA;
    target.blend_state.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    target.blend_state.color_blend_op = SDL_GPU_BLENDOP_ADD;
    target.blend_state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
    target.blend_state.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
    target.blend_state.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
  }
  SDL_GPUGraphicsPipelineCreateInfo info{};
  info.vertex_shader = vertex;
  info.fragment_shader = fragment;
  info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
  info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
  info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
  info.target_info.color_target_descriptions = &target;
  info.target_info.num_color_targets = 1;
  return SDL_CreateGPUGraphicsPipeline(device, &info);
}

// Builds the pipeline that draws textured or plain quads as triangle lists into a sprite
// framebuffer. The attribute table, kVertexBytes and the vertex shader's inputs describe one
// layout and have to change together.
SDL_GPUGraphicsPipeline* QuadPipeline(SDL_GPUDevice* device, SDL_GPUShader* vertex, SDL_GPUShader* fragment) {
  SDL_GPUVertexBufferDescription buffer{};
  buffer.slot = 0;
  buffer.pitch = kVertexBytes;
  buffer.input_rate = SDL_GPU_VERTEXINPUTRATE_VERTEX;
  // Packed without gaps: each offset is the previous one plus its size, 8 bytes for the FLOAT2 and
  // 16 for the others, so the last ends at 88 + 16 = 104, which is kVertexBytes.
  static constexpr struct {
    SDL_GPUVertexElementFormat format;
    uint32_t offset;
  } kAttributes[7] = {
      {SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 0},  {SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4, 8},
      {SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4, 24}, {SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4, 40},
      {SDL_GPU_VERTEXELEMENTFORMAT_FLOAT4, 56}, {SDL_GPU_VERTEXELEMENTFORMAT_UINT4, 72},
      {SDL_GPU_VERTEXELEMENTFORMAT_UINT4, 88},
  };
  SDL_GPUVertexAttribute attributes[7] = {};
  for (uint32_t i = 0; i < 7; ++i) {
    // The table's order is the shader's location number, 0 to 6.
    attributes[i].location = i;
    attributes[i].buffer_slot = 0;
    attributes[i].format = kAttributes[i].format;
    attributes[i].offset = kAttributes[i].offset;
  }
  // An integer target stores the 16-bit values exactly as the fragment shader writes them. Such a
  // format can't be blended, so any mixing with what is already there is up to the shader.
  SDL_GPUColorTargetDescription target{};
  target.format = SDL_GPU_TEXTUREFORMAT_R16_UINT;
  SDL_GPUGraphicsPipelineCreateInfo info{};
  info.vertex_shader = vertex;
  info.fragment_shader = fragment;
  info.vertex_input_state.vertex_buffer_descriptions = &buffer;
  info.vertex_input_state.num_vertex_buffers = 1;
  info.vertex_input_state.vertex_attributes = attributes;
  info.vertex_input_state.num_vertex_attributes = 7;
  info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
  info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
  info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
  info.target_info.color_target_descriptions = &target;
  info.target_info.num_color_targets = 1;
  return SDL_CreateGPUGraphicsPipeline(device, &info);
}

} // namespace

// A positive internalScale is taken as it is; otherwise the scale is the smallest that makes the
// sprites at least twice the requested height. For 480 requested and 224 sprite rows, (224 + 960 -
// 1) / 224 = 5. The result is always 1 to kLargestSpriteScale, even for a spriteHeight of 0.
uint32_t SpriteScale(int32_t internalScale, uint32_t requestedHeight, uint32_t spriteHeight) {
  uint32_t s = internalScale > 0 ? static_cast<uint32_t>(internalScale) : 0;
  if (s == 0 && spriteHeight != 0)
    s = (spriteHeight + 2 * requestedHeight - 1) / spriteHeight;
  s = std::min(s, kLargestSpriteScale);
  return s == 0 ? 1 : s;
}

// Scaled sprite rows per output row, rounded to nearest and held to 1 to 4: 224 rows at scale 5
// are 1120, and for 480 output rows (1120 + 240) / 480 = 2.
uint32_t SampleCount(uint32_t spriteHeight, uint32_t scale, uint32_t outputHeight) {
  const uint32_t sprites = spriteHeight * scale;
  // Catches a zero divisor, and the sizes for which the rounded quotient below would be 0.
  if (outputHeight == 0 || outputHeight > outputHeight / 2 + sprites)
    return 1;
  return std::min((sprites + outputHeight / 2) / outputHeight, 4u);
}

// Tries the full window width first and falls back to the full height when that is too tall. A
// 1920x1080 window at 4:3 would need 1440 rows, so the picture becomes 1440x1080 at x = 240, y =
// 0.
Letterbox FitPicture(uint32_t windowWidth, uint32_t windowHeight, float aspect) {
  uint32_t w = windowWidth;
  uint32_t h = static_cast<uint32_t>(static_cast<float>(windowWidth) / aspect + 0.5f);
  if (windowHeight < h) {
    h = windowHeight;
    w = static_cast<uint32_t>(static_cast<float>(windowHeight) * aspect + 0.5f);
  }
  // The differences are unsigned, so the min keeps x from wrapping if w comes out wider than the
  // window.
  return {(windowWidth - std::min(w, windowWidth)) / 2, (windowHeight - h) / 2, w, h};
}

// Gives the device MSL where it accepts that and SPIR-V otherwise, so both forms must come from
// the same shader. The sampler and uniform buffer counts have to match what the shader declares.
// The caller releases the result; null means failure, already printed.
SDL_GPUShader* Gpu::Shader(SDL_GPUShaderStage stage, const unsigned char* spirv, size_t spirvSize, const char* msl,
                           uint32_t samplers, uint32_t uniformBuffers) {
  SDL_GPUShaderCreateInfo info{};
  if (SDL_GetGPUShaderFormats(device) & SDL_GPU_SHADERFORMAT_MSL) {
    info.code = reinterpret_cast<const Uint8*>(msl);
    info.code_size = std::strlen(msl);
    // MSL reserves the name main for itself, so the entry point is called main0 there.
    info.entrypoint = "main0";
    info.format = SDL_GPU_SHADERFORMAT_MSL;
  } else {
    info.code = spirv;
    info.code_size = spirvSize;
    info.entrypoint = "main";
    info.format = SDL_GPU_SHADERFORMAT_SPIRV;
  }
  info.stage = stage;
  info.num_samplers = samplers;
  info.num_uniform_buffers = uniformBuffers;
  SDL_GPUShader* shader = SDL_CreateGPUShader(device, &info);
  if (!shader)
    std::fprintf(stderr, "video: shader: %s\n", SDL_GetError());
  return shader;
}

// Every texture made here is a plain 2D one with a single mip level and no multisampling. On
// failure the reason is printed and null returned, which the caller has to check.
SDL_GPUTexture* Gpu::MakeTexture(SDL_GPUTextureFormat format, uint32_t width, uint32_t height,
                                 SDL_GPUTextureUsageFlags usage) {
  SDL_GPUTextureCreateInfo info{};
  info.type = SDL_GPU_TEXTURETYPE_2D;
  info.format = format;
  info.usage = usage;
  info.width = width;
  info.height = height;
  info.layer_count_or_depth = 1;
  info.num_levels = 1;
  info.sample_count = SDL_GPU_SAMPLECOUNT_1;
  SDL_GPUTexture* texture = SDL_CreateGPUTexture(device, &info);
  if (!texture)
    std::fprintf(stderr, "video: texture %ux%u: %s\n", width, height, SDL_GetError());
  return texture;
}

// Takes the pointer by reference and clears it, so a repeated call does nothing and no member
// keeps a dead handle.
void Gpu::ReleaseTexture(SDL_GPUTexture*& texture) {
  if (texture)
    SDL_ReleaseGPUTexture(device, texture);
  texture = nullptr;
}

// Shaders come first, then pipelines, then the sampler and the textures of fixed size. After a
// false return, whatever was already stored in members stays there until Shutdown releases it.
bool Gpu::Init(SDL_GPUDevice* gpuDevice) {
  device = gpuDevice;
  if (!device)
    return false;
  maxTextureSide = LargestTextureSide(device);
  SDL_GPUShader* quadVert = Shader(SDL_GPU_SHADERSTAGE_VERTEX, k_quad_vert_spirv, k_quad_vert_spirv_size,
                                   k_quad_vert_msl, 0, 1);
  SDL_GPUShader* quadFrag = Shader(SDL_GPU_SHADERSTAGE_FRAGMENT, k_quad_frag_spirv, k_quad_frag_spirv_size,
                                   k_quad_frag_msl, 1, 1);
  SDL_GPUShader* screenVert = Shader(SDL_GPU_SHADERSTAGE_VERTEX, k_screen_vert_spirv, k_screen_vert_spirv_size,
                                     k_screen_vert_msl, 0, 0);
  SDL_GPUShader* composeFrag = Shader(SDL_GPU_SHADERSTAGE_FRAGMENT, k_compose_frag_spirv, k_compose_frag_spirv_size,
                                      k_compose_frag_msl, 11, 1);
  SDL_GPUShader* hudFrag = Shader(SDL_GPU_SHADERSTAGE_FRAGMENT, k_hud_frag_spirv, k_hud_frag_spirv_size,
                                  k_hud_frag_msl, 1, 0);
  // The HUD shader is left out on purpose of this list: without it Init still succeeds and
  // hudPipeline stays null.
  SDL_GPUShader* const needed[4] = {quadVert, quadFrag, screenVert, composeFrag};
  if (!quadVert || !quadFrag || !screenVert || !composeFrag) {
    for (SDL_GPUShader* shader : needed)
      if (shader)
        SDL_ReleaseGPUShader(device, shader);
    if (hudFrag)
      SDL_ReleaseGPUShader(device, hudFrag);
    return false;
  }
  if (hudFrag) {
    // Shares screenVert with the composition pipeline, so that shader can be released only after
    // both are built.
    hudPipeline = ScreenPipeline(device, screenVert, hudFrag, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, true);
    SDL_ReleaseGPUShader(device, hudFrag);
    hudSampler = MakeSampler(device, SDL_GPU_FILTER_LINEAR);
  }
  quadPipeline = QuadPipeline(device, quadVert, quadFrag);
  composePipeline = ScreenPipeline(device, screenVert, composeFrag, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, false);
  // A pipeline keeps what it needs of its shaders, so they can go as soon as creation has been
  // tried, whether or not it worked.
  for (SDL_GPUShader* shader : needed)
    SDL_ReleaseGPUShader(device, shader);
  if (!quadPipeline || !composePipeline) {
    std::fprintf(stderr, "video: pipeline: %s\n", SDL_GetError());
    return false;
  }

  nearestSampler = MakeSampler(device, SDL_GPU_FILTER_NEAREST);
  const SDL_GPUTextureUsageFlags sampled = SDL_GPU_TEXTUREUSAGE_SAMPLER;
  // One texel per byte: 1024 x 512 is the 512 KB of kVdp1RamBytes, so the byte at address a lies
  // at column a % 1024, row a / 1024. The VDP2 copy is laid out likewise.
  textures[kVdp1Vram] = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8_UINT, 1024, 512, sampled);
  textures[kColors] = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, 2048, 1, sampled);
  textures[kBack] = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, 1, 512, sampled);
  textures[kVdp2Vram] = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8_UINT, 1024, 512, sampled);
  // Two texels of four floats hold the 8 floats of a floor entry, one entry per row. The two
  // sprite framebuffers and kWindow are not made here and stay null for now.
  textures[kFloorLines] = MakeTexture(SDL_GPU_TEXTUREFORMAT_R32G32B32A32_FLOAT, 2, 512, sampled);
  return nearestSampler && textures[kVdp1Vram] && textures[kColors] && textures[kBack] && textures[kVdp2Vram] &&
         textures[kFloorLines];
}

// Also cleans up after a failed Init, since every handle is tested before release. A second call
// returns at once because device is null by then.
void Gpu::Shutdown() {
  if (!device)
    return;
  // Waits for submitted work to finish before the resources it may use are given up.
  SDL_WaitForGPUIdle(device);
  for (SDL_GPUTexture*& texture : textures)
    ReleaseTexture(texture);
  for (SDL_GPUTexture*& texture : layerTextures)
    ReleaseTexture(texture);
  ReleaseTexture(output);
  ReleaseTexture(cleanOutput);
  ReleaseTexture(hudTexture);
  ReleaseTexture(overlayTexture);
  if (vertexBuffer)
    SDL_ReleaseGPUBuffer(device, vertexBuffer);
  if (upload)
    SDL_ReleaseGPUTransferBuffer(device, upload);
  if (download)
    SDL_ReleaseGPUTransferBuffer(device, download);
  for (SDL_GPUSampler* sampler : {nearestSampler, hudSampler})
    if (sampler)
      SDL_ReleaseGPUSampler(device, sampler);
  for (SDL_GPUGraphicsPipeline* pipeline : {quadPipeline, composePipeline, hudPipeline})
    if (pipeline)
      SDL_ReleaseGPUGraphicsPipeline(device, pipeline);
  // The loops above released copies of these pointers, so the members are cleared here. The
  // capacities go to 0 with them, or a later start would take the missing buffers for large
  // enough.
  vertexBuffer = nullptr;
  upload = download = nullptr;
  nearestSampler = hudSampler = nullptr;
  quadPipeline = composePipeline = hudPipeline = nullptr;
  vertexCapacity = uploadCapacity = downloadCapacity = 0;
  hudPresent = hudApplied = hudChanged = overlayShown = 0;
  spriteWidth = spriteHeight = scale = layerWidth = layerHeight = outputWidth = outputHeight = 0;
  // Cleared last, as the releases above need it; the device itself belongs to the caller and is
  // not destroyed.
  device = nullptr;
}

// Only records the wish; no texture is made or resized here. A size of 0 becomes 16. Until Init
// has asked the device, the upper bound is kLeastTextureSide, so 5000 given before Init is stored
// as 4096 and is not raised afterwards.
void Gpu::SetOutputSize(uint32_t width, uint32_t height) {
  requestedWidth = std::clamp(width, 16u, maxTextureSide);
  requestedHeight = std::clamp(height, 16u, maxTextureSide);
}

} // namespace vantor::video
