#pragma once
// The launcher's one application object: the two settings files, the player
// folder, the game file and its verdict, the game program's features and
// process, the bindings being edited and the focus state of keyboard and
// gamepad navigation. Also the folders the launcher and the game program
// agree on.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/description.h"
#include "launcher/disc_check.h"
#include "launcher/game_process.h"
#include "launcher/toggles.h"
#include "settings/bindings.h"
#include "settings/features.h"
#include "settings/ini.h"

// app.cpp
// SKYREND_HOME when set and not empty (as given), else SDL's preference
// folder for "Skyrend", else base_path() / "user". Asked afresh each call.
std::filesystem::path player_folder();
// The launcher's own folder, else the current working directory.
std::filesystem::path base_path();

// controllers_page.cpp
// The label a gamepad input's SDL name is shown with; other names unchanged.
std::string pad_label(const std::string& name);

class App {
public:
  struct BrowseEntry {
    std::string name; // without its folder
    bool is_dir = false;
  };

  // app.cpp
  explicit App(SDL_Window* window);
  ~App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool busy() const;
  int page_count() const;
  // On when stored on and every toggle it requires is on, down the chain.
  bool toggle_on(const launcher::Toggle& toggle) const;
  // Switching on also switches on what it requires; switching off also
  // switches off what requires it. Saved at once.
  void set_toggle(const launcher::Toggle& toggle, bool on);
  void set_interactive();
  // Stores the file as the game file and checks it; a refused file is
  // stored all the same so the Game page can say what is wrong with it. A
  // path with a line break can't be stored: it is refused with its own
  // text and the stored file stays.
  void use_game_file(const std::string& file);
  // The Play button: folders, settings.ini saved, the game started; a
  // failure's text lands in launch_error.
  void play();
  // Runs the game program once, blocking, for its feature list.
  void load_features();

  // frame.cpp
  // The whole window, between ImGui::NewFrame and ImGui::Render.
  void frame();
  // The scrolling page area of that size at the cursor.
  void draw_page(float width, float height);

  // navigation.cpp
  // Per-frame focus rules, before the window is drawn.
  void navigation();
  // The sidebar in the root window's first 220 px; height is the viewport's.
  void sidebar(float height);

  // game_page.cpp, features_page.cpp, controllers_page.cpp: the pages at
  // the given content width
  void game_page(float width);
  void features_page(float width);
  void controllers_page(float width);
  void draw_notes(float width);

  // controllers_page.cpp: bindings and capture
  // Gives the action of that player the key (pad false) or the gamepad
  // input (pad true); whoever had it gets the action's old one (the same
  // player) or loses the key (another player: the keyboard is shared).
  void bind(int player, bool pad, int action, int scancode, recomp::PadInput input);
  // Every binding of both players into settings.ini, saved.
  bool save_bindings();
  // While a capture is on: the event ends it or is ignored; true when taken.
  bool capture(const SDL_Event& event);
  // Every event goes here first: capture, an early gamepad, a dropped file.
  // True when the event is taken.
  bool consume(const SDL_Event& event);

  // file_browser.cpp
  // Opens the system file dialog; returns at once. Where the system has
  // none, the next frame opens the built-in browser instead.
  void choose_game_file();
  // Fills the built-in browser with a start folder and opens it.
  void open_browser();
  void list_folder(const std::filesystem::path& folder);
  // The browser popup while it is open; drawn by the Game page.
  void browser();

  const launcher::Description* about;
  SDL_Window* window;
  int page = 0;
  recomp::Ini launcher_ini;
  recomp::Ini settings;
  std::filesystem::path player_dir;
  std::filesystem::path base_dir;
  std::mutex pending_mutex;
  std::string pending_file; // guarded by pending_mutex
  bool dialog_failed = false; // guarded by pending_mutex: the system dialog couldn't be shown
  std::string game_file;
  launcher::Verdict verdict;
  std::vector<recomp::FeatureInfo> features;
  std::string features_error;
  GameProcess process;
  bool was_running = false;
  std::string launch_error;
  std::string steam_message;
  int test_pad = 0;
  recomp::Bindings bindings;
  int bind_player = 0;
  int capture_action = -1;
  bool capture_pad = false;
  std::vector<SDL_JoystickID> opened_pads;
  bool interactive = false;
  bool reveal_focus = false;
  bool first_focus_open = true;
  uint32_t first_focus_id = 0;
  bool release_wait = false;
  bool focus_sidebar = false;
  bool sidebar_focused = false;
  uint32_t sidebar_nav_id = 0;
  bool page_entered = false;
  bool enter_page = false;
  uint32_t back_nav_id = 0;
  uint32_t edge_nav_id = 0; // the focused id when Up or Down was pressed inside a page, 0 for none
  int edge_step = 0;        // that press: 1 down, -1 up
  int page_scroll = 0;      // the page scrolls half its height this way at its next draw
  bool popup_open = false;
  bool browser_open = false;
  bool browser_top = false;
  std::filesystem::path browse_dir;
  std::vector<BrowseEntry> browse_entries;
};
