// Choosing the game file: the system's file dialog for mouse and keyboard,
// or a small browser drawn by the launcher for a gamepad, which a system
// dialog can't be driven from, and wherever the system has no dialog. Both
// end in App::use_game_file.

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_filesystem.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "launcher/app.h"
#include "launcher/ui.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits a dialog filter at ';' in lower case: "cue;chd" gives "cue" and "chd". A null list
// becomes "*", and an empty one gives a single empty pattern, which matches no file in
// list_folder.
std::vector<std::string> Patterns(const char* list) {
  const std::string text = Lower(list != nullptr ? list : "*");
  std::vector<std::string> patterns;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    // For the last piece end is npos; the count is then still far past the end, and substr stops
    // at the end of the text.
    patterns.push_back(text.substr(start, end - start));
    if (end == std::string::npos)
      return patterns;
    start = end + 1;
  }
}

// Runs on whatever thread SDL answers from: only the pending name, the
// failure flag and the event queue are touched. No list at all means there
// was no dialog (a desktop without a portal or zenity); an empty list is a
// cancel.
void SDLCALL DialogDone(void* user_data, const char* const* files, int /*filter*/) {
  App* app = static_cast<App*>(user_data);
  if (files == nullptr) {
    std::lock_guard<std::mutex> lock(app->pending_mutex);
    app->dialog_failed = true;
  } else if (files[0] != nullptr) {
    std::lock_guard<std::mutex> lock(app->pending_mutex);
    app->pending_file = files[0];
  }
  // Sent on every outcome, a cancel too, and after the lock is released, so a woken thread can
  // take the mutex at once.
  SDL_Event wake{};
  wake.type = SDL_EVENT_USER;
  SDL_PushEvent(&wake);
}

} // namespace

// The call returns before the player has answered. The App, passed as user data, and the filter
// must therefore stay alive until DialogDone has run; neither may be a local.
void App::choose_game_file() {
  const std::string start = game_file.empty() ? std::string() : fs::path(game_file).parent_path().string();
  SDL_ShowOpenFileDialog(DialogDone, this, window, &about->file_filter, 1, start.empty() ? nullptr : start.c_str(),
                         false);
}

void App::open_browser() {
  std::error_code ec;
  fs::path start;
  if (!game_file.empty())
    start = fs::path(game_file).parent_path();
  // The stored file's folder may be gone, or empty for a bare file name; the home folder stands
  // in, then the current one. The error code keeps the test from throwing.
  if (start.empty() || !fs::is_directory(start, ec)) {
    const char* home = SDL_GetUserFolder(SDL_FOLDER_HOME);
    start = home != nullptr ? fs::path(home) : fs::current_path(ec);
  }
  list_folder(start);
  // Only a request: browser() opens the popup in its next call and clears the flag.
  browser_open = true;
}

void App::list_folder(const fs::path& folder) {
  const std::vector<std::string> patterns = Patterns(about->file_filter.pattern);
  browse_dir = folder.lexically_normal();
  // A root such as "/" has no file name either, but must stay as it is.
  if (!browse_dir.has_filename() && browse_dir != browse_dir.root_path())
    browse_dir = browse_dir.parent_path(); // "a/b/" names the folder a/b
  browse_entries.clear();

  std::error_code ec;
  // A folder that can't be read leaves the list empty, and an error midway keeps the entries found
  // so far; neither throws.
  for (fs::directory_iterator it(browse_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.')
      continue;
    // Kept apart from ec, so that one entry that can't be examined, such as a broken link, doesn't
    // end the whole listing.
    std::error_code kind_error;
    const bool is_dir = it->is_directory(kind_error); // links are followed
    std::string ext = Lower(it->path().extension().string());
    if (!ext.empty())
      ext.erase(0, 1);
    // Folders pass whatever their name, so the player can walk through them. Files compare without
    // dot or case: "Game.CUE" matches "cue". Only "*" lets a file without an extension through.
    const bool wanted = is_dir || std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
                          return pattern == "*" || (!ext.empty() && pattern == ext);
                        });
    if (wanted)
      browse_entries.push_back({name, is_dir});
  }
  // Folders come first, then names without regard to case.
  std::sort(browse_entries.begin(), browse_entries.end(), [](const BrowseEntry& a, const BrowseEntry& b) {
    if (a.is_dir != b.is_dir)
      return a.is_dir;
    return Lower(a.name) < Lower(b.name);
  });
  browser_top = true;
}

