// The Features page: the preset and every optional feature the game
// program reported, each change written to settings.ini at once. The rules
// tying presets, stored values and exclusive groups together are the
// settings library's; the page only calls them.

#include <cctype>

#include "launcher/app.h"
#include "launcher/layout.h"
#include "launcher/ui.h"

namespace {

// In the order of the dropdown's entries below: the index picked there selects the name stored
// here, so both lists must change together.
const char* const kPresetNames[] = {"pure", "enhanced", "custom"};

// The cast matters: toupper is undefined for a negative char, which a byte of UTF-8 text can be.
std::string Upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

void App::features_page(float width) {
  const ui::Palette& p = ui::palette();
  const std::string intro = about->features_intro != nullptr
                                ? std::string(about->features_intro)
                                : std::string("Pure plays the game exactly as it was ") + about->platform_phrase +
                                      ". Enhanced turns on the improvements; or pick your own.";
  layout::title(about->features_title, intro.c_str(), width);

  if (about->show_presets) {
    const std::vector<std::string> entries = {std::string("Pure: as ") + about->platform_phrase,
                                              "Enhanced: recommended", "Custom"};
    const std::string stored = recomp::Preset(settings);
    // A stored name that matches none of the three shows as entry 0, Pure; nothing is written
    // until the player picks.
    int index = 0;
    for (int i = 0; i < 3; ++i)
      if (stored == kPresetNames[i])
        index = i;
    if (ui::dropdown("##preset", entries, index, 280)) {
      recomp::SetPreset(settings, features, kPresetNames[index]);
      settings.save();
    }
    ui::gap(26);
  }

  if (!features_error.empty()) {
    ui::text(features_error.c_str(), ui::regular, 14, p.error, width);
    return;
  }
  if (features.empty()) {
    ui::text("No optional features yet.", ui::regular, 14, p.text_secondary);
    return;
  }

  // Read after the preset dropdown, so a preset picked in this frame already counts. The list runs
  // parallel to features, and a change made in a row below shows in it from the next frame.
  const std::vector<int> values = recomp::FeatureValues(settings, features);
  // Groups keep the order in which they first appear. Features of groups A, B, A give two cards: A
  // with the first and third, then B.
  std::vector<std::string> groups;
  for (const recomp::FeatureInfo& feature : features)
    if (std::find(groups.begin(), groups.end(), feature.group) == groups.end())
      groups.push_back(feature.group);

  for (const std::string& group : groups) {
    layout::heading(Upper(group).c_str());
    layout::Card card = layout::begin_card(width);
    bool first = true;
    for (size_t i = 0; i < features.size(); ++i) {
      const recomp::FeatureInfo& feature = features[i];
      if (feature.group != group)
        continue;
      if (!first)
        layout::inset_separator(width);
      first = false;
      // Rows share the widget names "##on" and "##choice"; the feature's name on the ID stack
      // keeps them apart, so two features must not share a name.
      ImGui::PushID(feature.name.c_str());
      const int value = values[i];
      // A feature without choices is a plain switch: 0 is off and any other value shows as on, so
      // a click stores 0 for it. With choices, the value is the index into them.
      if (feature.choices.empty()) {
        layout::row(feature.label.c_str(), feature.help.c_str(), width, 42, 24, [&] {
          if (ui::toggle("##on", value != 0)) {
            recomp::SetFeature(settings, features, i, value == 0 ? 1 : 0);
            settings.save();
          }
        });
      } else {
        layout::row(feature.label.c_str(), feature.help.c_str(), width, 190, 36, [&] {
          // The dropdown writes the pick into this copy, as the values themselves are const.
          int chosen = value;
          if (ui::dropdown("##choice", feature.choices, chosen, 190)) {
            recomp::SetFeature(settings, features, i, chosen);
            settings.save();
          }
        });
      }
      ImGui::PopID();
    }
    card.end();
    ui::gap(24);
  }
}
