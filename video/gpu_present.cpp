// Pictures out of and into the GPU renderer: synchronous read-back, the HUD
// layer blended over the output (kept undoable through a clean copy), the
// overlay picture and the letterboxed presentation in the window.

#include <algorithm>
#include <cstring>

#include "video/gpu.h"

namespace vantor::video {

namespace {

// Moves finished pictures between the GPU, the caller's memory and the window. Draw leaves a
// picture without the HUD in output; ApplyHud saves it to cleanOutput before blending, so a
// changed HUD can be drawn again without composing the frame anew. The flags hudPresent,
// hudChanged and hudApplied tell it which of these steps is due. Present shows either the output
// with its HUD or the overlay picture, while Read and ReadShown copy the output back through
// Download and wait for the GPU.
void CopyTexture(SDL_GPUCommandBuffer* commands, SDL_GPUTexture* from, SDL_GPUTexture* to, uint32_t width,
                 uint32_t height) {
  SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
  SDL_GPUTextureLocation source{};
  source.texture = from;
  SDL_GPUTextureLocation destination{};
  destination.texture = to;
  SDL_CopyGPUTextureToTexture(copy, &source, &destination, width, height, 1, false);
  SDL_EndGPUCopyPass(copy);
}

} // namespace

// Stalls the caller until the GPU has finished the copy. The memory at out must hold width *
// height * bytesPerPixel bytes, so 640 by 480 at 4 bytes needs 1228800, and it stays untouched
// when false is returned.
bool Gpu::Download(SDL_GPUTexture* texture, uint32_t width, uint32_t height, uint32_t bytesPerPixel, void* out) {
  if (!device || !texture)
    return false;
  const uint32_t bytes = width * height * bytesPerPixel;
  // The buffer only grows, so repeated reads of the same size reuse it.
  if (downloadCapacity < bytes) {
    if (download)
      SDL_ReleaseGPUTransferBuffer(device, download);
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
    info.size = bytes;
    download = SDL_CreateGPUTransferBuffer(device, &info);
    downloadCapacity = download ? bytes : 0;
    if (!download)
      return false;
  }
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
  if (!commands)
    return false;
  SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
  SDL_GPUTextureRegion region{};
  region.texture = texture;
  region.w = width;
  region.h = height;
  region.d = 1;
  SDL_GPUTextureTransferInfo destination{};
  destination.transfer_buffer = download;
  destination.pixels_per_row = width;
  destination.rows_per_layer = height;
  SDL_DownloadFromGPUTexture(copy, &region, &destination);
  SDL_EndGPUCopyPass(copy);
  SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
  if (!fence)
    return false;
  // The mapped bytes are valid only after the copy has finished. The fence is released whether or
  // not the wait succeeded.
  const bool waited = SDL_WaitForGPUFences(device, true, &fence, 1);
  SDL_ReleaseGPUFence(device, fence);
  if (!waited)
    return false;
  // Mapping without cycling matters here, as cycling could hand back other memory than the copy
  // was written to.
  const void* data = SDL_MapGPUTransferBuffer(device, download, false);
  if (!data)
    return false;
  std::memcpy(out, data, bytes);
  SDL_UnmapGPUTransferBuffer(device, download);
  return true;
}

// Returns the output as it stands, so the HUD is included only if ApplyHud has already blended it.
// The vector is resized even if the download then fails.
bool Gpu::Read(std::vector<uint32_t>& pixels) {
  if (!output)
    return false;
  pixels.resize(static_cast<size_t>(outputWidth) * outputHeight);
  return Download(output, outputWidth, outputHeight, 4, pixels.data());
}

bool Gpu::ReadShown(std::vector<uint32_t>& pixels) {
  ApplyHud();
  return Read(pixels);
}

// Serves both the HUD and the overlay: the caller's texture and recorded size are updated in
// place, and the texture is recreated only when the size differs. The pixels are copied before the
// call returns.
bool Gpu::UploadPicture(SDL_GPUTexture*& texture, uint32_t& width, uint32_t& height, const uint32_t* pixels,
                        uint32_t newWidth, uint32_t newHeight) {
  if (!texture || width != newWidth || height != newHeight) {
    ReleaseTexture(texture);
    texture = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, newWidth, newHeight, SDL_GPU_TEXTUREUSAGE_SAMPLER);
    // A failure records size 0 beside the missing texture, so the next call tries to create it
    // again.
    width = texture ? newWidth : 0;
    height = texture ? newHeight : 0;
    if (!texture)
      return false;
  }
  const uint32_t bytes = newWidth * newHeight * 4;
  SDL_GPUTransferBufferCreateInfo info{};
  info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
  info.size = bytes;
  SDL_GPUTransferBuffer* buffer = SDL_CreateGPUTransferBuffer(device, &info);
  if (!buffer)
    return false;
  void* data = SDL_MapGPUTransferBuffer(device, buffer, false);
  if (data) {
    std::memcpy(data, pixels, bytes);
    SDL_UnmapGPUTransferBuffer(device, buffer);
  }
  // A failed mapping leaves commands null, which skips the upload but still reaches the release of
  // the buffer below and returns false.
  SDL_GPUCommandBuffer* commands = data ? SDL_AcquireGPUCommandBuffer(device) : nullptr;
  if (commands) {
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    UploadTexture(copy, buffer, 0, texture, newWidth, newHeight, false);
    SDL_EndGPUCopyPass(copy);
    SDL_SubmitGPUCommandBuffer(commands);
  }
  // Released once the GPU is done with it.
  SDL_ReleaseGPUTransferBuffer(device, buffer);
  return commands != nullptr;
}

