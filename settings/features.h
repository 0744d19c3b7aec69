#pragma once
// Optional features of the game: their record, the presets "pure",
// "enhanced" and "custom" that give their defaults, the values stored in the
// section features of the settings file, and the feature-list text in which
// the game program hands its list to the launcher.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/ini.h"

namespace recomp {

constexpr uint32_t kFeatureEnhanced = 2;  // on (choice 1) in the preset "enhanced"
constexpr uint32_t kFeatureExclusive = 4; // at most one of its group is non-zero
constexpr uint32_t kFeatureHidden = 8;    // never listed, always 0, never stored

struct FeatureInfo {
  std::string name; // key in the section features
  std::string group;
  std::string label;
  std::string help;
  uint32_t flags = 0;
  std::vector<std::string> choices; // empty for an on/off feature

  bool operator==(const FeatureInfo&) const = default;
};

// features.cpp
// The stored preset, "pure" when none is stored.
std::string Preset(const Ini& settings);
// True exactly for the off words "0", "off", "false" and "no".
bool SettingOff(const std::string& text);
// One effective value per feature, in list order.
std::vector<int> FeatureValues(const Ini& settings, const std::vector<FeatureInfo>& features);
void SetPreset(Ini& settings, const std::vector<FeatureInfo>& features, const std::string& preset);
// Turns the current values into the preset "custom" and stores the one change.
void SetFeature(Ini& settings, const std::vector<FeatureInfo>& features, size_t index, int value);

// feature_list.cpp
std::string FeatureListText(const std::vector<FeatureInfo>& features);
std::vector<FeatureInfo> ParseFeatureList(const std::string& text);

} // namespace recomp
