// Stands in for the game module's record and services until they are built:
// an empty record, features that are never on, an empty HUD, and readers
// that are kept and called as they are.

#include "runtime/game.h"

namespace vantor {

namespace {

float g_aspect = 4.0f / 3.0f;
std::function<bool(const std::string&, std::vector<uint8_t>&)> g_discFileReader;
std::function<bool(uint32_t, uint8_t*)> g_discSectorReader;
std::function<uint16_t(int)> g_padReader;

} // namespace

void RegisterGame() {}

Game& TheGame() {
  static Game game;
  return game;
}

std::vector<recomp::FeatureInfo> FeatureList() {
  std::vector<recomp::FeatureInfo> list;
  for (const FeatureDef& def : TheGame().features)
    list.push_back({def.name, def.group, def.label, def.help, def.flags, {}});
  return list;
}

bool FeatureOn(const char*) { return false; }
void SetFeature(const char*, bool) {}
void LoadFeatures(const std::string&, const std::string&) {}

const std::vector<HudLine>& Hud() {
  static const std::vector<HudLine> lines;
  return lines;
}

const std::vector<HudCircle>& HudCircles() {
  static const std::vector<HudCircle> circles;
  return circles;
}

const HudDiagram& TheHudDiagram() {
  static const HudDiagram diagram;
  return diagram;
}

uint64_t HudSerial() { return 0; }
float PictureAspect() { return g_aspect; }
void SetPictureAspect(float aspect) { g_aspect = aspect; }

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
