/*
 * Builds the visible rows from the configuration and turns button bits into cursor moves, value
 * changes or an action for the caller. Fill derives rows and root_copy from the configuration and
 * the current page; rows refer to entries, commands and features by index, so a changed
 * configuration needs a new Fill before the rows are used. Buttons picks the row under the cursor
 * and passes a confirm to Confirm. Entering a page link pushes the cursor on cursor_stack, and
 * Leave pops it.
 */
#include "settings/menu.h"

#include <algorithm>

namespace recomp {

namespace {

// The visible row of a root entry, or no row (false).
bool RootRowType(uint32_t kind, uint32_t& type) {
  // Kinds and row types are numbered apart, so they need this mapping: quit is kind 7 but row 5.
  // kEntryLinks gives no row of its own and falls to the default.
  switch (kind) {
  case kEntrySaveState: type = kRowSaveState; return true;
  case kEntryLoadState: type = kRowLoadState; return true;
  case kEntrySlot: type = kRowSlot; return true;
  case kEntrySpeed: type = kRowSpeed; return true;
  case kEntryPage: type = kRowPageLink; return true;
  case kEntryCustom: type = kRowCustom; return true;
  case kEntryQuit: type = kRowQuit; return true;
  case kEntryResume: type = kRowResume; return true;
  case kEntrySound: type = kRowSound; return true;
  default: return false;
  }
}

} // namespace

void Menu::Configure(MenuConfig config) {
  // Assigns only the MenuConfig part, so page, cursor and slot stay. The speed is clamped
  // afterwards because the new list may be shorter: speed 3 with two speeds becomes 1.
  static_cast<MenuConfig&>(*this) = std::move(config);
  SetSpeed(speed);
  if (open)
    Fill();
}

void Menu::Open() {
  message.clear();
  Fill();
  open = true;
}

void Menu::SetSpeed(int index) {
  // With no speeds last is -1, a range that std::clamp does not allow, hence the separate 0.
  const int last = static_cast<int>(speeds.size()) - 1;
  speed = last < 0 ? 0 : std::clamp(index, 0, last);
}

bool Menu::Exists(const std::string& name) const {
  if (name.empty())
    return true;
  auto named = [this](const std::string& p) {
    for (const MenuFeature& f : features)
      if (f.page == p)
        return true;
    for (const MenuCommand& c : commands)
      if (c.page == p)
        return true;
    return false;
  };
  if (named(name))
    return true;
  // One level down only: a page holding nothing but child pages whose own
  // children are empty is hidden.
  for (const MenuPage& child : pages)
    if (child.parent == name && child.name != name && named(child.name))
      return true;
  return false;
}

const MenuPage* Menu::FindPage(const std::string& name) const {
  for (const MenuPage& p : pages)
    if (p.name == name)
      return &p;
  return nullptr;
}

std::string Menu::Parent(const std::string& name) const {
  const MenuPage* p = FindPage(name);
  return p ? p->parent : std::string();
}

int Menu::FeatureValue(size_t index) const {
  return feature_value ? feature_value(index) : 0;
}

void Menu::Fill() {
  rows.clear();
  root_copy.clear();
  if (!page.empty() && !Exists(page)) {
    page.clear();
    // The first cursor on the stack was pushed on leaving the root, so it is the root's.
    cursor = cursor_stack.empty() ? 0 : cursor_stack.front();
    cursor_stack.clear();
  }
  if (page.empty())
    FillRoot();
  else
    FillPage();
  const int32_t count = static_cast<int32_t>(rows.size());
  cursor = count == 0 ? 0 : std::clamp(cursor, 0, count - 1);
}

void Menu::FillPage() {
  for (size_t i = 0; i < commands.size(); ++i)
    if (commands[i].page == page)
      rows.push_back({kRowCommand, i, {}, false});
  for (const MenuPage& child : pages)
    if (child.parent == page && child.name != page && Exists(child.name))
      rows.push_back({kRowPageLink, 0, child.name, false});
  for (size_t i = 0; i < features.size(); ++i)
    if (features[i].page == page)
      rows.push_back({kRowFeature, i, {}, false});
  rows.push_back({kRowBack, 0, {}, false});
}

void Menu::FillRoot() {
  // Top-level pages that a kind 4 entry links: each once, in the order in
  // which features and then commands first name them, except those linked by
  // their own entry and those reached through a parent.
  std::vector<std::string> linked;
  // linked first takes the pages with an entry of their own, then the names that consider has
  // seen, which keeps a page from being listed twice.
  for (const auto& group : groups)
    for (const MenuRow& entry : group)
      if (entry.kind == kEntryPage)
        linked.push_back(entry.text);
  std::vector<std::string> topLevel;
  auto consider = [&](const std::string& name) {
    if (name.empty() || std::find(linked.begin(), linked.end(), name) != linked.end())
      return;
    linked.push_back(name);
    for (const MenuPage& p : pages)
      if (p.name == name && !p.parent.empty())
        return;
    topLevel.push_back(name);
  };
  for (const MenuFeature& f : features)
    consider(f.page);
  for (const MenuCommand& c : commands)
    consider(c.page);

  for (const auto& group : groups) {
    const size_t begin = rows.size();
    for (const MenuRow& entry : group) {
      const size_t index = root_copy.size();
      root_copy.push_back(entry);
      if (entry.kind == kEntryLinks) {
        for (size_t i = 0; i < commands.size(); ++i)
          if (commands[i].page.empty())
            rows.push_back({kRowCommand, i, {}, false});
        for (const std::string& name : topLevel)
          rows.push_back({kRowPageLink, 0, name, false});
        continue;
      }
      uint32_t type = 0;
      if (!RootRowType(entry.kind, type))
        continue;
      if (type == kRowSpeed && speeds.empty())
        continue;
      if (type == kRowSound && !(muted && set_muted))
        continue;
      if (type == kRowPageLink && (entry.text.empty() || !Exists(entry.text)))
        continue;
      rows.push_back({type, index, type == kRowPageLink ? entry.text : std::string(), false});
    }
    // The first row of a group carries the line above it. Groups giving 2, 0 and 1 rows start at
    // 0, 2 and 2, and only row 2 is marked, so an empty group leaves no double line.
    if (begin > 0 && rows.size() > begin)
      rows[begin].separator = true;
  }
}

void Menu::Leave() {
  // Goes to the parent named in the configuration; the cursor is restored from the stack, and Fill
  // clamps it to the rows there.
  page = Parent(page);
  if (cursor_stack.empty()) {
    cursor = 0;
  } else {
    cursor = cursor_stack.back();
    cursor_stack.pop_back();
    if (page.empty())
      cursor_stack.clear();
  }
  Fill();
}

void Menu::SwitchSound() {
  if (muted && set_muted)
    set_muted(!muted());
}

// Moves a feature with choices by one choice (an on/off feature toggles);
// without wrap a move clamps to the choices.
void Menu::StepFeature(size_t index, int step, bool wrap) {
  if (index >= features.size() || !set_feature)
    return;
  const int value = FeatureValue(index);
  const int count = static_cast<int>(features[index].choices.size());
  if (count == 0) {
    set_feature(index, value == 0 ? 1 : 0);
    return;
  }
  // A stored value out of range counts as the choice it is shown as.
  const int next = std::clamp(value, 0, count - 1) + step;
  // With three choices at value 2, a step of 1 gives 3: wrapping stores 0, clamping stores 2
  // again. The wrap tests the upper end only, as its one caller steps forward.
  if (wrap)
    set_feature(index, next >= count ? 0 : next);
  else
    set_feature(index, std::clamp(next, 0, count - 1));
}

// Slot, speed, sound and features change here and return kActNone; saving, loading, quitting,
// custom entries and commands are left to the caller, and the menu stays open for them unless the
// caller closes it.
MenuAction Menu::Confirm(const Row& row) {
  const int32_t speedCount = static_cast<int32_t>(speeds.size());
  switch (row.type) {
  case kRowSlot: slot = slot >= 9 ? 1 : slot + 1; break;
  case kRowSound: SwitchSound(); break;
  case kRowSpeed:
    if (speedCount > 0)
      speed = speed + 1 >= speedCount ? 0 : speed + 1;
    break;
  case kRowFeature: StepFeature(row.index, 1, true); break;
  case kRowSaveState: return {kActSaveState, 0};
  case kRowLoadState: return {kActLoadState, 0};
  case kRowCustom:
    return {kActCustom, row.index < root_copy.size() ? root_copy[row.index].param : 0};
  case kRowQuit: return {kActQuit, 0};
  case kRowResume: open = false; break;
  case kRowCommand: return {kActCommand, static_cast<int32_t>(row.index)};
  case kRowPageLink:
    cursor_stack.push_back(cursor);
    page = row.name;
    cursor = 0;
    Fill();
    break;
  case kRowBack: Leave(); break;
  default: break;
  }
  return {kActNone, 0};
}

MenuAction Menu::Buttons(uint32_t bits) {
  if (!open || bits == 0 || rows.empty())
    return {kActNone, 0};
  message.clear();
  // Back wins over all other bits; on the root it closes the menu.
  if (bits & kMenuBack) {
    if (page.empty())
      open = false;
    else
      Leave();
    return {kActNone, 0};
  }

  const int32_t count = static_cast<int32_t>(rows.size());
  cursor = std::clamp(cursor, 0, count - 1);
  // The move comes before the action, so Down with Confirm acts on the row moved to. Up with Down
  // ends on the same row.
  if (bits & kMenuUp)
    cursor = cursor == 0 ? count - 1 : cursor - 1;
  if (bits & kMenuDown)
    cursor = cursor == count - 1 ? 0 : cursor + 1;
  // Copied: confirming a page link or back rebuilds the rows.
  const Row row = rows[cursor];
  const bool confirm = bits & kMenuConfirm;
  const int32_t speedCount = static_cast<int32_t>(speeds.size());
  const bool hasChoices = row.type == kRowFeature && row.index < features.size() &&
                          !features[row.index].choices.empty();

  // Left wins over Right. Slot and sound rows ignore a confirm pressed with it; the other rows
  // take the confirm instead.
  if (bits & kMenuLeft) {
    switch (row.type) {
    case kRowSlot: slot = slot <= 1 ? 9 : slot - 1; break;
    case kRowSound: SwitchSound(); break;
    case kRowSpeed:
      if (confirm)
        return Confirm(row);
      // Stops at the first speed, while a confirm wraps round.
      speed = std::max(speed - 1, 0);
      break;
    case kRowFeature:
      if (confirm)
        return Confirm(row);
      if (hasChoices)
        StepFeature(row.index, -1, false);
      else if (!page.empty())
        Leave();
      break;
    default:
      if (confirm)
        return Confirm(row);
      if (!page.empty())
        Leave();
      break;
    }
    return {kActNone, 0};
  }

  if (!confirm) {
    if (bits & kMenuRight) {
      switch (row.type) {
      case kRowSlot: slot = slot >= 9 ? 1 : slot + 1; break;
      case kRowSound: SwitchSound(); break;
      // The inner max keeps the limit at 0 when there are no speeds.
      case kRowSpeed: speed = std::min(speed + 1, std::max(speedCount - 1, 0)); break;
      case kRowFeature:
        if (hasChoices)
          StepFeature(row.index, 1, false);
        break;
      default: break;
      }
    }
    return {kActNone, 0};
  }
  return Confirm(row);
}

} // namespace recomp
