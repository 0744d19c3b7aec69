#pragma once
// The feature list the stand-in game program reports, known to the tests
// that read it back.

#include <vector>

#include "settings/features.h"

namespace launcher_test {

inline std::vector<recomp::FeatureInfo> StandInFeatures() {
  return {
      {"smooth", "Picture", "Smooth scaling", "Filters the picture.", recomp::kFeatureEnhanced, {}},
      {"hud", "Picture", "Show hits", "Marks each hit.", 0, {}},
      {"speed", "Training", "Game speed", "How fast the fights run.", recomp::kFeatureExclusive,
       {"Normal", "Slow", "Fast"}},
  };
}

} // namespace launcher_test
