// HUD data that module code publishes for the front end, the aspect of the
// shown picture, direct work RAM access and the front end's disc and pad
// readers. None of them fails loudly.

#include <cstdio>
#include <cstdlib>

#include "runtime/game.h"
#include "runtime/recomp.h"
#include "runtime/runtime_state.h"

namespace vantor {

namespace {

std::vector<HudLine> g_hud;
std::vector<HudCircle> g_circles;
HudDiagram g_diagram;
uint64_t g_hudSerial = 0;
float g_aspect = 4.0f / 3.0f;
std::function<bool(const std::string&, std::vector<uint8_t>&)> g_discFileReader;
std::function<bool(uint32_t, uint8_t*)> g_discSectorReader;
std::function<uint16_t(int)> g_padReader;

// Plain float comparisons: a NaN coordinate never equals itself, so HUD data
// holding one counts as changed every time it is set.
bool Same(const HudLine& a, const HudLine& b) {
  return a.x == b.x && a.y == b.y && a.anchor == b.anchor && a.text == b.text;
}

bool Same(const HudCircle& a, const HudCircle& b) {
  return a.x == b.x && a.y == b.y && a.radius == b.radius && a.r == b.r && a.g == b.g && a.b == b.b &&
         a.filled == b.filled;
}

template <typename T> bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i]))
      return false;
  }
  return true;
}

bool Same(const HudDiagram& a, const HudDiagram& b) {
  return a.x == b.x && a.y == b.y && a.anchor == b.anchor && a.width == b.width && a.height == b.height &&
         a.rangeX == b.rangeX && a.rangeY == b.rangeY && Same(a.dots, b.dots);
}

template <typename T> void Replace(T& current, T&& next) {
  if (Same(current, next))
    return;
  current = std::move(next);
  ++g_hudSerial;
}

// VANTOR_HUD_LOG, as the attached runtime was given it; the game services
// used without a runtime take the environment's.
bool HudLogOn() {
  if (g_rt)
    return g_rt->switches.hudLog.set;
  static const bool alone = ReadRunSwitches().runtime.hudLog.set;
  return alone;
}

void LogHud() {
  if (!HudLogOn())
    return;
  std::string joined;
  for (const HudLine& line : g_hud) {
    if (!joined.empty())
      joined += " | ";
    joined += line.text;
  }
  std::fprintf(stderr, "hud: %s\n", joined.c_str());
}

} // namespace

void SetHud(std::vector<HudLine> lines) {
  const uint64_t serial = g_hudSerial;
  Replace(g_hud, std::move(lines));
  if (g_hudSerial != serial)
    LogHud();
}

const std::vector<HudLine>& Hud() { return g_hud; }
void SetHudCircles(std::vector<HudCircle> circles) { Replace(g_circles, std::move(circles)); }
const std::vector<HudCircle>& HudCircles() { return g_circles; }
void SetHudDiagram(HudDiagram diagram) { Replace(g_diagram, std::move(diagram)); }
const HudDiagram& TheHudDiagram() { return g_diagram; }
uint64_t HudSerial() { return g_hudSerial; }
float PictureAspect() { return g_aspect; }
void SetPictureAspect(float aspect) { g_aspect = aspect; }

uint8_t* Ram(uint32_t address) {
  // Masks keep every mirror of the two work RAMs, cache-through included.
  if ((address & 0xC6000000) == 0x06000000)
    return g_ramHigh != nullptr ? g_ramHigh + (address & 0xFFFFF) : nullptr;
  if ((address & 0xC7F00000) == 0x00200000)
    return g_ramLow != nullptr ? g_ramLow + (address & 0xFFFFF) : nullptr;
  return nullptr;
}

void SetDiscFileReader(std::function<bool(const std::string&, std::vector<uint8_t>&)> reader) {
  g_discFileReader = std::move(reader);
}
void SetDiscSectorReader(std::function<bool(uint32_t, uint8_t*)> reader) { g_discSectorReader = std::move(reader); }
void SetPadReader(std::function<uint16_t(int)> reader) { g_padReader = std::move(reader); }

bool ReadDiscFile(const std::string& name, std::vector<uint8_t>& out) {
  return g_discFileReader && g_discFileReader(name, out);
}
bool ReadDiscSector(uint32_t fad, uint8_t* out) { return g_discSectorReader && g_discSectorReader(fad, out); }
uint16_t ReadPad(int port) { return g_padReader ? g_padReader(port) : 0; }

} // namespace vantor
