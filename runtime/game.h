#pragma once
// The game module's record and the services through which module code meets
// the front end: optional features, widescreen split rules, the per-frame and
// save-state hooks, HUD data, the picture's aspect, files beside the settings
// file, work RAM and the front end's disc and pad readers. The module of this
// game registers nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/features.h"
#include "video/renderer.h"

namespace vantor {

struct Archive;

// One optional feature as the module declares it; every text must be present
// (the empty string when there is nothing to say). Flags are the settings
// library's kFeatureEnhanced, kFeatureExclusive and kFeatureHidden.
struct FeatureDef {
  const char* name;  // key in the section features and in the --features list
  const char* group; // heading, and the exclusive group
  const char* label;
  const char* help;
  uint32_t flags;
};

struct Game {
  std::vector<FeatureDef> features; // in the order lists and menus show them
  std::vector<video::Renderer::WideSplit> splits;
  void (*afterFrame)() = nullptr;               // after each emulated frame, before the HUD
  void (*serialize)(Archive& archive) = nullptr; // the module's section of a save state
};

// Positions are fractions of the picture: x of its width, y of its height.
// anchor < 0: x is the left edge of the box, 0: its centre, > 0: its right edge.
struct HudLine {
  float x;
  float y; // top of the line
  int32_t anchor;
  std::string text;
};

struct HudCircle {
  float x;
  float y;
  float radius; // fraction of the picture height
  uint8_t r, g, b;
  uint8_t filled; // 0 = a ring
};

struct HudDiagram {
  float x = 0;
  float y = 0;
  int32_t anchor = 0; // applied to the box's width
  float width = 0;    // fraction of the picture height; 0 or less = no diagram
  float height = 0;
  float rangeX = 1.0f; // dot coordinates spanning the box; dot y counts from the bottom
  float rangeY = 1.0f;
  std::vector<HudCircle> dots; // in diagram coordinates
};

// game.cpp: the record, the feature state and files beside the settings file
void RegisterGame();
Game& TheGame();
std::vector<recomp::FeatureInfo> FeatureList();
bool FeatureOn(const char* name);
// Also writes the change to the settings file that LoadFeatures was given.
void SetFeature(const char* name, bool on);
// The stored choices of the settings file, then the --features list of
// names ("-name" switches one off) over them. Forgets every earlier state.
void LoadFeatures(const std::string& settingsPath, const std::string& list);
// The name in the settings file's folder; empty without a settings file.
std::string DataFilePath(const std::string& name);

// game_services.cpp: HUD data, the picture's aspect, work RAM and the readers
// A setter given the current data changes nothing; a real change raises the
// serial, so the front end redraws the HUD only then.
void SetHud(std::vector<HudLine> lines);
const std::vector<HudLine>& Hud();
void SetHudCircles(std::vector<HudCircle> circles);
const std::vector<HudCircle>& HudCircles();
void SetHudDiagram(HudDiagram diagram);
const HudDiagram& TheHudDiagram();
uint64_t HudSerial();
float PictureAspect();
void SetPictureAspect(float aspect);
// Host pointer of a work RAM address (any mirror); null elsewhere and before
// the runtime is attached. Guest RAM is big-endian.
uint8_t* Ram(uint32_t address);

// Readers the front end installs; without one a read answers false or 0.
void SetDiscFileReader(std::function<bool(const std::string& name, std::vector<uint8_t>& out)> reader);
void SetDiscSectorReader(std::function<bool(uint32_t fad, uint8_t* out)> reader);
void SetPadReader(std::function<uint16_t(int port)> reader);
bool ReadDiscFile(const std::string& name, std::vector<uint8_t>& out);
bool ReadDiscSector(uint32_t fad, uint8_t* out);
uint16_t ReadPad(int port);

} // namespace vantor
