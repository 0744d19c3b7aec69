#include "settings/features.h"

#include <algorithm>
#include <climits>

namespace recomp {

namespace {

const std::string kSection = "features";
const std::string kPresetKey = "preset";

// A signed decimal number from the leading digits; the rest of the text is
// ignored. Values beyond 32 bits stop at the nearest limit instead of
// wrapping, so a long run of digits still reads as a large number.
int LeadingInt(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1)
      magnitude = static_cast<long long>(INT_MAX) + 1;
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX)
    return INT_MAX;
  return static_cast<int>(value);
}

bool Hidden(const FeatureInfo& feature) { return (feature.flags & kFeatureHidden) != 0; }

bool Rivals(const FeatureInfo& a, const FeatureInfo& b) {
  return (a.flags & kFeatureExclusive) && (b.flags & kFeatureExclusive) && a.group == b.group;
}

} // namespace

std::string Preset(const Ini& settings) {
  std::string preset = settings.get(kSection, kPresetKey);
  return preset.empty() ? "pure" : preset;
}

bool SettingOff(const std::string& text) {
  return text == "0" || text == "off" || text == "false" || text == "no";
}

std::vector<int> FeatureValues(const Ini& settings, const std::vector<FeatureInfo>& features) {
  const bool enhanced = Preset(settings) == "enhanced";
  std::vector<int> values(features.size(), 0);
  for (size_t i = 0; i < features.size(); ++i) {
    const FeatureInfo& feature = features[i];
    if (Hidden(feature))
      continue;

    const std::string stored = settings.get(kSection, feature.name);
    int raw;
    if (stored.empty())
      raw = enhanced && (feature.flags & kFeatureEnhanced) ? 1 : 0;
    else if (SettingOff(stored))
      raw = 0;
    else // a stored text that is no off word never means off
      raw = std::max(1, LeadingInt(stored));

    int value;
    if (feature.choices.empty())
      value = raw != 0 ? 1 : 0;
    else // too large a choice falls back to the first one
      value = static_cast<size_t>(raw) < feature.choices.size() ? raw : 0;

    // The first feature of an exclusive group that is on wins.
    if (value != 0) {
      for (size_t j = 0; j < i; ++j) {
        if (values[j] != 0 && Rivals(features[j], feature)) {
          value = 0;
          break;
        }
      }
    }
    values[i] = value;
  }
  return values;
}

void SetPreset(Ini& settings, const std::vector<FeatureInfo>& features, const std::string& preset) {
  if (!settings.set(kSection, kPresetKey, preset))
    return;
  if (preset == "custom")
    return; // the stored values become the player's own
  // Empty, not removed: the lines keep their place for the next change.
  for (const FeatureInfo& feature : features) {
    if (!settings.get(kSection, feature.name).empty())
      settings.set(kSection, feature.name, "");
  }
}

void SetFeature(Ini& settings, const std::vector<FeatureInfo>& features, size_t index, int value) {
  if (index >= features.size() || Hidden(features[index]))
    return;

  // Freeze what the player sees now, defaults included, as a custom preset.
  if (settings.get(kSection, kPresetKey) != "custom") {
    const std::vector<int> current = FeatureValues(settings, features);
    for (size_t i = 0; i < features.size(); ++i) {
      if (!Hidden(features[i]) && settings.get(kSection, features[i].name).empty())
        settings.set(kSection, features[i].name, std::to_string(current[i]));
    }
    settings.set(kSection, kPresetKey, "custom");
  }

  const FeatureInfo& feature = features[index];
  settings.set(kSection, feature.name, std::to_string(value));
  if (value == 0 || !(feature.flags & kFeatureExclusive))
    return;
  for (size_t i = 0; i < features.size(); ++i) {
    if (i != index && Rivals(features[i], feature) &&
        !SettingOff(settings.get(kSection, features[i].name)))
      settings.set(kSection, features[i].name, "0");
  }
}

} // namespace recomp