void App::browser() {
  // ImGui ties a popup to the ID stack it is opened under, so OpenPopup is called here, at the
  // same level as BeginPopupModal, and not in open_browser.
  if (browser_open) {
    ImGui::OpenPopup("##browse");
    browser_open = false;
  }
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float width = std::min(viewport->Size.x - ui::px(48), ui::px(640));
  const float height = std::min(viewport->Size.y - ui::px(48), ui::px(520));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ui::px(18), ui::px(18)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ui::px(14)); // a modal popup is rounded as a window
  const bool open = ImGui::BeginPopupModal("##browse", nullptr,
                                           ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  // Popped before the early return, so the two pushes are undone in frames without a popup as
  // well.
  ImGui::PopStyleVar(2);
  if (!open)
    return;

  const ui::Palette& p = ui::palette();
  const float inner = width - ui::px(36);
  ui::text("Choose the file", ui::semibold, 17, p.text);
  ui::gap(4);
  ui::text(ui::fit_start(browse_dir.string(), ui::regular, 12.5f, inner).c_str(), ui::regular, 12.5f,
           p.text_secondary);
  ui::gap(12);

  // The parent of a root is the root itself; no ".." row is offered there.
  const bool up_row = browse_dir.has_parent_path() && browse_dir.parent_path() != browse_dir;
  // The 48 held back are the gap of 12 below the list and the 36 given to the Cancel button.
  const float list_height = ImGui::GetContentRegionAvail().y - ui::px(48);
  ImGui::BeginChild("##list", ImVec2(inner, list_height), ImGuiChildFlags_NavFlattened);
  // Set by list_folder: the first frame of a new folder starts at the top with the focus on its
  // first row, so a gamepad has a place to move from.
  if (browser_top) {
    browser_top = false;
    ImGui::SetScrollY(0);
    ui::focus_next_item();
  }
  const float row_width = inner - ui::px(14);
  const float row_logical = row_width / ui::scale(); // the kit scales widths itself
  // Only noted while the rows are drawn and acted on after them, because list_folder clears
  // browse_entries, which the loop is still walking.
  int chosen = -2; // -1: the up row, else an entry's index
  if (up_row && ui::list_item("..", false, row_logical))
    chosen = -1;
  for (size_t i = 0; i < browse_entries.size(); ++i) {
    const BrowseEntry& entry = browse_entries[i];
    const std::string label =
        ui::fit_start(entry.name + (entry.is_dir ? "/" : ""), ui::regular, 14, row_width - ui::px(24));
    // Labels cut to the width by fit_start can come out alike; the index keeps their IDs distinct.
    ImGui::PushID(static_cast<int>(i));
    if (ui::list_item(label.c_str(), false, row_logical))
      chosen = static_cast<int>(i);
    ImGui::PopID();
  }
  if (browse_entries.empty()) {
    ui::gap(8);
    ui::text("Nothing here to choose.", ui::regular, 14, p.text_secondary);
  }
  ImGui::EndChild();
  ui::gap(12);

  const bool cancel = ui::button("Cancel", ui::secondary, 110, true, 36);
  const bool close_request = cancel || ImGui::IsKeyPressed(ImGuiKey_Escape, false) ||
                             ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false);
  bool close = close_request;
  if (chosen == -1) {
    list_folder(browse_dir.parent_path());
  } else if (chosen >= 0) {
    // A copy, since list_folder empties the vector that a reference would point into.
    const BrowseEntry entry = browse_entries[static_cast<size_t>(chosen)];
    if (entry.is_dir) {
      list_folder(browse_dir / entry.name);
    } else {
      // A file ends the browsing; a folder or the up row leaves the popup open with the new list.
      use_game_file((browse_dir / entry.name).string());
      close = true;
    }
  }
  if (close)
    ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}
