// The settings file and the feature list: the input is a settings file,
// then (after the first zero byte, when there is one) the feature-list text
// that the game program hands the launcher. The features' values are read
// from the file as the game program and the launcher read them, every
// preset and every feature choice is stored, and each time the values must
// stay what the launcher may show: an on/off value is 0 or 1, a choice
// indexes the feature's choices, hidden features are 0 and at most one
// feature of an exclusive group is on.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "settings/features.h"
#include "settings/ini.h"

namespace {

void CheckValues(const recomp::Ini& settings, const std::vector<recomp::FeatureInfo>& features) {
  const std::vector<int> values = recomp::FeatureValues(settings, features);
  if (values.size() != features.size()) {
    std::fprintf(stderr, "fuzz: %zu values for %zu features\n", values.size(), features.size());
    std::abort();
  }
  for (size_t i = 0; i < features.size(); ++i) {
    const recomp::FeatureInfo& feature = features[i];
    const size_t limit = feature.choices.empty() ? 2 : feature.choices.size();
    const bool hidden = (feature.flags & recomp::kFeatureHidden) != 0;
    if (values[i] < 0 || static_cast<size_t>(values[i]) >= limit || (hidden && values[i] != 0)) {
      std::fprintf(stderr, "fuzz: feature %zu ('%s') has the value %d\n", i, feature.name.c_str(), values[i]);
      std::abort();
    }
    if (values[i] == 0 || !(feature.flags & recomp::kFeatureExclusive))
      continue;
    for (size_t j = 0; j < i; ++j) {
      if (values[j] != 0 && (features[j].flags & recomp::kFeatureExclusive) && features[j].group == feature.group) {
        std::fprintf(stderr, "fuzz: features %zu and %zu of the exclusive group '%s' are both on\n", j, i,
                     feature.group.c_str());
        std::abort();
      }
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t fileSize = zero != nullptr ? static_cast<size_t>(zero - data) : size;
  const std::string listText = zero != nullptr ? std::string(zero + 1, data + size) : std::string();

  recomp::Ini settings(fuzz::WriteScratch("settings.ini", data, fileSize));
  settings.load();
  const std::vector<recomp::FeatureInfo> features = recomp::ParseFeatureList(listText);
  recomp::Preset(settings);
  // What the launcher reads besides the features.
  for (const char* section : {"launcher", "game", "audio", "video"})
    for (const char* key : {"preset_chosen", "disc", "muted", "fullscreen"})
      settings.get(section, key);
  CheckValues(settings, features);
  recomp::FeatureListText(features);

  // The launcher's choices, on a copy each, as a player would make them.
  for (const char* preset : {"pure", "enhanced", "custom"}) {
    recomp::Ini changed = settings;
    recomp::SetPreset(changed, features, preset);
    CheckValues(changed, features);
  }
  recomp::Ini changed = settings;
  for (size_t i = 0; i < features.size() && i < 64; ++i) {
    const int choices = features[i].choices.empty() ? 2 : static_cast<int>(features[i].choices.size());
    recomp::SetFeature(changed, features, i, static_cast<int>(i) % choices);
    CheckValues(changed, features);
  }
  return 0;
}
