#pragma once
// The launcher's widget kit: two palettes, one display scale, the two
// typefaces, animated values per item, keyboard and gamepad focus helpers
// and the custom widgets, all drawn on Dear ImGui draw lists. Dear ImGui
// supplies ids, hit testing, navigation and popups; the look and the motion
// are the kit's. UI thread only.

#include <string>
#include <vector>

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include "imgui_internal.h"

namespace ui {

enum Font { regular = 0, semibold = 1 };
enum Kind { primary = 0, secondary = 1, quiet = 2 }; // any other value draws no fill

// Colours by role, packed as Dear ImGui packs them (alpha in the top byte,
// red in the low byte). The pages name them by slot, in member order.
struct Palette {
  ImU32 bg, sidebar, card, text, text_secondary, text_faint, separator, control, control_hover, track, primary,
      primary_hover, primary_text, accent, accent_soft, error, success, scrim;

  static constexpr int kSlots = 18;
  ImU32 operator[](int slot) const; // 0 for a slot outside 0..17
};

inline constexpr Palette kDark = {
    0xFF141212, 0xFF1D1A1A, 0xFF1F1C1C, 0xFFF7F5F5, 0xFFA6A1A1, 0xFF666363, 0xFF302C2C, 0xFF2A2626, 0xFF353030,
    0xFF403A3A, 0xFFF7F5F5, 0xFFFFFFFF, 0xFF141212, 0xFF9A4FFF, 0x289A4FFF, 0xFF3A45FF, 0xFF58D130, 0x80000000,
};
inline constexpr Palette kLight = {
    0xFFFFFFFF, 0xFFF7F5F5, 0xFFF7F5F5, 0xFF1F1D1D, 0xFF736E6E, 0xFFB2AEAE, 0xFFEAE5E5, 0xFFF0EDED, 0xFFE8E3E3,
    0xFFDCD6D6, 0xFF1F1D1D, 0xFF3C3A3A, 0xFFFFFFFF, 0xFF7D28E0, 0x247D28E0, 0xFF1500D7, 0xFF3D8A24, 0x48000000,
};

// ui.cpp: scale, palette and style
void set_dark(bool dark);
const Palette& palette();
float scale();
// round(x × scale), halves away from zero.
float px(float x);
// Sets the scale and replaces Dear ImGui's style with the kit's, sizes
// scaled and colours from the current palette.
void apply_style(float scale);
// Both typefaces at 14 px into a cleared atlas, each with the fallback font
// merged in for the characters it lacks; the data stays the program's.
void load_fonts();
ImFont* font(Font which);
// size in logical pixels; wrap > 0 wraps at GetCursorPosX() + wrap.
void text(const char* str, Font font, float size, ImU32 colour, float wrap = 0);
// The text as it is when it fits max_width, else "…" and the shortest tail
// that fits (whole UTF-8 characters only), else "…" alone. Keeps the end of
// a file path.
std::string fit_start(const std::string& text, Font font, float size, float max_width);
void gap(float h);

// ui.cpp: frame and animation
void begin_frame(float dt);
void request_frames(int n);
bool animating();
// Eases the key's value towards target at rate per second; the first call
// for a key jumps there.
float animate(ImGuiID key, float target, float rate);
// Puts the key's value at value without motion.
void set_value(ImGuiID key, float value);
ImU32 mix(ImU32 a, ImU32 b, float t);
ImU32 fade(ImU32 colour, float f);
float ease_out(float t);

// ui.cpp: focus
void focus_item();
void focus_next_item();
// Whether a focus_next_item() is pending; the navigable item that asks
// takes it.
bool take_focus_next();
void show_focus();
bool focus_shown();
bool gamepad_in_use();

// ui_widgets.cpp: widgets; sizes in logical pixels, each returns whether it
// was pressed (clicked or activated)
bool button(const char* label, Kind kind, float width, bool enabled, float height);
bool toggle(const char* id_label, bool on); // the caller flips the value
bool nav_item(const char* label, bool selected, float width, bool nav);
bool list_item(const char* label, bool selected, float width);
// Hands back the chip's rectangle; disabled while capturing.
bool key_chip(const char* id, const char* text, bool capturing, float width, ImRect& rect);
// True when an entry was chosen; an index outside the items shows an empty
// field and selects no entry.
bool dropdown(const char* label, const std::vector<std::string>& items, int& index, float width);

// ui_widgets.cpp: marks, on the window's draw list; size in pixels
void chevron(ImVec2 centre, float size, ImU32 colour, bool down);
void check_mark(ImVec2 centre, float size, ImU32 colour);
void cross_mark(ImVec2 centre, float size, ImU32 colour);

} // namespace ui
