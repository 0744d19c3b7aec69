/*
 * Holds the look and motion shared by the launcher's widgets: scale, palette choice, fonts and
 * animation values live in unlocked file-level variables, so everything here belongs on the UI
 * thread. load_fonts fills the fonts that text and fit_start use, and apply_style must run again
 * after set_dark or a scale change. begin_frame opens each frame by setting the time step; animate
 * then moves values by it and marks the frame as animating, which the frame loop reads to decide
 * whether it may sleep.
 */
#include "launcher/ui.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "launcher/fonts.h"

namespace ui {

namespace {

float g_scale = 1.0f;
bool g_dark = false;
ImFont* g_fonts[2] = {};
// The current value of each animation by widget id; entries stay for the life of the program.
std::unordered_map<ImGuiID, float> g_values;
float g_delta = 0.0f;
int g_frames = 0;
bool g_animating = false;
bool g_focus_next = false;

// A value this close to its target has arrived: it stops and stops asking
// for frames.
constexpr float kSettled = 0.002f;
// Longer frames (a stall, a sleeping loop) move animations no further.
constexpr float kLongestFrame = 0.1f;
// Three bytes in UTF-8, which is why fit_start measures up to kEllipsis + 3.
constexpr char kEllipsis[] = "\xE2\x80\xA6"; // U+2026

// Member order is slot order.
constexpr ImU32 Palette::*kSlotMembers[Palette::kSlots] = {
    &Palette::bg,           &Palette::sidebar,       &Palette::card,         &Palette::text,
    &Palette::text_secondary, &Palette::text_faint,  &Palette::separator,    &Palette::control,
    &Palette::control_hover, &Palette::track,        &Palette::primary,      &Palette::primary_hover,
    &Palette::primary_text, &Palette::accent,        &Palette::accent_soft,  &Palette::error,
    &Palette::success,      &Palette::scrim,
};

ImVec4 Colour(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

// Measures one unwrapped line; size is in physical pixels, with the scale already applied.
float TextWidth(ImFont* f, float size, const char* begin, const char* end) {
  return f->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
}

} // namespace

// A slot out of range gives 0, which is fully transparent.
ImU32 Palette::operator[](int slot) const { return slot >= 0 && slot < kSlots ? this->*kSlotMembers[slot] : 0; }

void set_dark(bool dark) { g_dark = dark; }

// The reference names one of two palettes, so one held across set_dark keeps giving the old
// colours.
const Palette& palette() { return g_dark ? kDark : kLight; }

float scale() { return g_scale; }

// Rounds to whole pixels, so sums can differ: at scale 1.25, px(14) + px(18) is 18 + 23 = 41,
// while px(32) is 40.
float px(float x) { return std::round(x * g_scale); }

void apply_style(float scale) {
  g_scale = scale;
  const Palette& p = palette();
  // Starts from a fresh style because ScaleAllSizes multiplies in place: scaling the current one
  // again on a theme change would enlarge every size a second time.
  ImGuiStyle style;
  ImGui::StyleColorsDark(&style);
  style.WindowPadding = ImVec2(0, 0);
  style.WindowRounding = 0;
  style.WindowBorderSize = 0;
  style.ChildBorderSize = 0;
  style.PopupRounding = 12;
  style.PopupBorderSize = 1;
  style.FramePadding = ImVec2(0, 0);
  style.FrameRounding = 10;
  style.ItemSpacing = ImVec2(0, 0);
  style.ItemInnerSpacing = ImVec2(0, 0);
  style.ScrollbarSize = 10;
  style.ScrollbarRounding = 5;
  style.GrabMinSize = 32;
  // Scales only the sizes set above it. Fonts are not touched by it and get the scale through
  // FontScaleDpi.
  style.ScaleAllSizes(scale);
  style.FontSizeBase = 14;
  style.FontScaleDpi = scale;

  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = Colour(p.text);
  c[ImGuiCol_WindowBg] = Colour(p.bg);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = Colour(g_dark ? 0xFF282424 : 0xFFFFFFFF);
  c[ImGuiCol_Border] = Colour(p.separator);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = Colour(fade(p.text_faint, 0.55f));
  c[ImGuiCol_ScrollbarGrabHovered] = Colour(p.text_faint);
  c[ImGuiCol_ScrollbarGrabActive] = Colour(p.text_secondary);
  c[ImGuiCol_TextSelectedBg] = Colour(p.accent_soft);
  c[ImGuiCol_NavCursor] = Colour(p.accent);
  c[ImGuiCol_ModalWindowDimBg] = Colour(p.scrim);
  ImGui::GetStyle() = style;
}

void load_fonts() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  const char* names[2] = {"font_regular", "font_semibold"};
  const Blob fallback = blob("font_fallback");
  // The atlas only reads the data it does not own.
  auto add = [atlas](const Blob& data, bool merge) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.OversampleH = 2;
    config.OversampleV = 2;
    // Merging adds glyphs to the font added just before, so the fallback has to follow each weight
    // directly and is added once for each.
    config.MergeMode = merge;
    return atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data), static_cast<int>(data.size), 14.0f,
                                       &config);
  };
  for (int i = 0; i < 2; ++i) {
    g_fonts[i] = add(blob(names[i]), false);
    // Characters Inter lacks (a Japanese disc's file name) come from the
    // fallback; the atlas bakes only the glyphs that are drawn.
    if (fallback.data != nullptr)
      add(fallback, true);
  }
}

