#pragma once
// The in-game menu: a small game-independent model of what the menu offers
// (save and load a state, the save slot, speed, sound, pages of optional
// features and commands, resume and quit), its navigation by button bits and
// its drawing over a picture of the paused game. The menu carries out no
// action itself: it hands the caller an action code and a value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace recomp {

// Kinds of root entries (MenuRow::kind).
constexpr uint32_t kEntrySaveState = 0;
constexpr uint32_t kEntryLoadState = 1;
constexpr uint32_t kEntrySlot = 2;
constexpr uint32_t kEntrySpeed = 3;
constexpr uint32_t kEntryLinks = 4; // root commands and the top-level page links
constexpr uint32_t kEntryPage = 5;  // a link to the page named by its text
constexpr uint32_t kEntryCustom = 6;
constexpr uint32_t kEntryQuit = 7;
constexpr uint32_t kEntryResume = 8;
constexpr uint32_t kEntrySound = 9;

// Types of visible rows (Menu::Row::type).
constexpr uint32_t kRowSaveState = 0;
constexpr uint32_t kRowLoadState = 1;
constexpr uint32_t kRowSlot = 2;
constexpr uint32_t kRowSpeed = 3;
constexpr uint32_t kRowCustom = 4;
constexpr uint32_t kRowQuit = 5;
constexpr uint32_t kRowResume = 6;
constexpr uint32_t kRowCommand = 7;
constexpr uint32_t kRowPageLink = 8;
constexpr uint32_t kRowFeature = 9;
constexpr uint32_t kRowBack = 10;
constexpr uint32_t kRowSound = 11;

// Button bits taken by Menu::Buttons.
constexpr uint32_t kMenuUp = 0x01;
constexpr uint32_t kMenuDown = 0x02;
constexpr uint32_t kMenuLeft = 0x04;
constexpr uint32_t kMenuRight = 0x08;
constexpr uint32_t kMenuConfirm = 0x10;
constexpr uint32_t kMenuBack = 0x20;

// Action codes, the first half of what Menu::Buttons returns.
constexpr int32_t kActNone = 0;
constexpr int32_t kActSaveState = 1; // in `slot`
constexpr int32_t kActLoadState = 2; // of `slot`
constexpr int32_t kActQuit = 3;
constexpr int32_t kActCustom = 4;  // value: the entry's param
constexpr int32_t kActCommand = 5; // value: the command's index

// Action code first, then its value.
using MenuAction = std::pair<int32_t, int32_t>;

// Picture words the menu draws: red in the lowest byte, alpha 0xFF.
constexpr uint32_t kMenuWhite = 0xFFFFFFFFu;
constexpr uint32_t kMenuGrey = 0xFF000000u | (176u << 16) | (164u << 8) | 160u;
constexpr uint32_t kMenuActive = 0xFF000000u | (120u << 16) | (220u << 8) | 110u;

// One entry of the root layout.
struct MenuRow {
  uint32_t kind = 0;
  int32_t param = 0;  // returned when a custom entry is chosen
  std::string text;   // the entry's text; a page link's page name
  std::string help;
};

// Feature i here is feature i of the value callbacks.
struct MenuFeature {
  std::string page; // empty: on no page, never shown
  std::string label;
  std::string help;
  std::vector<std::string> choices; // empty for an on/off feature
};

struct MenuCommand {
  std::string page; // empty: on the root
  std::string label;
  std::string help;
};

// Only needed for a page that has a parent, a help text or a count; a page
// named only by features or commands works without one.
struct MenuPage {
  std::string name;
  std::string parent; // empty: a top-level page
  std::string help;
  bool count_on = false; // the page's link shows how many of its features are on
};

struct MenuConfig {
  std::vector<std::vector<MenuRow>> groups; // a separator between groups
  std::vector<MenuFeature> features;
  std::vector<MenuCommand> commands;
  std::vector<MenuPage> pages;
  std::function<int(size_t)> feature_value;
  std::function<void(size_t, int)> set_feature;
  std::vector<std::string> speeds; // index 0 first
  std::string speed_help;
  std::function<bool()> muted;
  std::function<void(bool)> set_muted;
  std::string confirm_keys = "a button"; // names of the inputs in the key help line
  std::string back_keys = "Esc";
};

// Where Draw puts things for a picture of a given size; lengths in pixels.
struct MenuLayout {
  int32_t scale = 1;
  int32_t pad = 8;
  int32_t panel_x = 0;
  int32_t panel_y = 0;
  int32_t panel_width = 0;
  int32_t panel_height = 0;
  int32_t row_height = 0;
  int32_t visible = 0;    // rows shown
  int32_t first = 0;      // index of the first row shown
  int32_t separators = 0; // rows marked separator
  std::vector<std::string> key_help; // the wrapped key help line
};

// The menu: its configuration, then its state. The front end reads `open`,
// `speed` and `slot` and writes `open` and `message` directly.
struct Menu : MenuConfig {
  struct Row {
    uint32_t type = 0;
    size_t index = 0; // root entry, command or feature, by type
    std::string name; // the page of a page link
    bool separator = false;
  };

  std::vector<MenuRow> root_copy; // the root entries that root rows point into
  bool open = false;
  std::vector<Row> rows; // the visible rows of the current page
  std::string page;      // empty: the root
  int32_t cursor = 0;
  std::vector<int32_t> cursor_stack; // cursors of the pages left by entering a link
  int32_t speed = 0;
  int32_t slot = 1; // 1 to 9
  std::string message;

  // menu.cpp
  // Replaces the configuration and keeps the state; rebuilds the rows when open.
  void Configure(MenuConfig config);
  void Open();
  MenuAction Buttons(uint32_t bits);
  void SetSpeed(int index);
  // Whether a page has something to show; the root always has.
  bool Exists(const std::string& name) const;
  // The parent of a page, empty when it is top-level or has no entry.
  std::string Parent(const std::string& name) const;
  const MenuPage* FindPage(const std::string& name) const;
  int FeatureValue(size_t index) const;

  // menu_draw.cpp
  MenuLayout Layout(int32_t width, int32_t height) const;
  // Darkens the picture and paints the menu over it; draws nothing without rows.
  void Draw(uint32_t* pixels, int32_t width, int32_t height) const;

private:
  // menu.cpp
  void Fill();
  void FillPage();
  void FillRoot();
  void Leave();
  MenuAction Confirm(const Row& row);
  void StepFeature(size_t index, int step, bool wrap);
  void SwitchSound();
};

// menu_draw.cpp
// Breaks text into lines of at most maxChars characters at spaces, cutting
// words longer than a line; spaces at the start of a line are skipped.
std::vector<std::string> WrapText(const std::string& text, int32_t maxChars);

} // namespace recomp
