// The game module's record and the on/off state of its features, loaded from
// the settings file and the --features list and written back on each change.

#include "runtime/game.h"

#include <cstring>
#include <map>

#include "settings/ini.h"

namespace vantor {

namespace {

std::map<std::string, bool> g_on; // every name whose state was set, declared or not
std::string g_settingsPath;       // empty: choices are never written

} // namespace

// This game's module declares no features, split rules, hooks or rewrites.
// Attach calls this again when no rewrite was registered, so a module that
// fills the record must not add its entries twice.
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

bool FeatureOn(const char* name) {
  const auto found = g_on.find(name);
  return found != g_on.end() && found->second;
}

void SetFeature(const char* name, bool on) {
  g_on[name] = on;
  const std::vector<FeatureDef>& features = TheGame().features;
  if (on) {
    for (const FeatureDef& def : features) {
      if (!(def.flags & recomp::kFeatureExclusive) || std::strcmp(def.name, name) != 0)
        continue;
      for (const FeatureDef& rival : features) {
        if ((rival.flags & recomp::kFeatureExclusive) && std::strcmp(rival.group, def.group) == 0 &&
            std::strcmp(rival.name, name) != 0)
          g_on[rival.name] = false;
      }
    }
  }
  if (g_settingsPath.empty())
    return;

  const std::vector<recomp::FeatureInfo> list = FeatureList();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].name != name)
      continue;
    // The library freezes the other features as the preset "custom" and
    // switches the exclusive rivals off in the file too.
    recomp::Ini settings(g_settingsPath);
    settings.load();
    recomp::SetFeature(settings, list, i, on ? 1 : 0);
    settings.save(); // an unwritable file keeps the change in memory only
  }
}

void LoadFeatures(const std::string& settingsPath, const std::string& list) {
  g_settingsPath = settingsPath;
  g_on.clear();

  recomp::Ini settings(settingsPath);
  settings.load();
  const std::vector<int> values = recomp::FeatureValues(settings, FeatureList());
  const std::vector<FeatureDef>& features = TheGame().features;
  for (size_t i = 0; i < features.size(); ++i)
    g_on[features[i].name] = values[i] != 0;

  // The command line overrides the file, item by item, and may switch on two
  // rivals of one exclusive group; nothing of it is written back.
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos)
      end = list.size();
    const std::string item = recomp::Trimmed(list.substr(start, end - start));
    start = end + 1;
    if (item.empty())
      continue;
    if (item[0] == '-')
      g_on[item.substr(1)] = false;
    else
      g_on[item] = true;
  }
}

std::string DataFilePath(const std::string& name) {
  if (g_settingsPath.empty())
    return {};
  const size_t slash = g_settingsPath.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : g_settingsPath.substr(0, slash + 1);
  return folder + name;
}

} // namespace vantor