ImFont* font(Font which) { return g_fonts[which == semibold ? 1 : 0]; }

void text(const char* str, Font which, float size, ImU32 colour, float wrap) {
  // Takes the logical size, as Dear ImGui applies FontScaleDpi itself.
  ImGui::PushFont(font(which), size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // wrap is a width in physical pixels, but Dear ImGui wants a position in the window, hence the
  // cursor offset. 0 or less leaves the text unwrapped.
  if (wrap > 0)
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
  ImGui::TextUnformatted(str);
  if (wrap > 0)
    ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// Shortens from the front so the end of a path stays readable: "/games/disc.iso" may become
// "…/disc.iso". Text that fits comes back unchanged, and when no tail fits the ellipsis stands
// alone, even if it is wider than max_width.
std::string fit_start(const std::string& text, Font which, float size, float max_width) {
  ImFont* f = font(which);
  const float pixels = size * g_scale;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (TextWidth(f, pixels, begin, end) <= max_width)
    return text;
  const float ellipsis = TextWidth(f, pixels, kEllipsis, kEllipsis + 3);
  // Drop one whole character at a time: a UTF-8 continuation byte never
  // starts the tail.
  for (size_t drop = 1; drop <= text.size(); ++drop) {
    if (drop < text.size() && (static_cast<unsigned char>(text[drop]) & 0xC0) == 0x80)
      continue;
    if (ellipsis + TextWidth(f, pixels, begin + drop, end) <= max_width)
      return kEllipsis + text.substr(drop);
  }
  return kEllipsis;
}

void gap(float h) { ImGui::Dummy(ImVec2(0, px(h))); }

void begin_frame(float dt) {
  g_delta = std::min(dt, kLongestFrame);
  // A focus request that no item took in the last frame lapses here.
  g_focus_next = false;
  // With three frames requested, the next three calls set this to true and the fourth to false,
  // unless animate sets it again during the frame.
  g_animating = g_frames > 0;
  if (g_frames > 0)
    --g_frames;
}

// Requests overlap rather than add up: asking for 2 with 3 pending leaves 3.
void request_frames(int n) { g_frames = std::max(g_frames, n); }

bool animating() { return g_animating; }

float animate(ImGuiID key, float target, float rate) {
  // A key seen for the first time starts at its target, so nothing moves on first appearance;
  // set_value beforehand gives it another starting point.
  auto [it, added] = g_values.try_emplace(key, target);
  if (added)
    return target;
  float& v = it->second;
  // Exponential approach, independent of frame rate: at rate 18 a 1/60 s step covers 1 -
  // exp(-0.3), about 26% of what remains, and two half steps cover the same.
  v += (target - v) * (1.0f - std::exp(-rate * g_delta));
  if (std::fabs(target - v) < kSettled) {
    v = target;
    return target;
  }
  g_animating = true;
  return v;
}

void set_value(ImGuiID key, float value) { g_values[key] = value; }

ImU32 mix(ImU32 a, ImU32 b, float t) {
  const ImVec4 x = Colour(a), y = Colour(b);
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(x.x + (y.x - x.x) * t, x.y + (y.y - x.y) * t, x.z + (y.z - x.z) * t, x.w + (y.w - x.w) * t));
}

ImU32 fade(ImU32 colour, float f) {
  ImVec4 c = Colour(colour);
  // Multiplies the alpha already there, so fading a half-transparent colour by 0.5 leaves about a
  // quarter.
  c.w *= f;
  return ImGui::ColorConvertFloat4ToU32(c);
}

float ease_out(float t) {
  if (t < 0)
    return 0;
  if (t > 1)
    return 1;
  const float u = 1 - t;
  // Fast at first, slow at the end: t = 0.5 gives 1 - 0.125 = 0.875.
  return 1 - u * u * u;
}

void focus_item() {
  ImGui::FocusItem();
  ImGui::SetNavCursorVisible(true);
}

void focus_next_item() { g_focus_next = true; }

// Reading clears the request, so only the first item to ask gets the focus.
bool take_focus_next() {
  const bool take = g_focus_next;
  g_focus_next = false;
  return take;
}

void show_focus() { ImGui::SetNavCursorVisible(true); }

bool focus_shown() { return GImGui->NavCursorVisible; }

// False while the focus is hidden, even if the gamepad was the last navigation source.
bool gamepad_in_use() { return focus_shown() && GImGui->NavInputSource == ImGuiInputSource_Gamepad; }

} // namespace ui