void Gpu::SetHudLayer(const uint32_t* pixels, uint32_t width, uint32_t height) {
  if (!device || !hudPipeline || width == 0 || height == 0)
    return;
  if (!UploadPicture(hudTexture, hudWidth, hudHeight, pixels, width, height)) {
    hudPresent = 0;
    return;
  }
  hudPresent = 1;
  // Tells ApplyHud that an output already carrying a HUD needs restoring and blending again.
  hudChanged = 1;
}

// Once overlayShown is set, Present shows this picture instead of the output and leaves the HUD
// alone.
void Gpu::SetOverlay(const uint32_t* pixels, uint32_t width, uint32_t height) {
  if (!device || width == 0 || height == 0)
    return;
  if (UploadPicture(overlayTexture, overlayWidth, overlayHeight, pixels, width, height))
    overlayShown = 1;
}

void Gpu::ApplyHud() {
  if (!output || !hudPipeline)
    return;
  SDL_GPUCommandBuffer* commands = nullptr;
  // The first call after a Draw saves the clean picture and blends. A second call with the same
  // HUD returns early, since blending again would put a translucent HUD on twice.
  if (!hudApplied) {
    if (!hudPresent)
      return;
    hudApplied = 1;
    hudChanged = 0;
    if (!cleanOutput || cleanWidth != outputWidth || cleanHeight != outputHeight) {
      ReleaseTexture(cleanOutput);
      cleanOutput = MakeTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, outputWidth, outputHeight,
                                SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET);
      cleanWidth = cleanOutput ? outputWidth : 0;
      cleanHeight = cleanOutput ? outputHeight : 0;
      if (!cleanOutput)
        return;
    }
    commands = SDL_AcquireGPUCommandBuffer(device);
    if (!commands)
      return;
    CopyTexture(commands, output, cleanOutput, outputWidth, outputHeight);
  } else {
    if (!hudChanged)
      return;
    hudChanged = 0;
    commands = SDL_AcquireGPUCommandBuffer(device);
    if (!commands)
      return;
    // Back to the picture without the old HUD.
    if (cleanOutput && cleanWidth == outputWidth && cleanHeight == outputHeight)
      CopyTexture(commands, cleanOutput, output, outputWidth, outputHeight);
  }
  // With no HUD to draw, the commands recorded above are still submitted.
  if (hudPresent && hudTexture) {
    SDL_GPUColorTargetInfo target{};
    target.texture = output;
    // Loading keeps the picture that the HUD is blended over.
    target.load_op = SDL_GPU_LOADOP_LOAD;
    target.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &target, 1, nullptr);
    SDL_BindGPUGraphicsPipeline(pass, hudPipeline);
    const SDL_GPUTextureSamplerBinding binding{hudTexture, hudSampler};
    SDL_BindGPUFragmentSamplers(pass, 0, &binding, 1);
    SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
    SDL_EndGPURenderPass(pass);
  }
  SDL_SubmitGPUCommandBuffer(commands);
}

void Gpu::Present(SDL_Window* window) {
  if (!device)
    return;
  const bool overlay = overlayShown && overlayTexture;
  // ApplyHud submits its own command buffer before the one for the window is acquired, so the blit
  // below sees the finished HUD.
  if (!overlay)
    ApplyHud();
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
  if (!commands)
    return;
  SDL_GPUTexture* swapchain = nullptr;
  Uint32 sw = 0, sh = 0;
  // The swapchain may have no texture to give, for instance while the window is minimised. The
  // command buffer is submitted all the same, because an acquired one must not be dropped.
  if (!SDL_WaitAndAcquireGPUSwapchainTexture(commands, window, &swapchain, &sw, &sh) || !swapchain) {
    SDL_SubmitGPUCommandBuffer(commands);
    return;
  }
  const Letterbox box = FitPicture(sw, sh, aspect);
  // The box size is passed on for later frames. The blit below still reads the output at its
  // recorded size and scales it to the box.
  SetOutputSize(box.width, box.height);

  SDL_GPUColorTargetInfo target{};
  target.texture = swapchain;
  target.clear_color = SDL_FColor{0.0f, 0.0f, 0.0f, 1.0f};
  target.load_op = SDL_GPU_LOADOP_CLEAR;
  target.store_op = SDL_GPU_STOREOP_STORE;
  // An empty pass paints the whole window black, which makes the bars around the picture and is
  // all that shows when there is no source yet.
  SDL_EndGPURenderPass(SDL_BeginGPURenderPass(commands, &target, 1, nullptr));

  SDL_GPUTexture* source = overlay ? overlayTexture : output;
  if (source && box.width && box.height) {
    SDL_GPUBlitInfo blit{};
    blit.source.texture = source;
    blit.source.w = overlay ? overlayWidth : outputWidth;
    blit.source.h = overlay ? overlayHeight : outputHeight;
    blit.destination.texture = swapchain;
    blit.destination.x = box.x;
    blit.destination.y = box.y;
    blit.destination.w = box.width;
    blit.destination.h = box.height;
    // Loading keeps the black bars outside the destination rectangle.
    blit.load_op = SDL_GPU_LOADOP_LOAD;
    blit.filter = SDL_GPU_FILTER_LINEAR;
    blit.flip_mode = SDL_FLIP_NONE;
    SDL_BlitGPUTexture(commands, &blit);
  }
  SDL_SubmitGPUCommandBuffer(commands);
}

} // namespace vantor::video
