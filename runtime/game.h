#pragma once
// The game module's record and the services through which module code meets
// the front end: optional features, widescreen split rules, the per-frame and
// save-state hooks, HUD data, the picture's aspect and the front end's disc
// and pad readers. The module of this game registers nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/features.h"
#include "video/renderer.h"

namespace vantor {

struct Archive;

struct FeatureDef {
  const char* name;
  const char* group;
  const char* label;
  const char* help;
  uint32_t flags;
};

struct Game {
  std::vector<FeatureDef> features;
  std::vector<video::Renderer::WideSplit> splits;
  void (*afterFrame)() = nullptr;
  void (*serialize)(Archive& archive) = nullptr;
};

struct HudLine {
  float x;
  float y;
  int32_t anchor;
  std::string text;
};

struct HudCircle {
  float x;
  float y;
  float radius;
  uint8_t r, g, b;
  uint8_t filled;
};

struct HudDiagram {
  float x = 0;
  float y = 0;
  int32_t anchor = 0;
  float width = 0;
  float height = 0;
  float rangeX = 1.0f;
  float rangeY = 1.0f;
  std::vector<HudCircle> dots;
};

// game.cpp: the record, features, HUD data and readers
void RegisterGame();
Game& TheGame();
std::vector<recomp::FeatureInfo> FeatureList();
bool FeatureOn(const char* name);
void SetFeature(const char* name, bool on);
void LoadFeatures(const std::string& settingsPath, const std::string& list);

const std::vector<HudLine>& Hud();
const std::vector<HudCircle>& HudCircles();
const HudDiagram& TheHudDiagram();
uint64_t HudSerial();
float PictureAspect();
void SetPictureAspect(float aspect);

void SetDiscFileReader(std::function<bool(const std::string& name, std::vector<uint8_t>& out)> reader);
void SetDiscSectorReader(std::function<bool(uint32_t fad, uint8_t* out)> reader);
void SetPadReader(std::function<uint16_t(int port)> reader);
bool ReadDiscFile(const std::string& name, std::vector<uint8_t>& out);
bool ReadDiscSector(uint32_t fad, uint8_t* out);
uint16_t ReadPad(int port);

} // namespace vantor
