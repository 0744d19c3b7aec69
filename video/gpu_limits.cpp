// The largest texture the GPU device takes. SDL's GPU API does not tell it,
// and asking a device for a texture beyond it does not fail cleanly (the
// Vulkan back end frees the half-made texture twice), so the renderer asks
// the graphics API itself once at start and never goes beyond the answer.

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "video/gpu.h"

#if __has_include(<vulkan/vulkan_core.h>)
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan_core.h>
#include <SDL3/SDL_vulkan.h>
#define SKYREND_HAVE_VULKAN_HEADERS 1
#endif

namespace vantor::video {

namespace {

// Direct3D 12 (feature level 11) and Metal on every GPU that SDL's GPU API
// runs on take 16384 texels a side.
constexpr uint32_t kOtherApiSide = 16384;

#ifdef SKYREND_HAVE_VULKAN_HEADERS
// The smallest of the physical devices' 2D image limits: SDL picks one of
// them and does not say which. 0 when Vulkan can't be asked.
uint32_t VulkanLargestSide() {
  if (!SDL_Vulkan_LoadLibrary(nullptr))
    return 0;
  uint32_t side = 0;
  const auto getProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(SDL_Vulkan_GetVkGetInstanceProcAddr());
  const auto createInstance =
      getProc ? reinterpret_cast<PFN_vkCreateInstance>(getProc(nullptr, "vkCreateInstance")) : nullptr;
  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.apiVersion = VK_API_VERSION_1_0;
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &app;
  VkInstance instance = VK_NULL_HANDLE;
  if (createInstance && createInstance(&info, nullptr, &instance) == VK_SUCCESS) {
    const auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(getProc(instance, "vkDestroyInstance"));
    const auto enumerate =
        reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(getProc(instance, "vkEnumeratePhysicalDevices"));
    const auto properties =
        reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(getProc(instance, "vkGetPhysicalDeviceProperties"));
    uint32_t count = 0;
    if (enumerate && properties && enumerate(instance, &count, nullptr) == VK_SUCCESS && count != 0) {
      std::vector<VkPhysicalDevice> devices(count);
      if (enumerate(instance, &count, devices.data()) >= VK_SUCCESS) {
        for (uint32_t i = 0; i < count; ++i) {
          VkPhysicalDeviceProperties p{};
          properties(devices[i], &p);
          const uint32_t limit = p.limits.maxImageDimension2D;
          side = side == 0 ? limit : std::min(side, limit);
        }
      }
    }
    if (destroy)
      destroy(instance, nullptr);
  }
  SDL_Vulkan_UnloadLibrary();
  return side;
}
#endif

} // namespace

uint32_t LargestTextureSide(SDL_GPUDevice* device) {
  const char* driver = device ? SDL_GetGPUDeviceDriver(device) : nullptr;
  if (driver == nullptr)
    return kLeastTextureSide;
  if (std::strcmp(driver, "vulkan") != 0)
    return kOtherApiSide;
#ifdef SKYREND_HAVE_VULKAN_HEADERS
  if (const uint32_t side = VulkanLargestSide())
    return side;
#endif
  return kLeastTextureSide;
}

} // namespace vantor::video
