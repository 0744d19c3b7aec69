/*
 * Draws the launcher's widgets in Dear ImGui's current window and reports presses. A widget
 * derives its id from its label, takes the rectangle at the cursor with Place, hands it to
 * Behavior and, unless the item was clipped, feeds the resulting flags into animate and paints
 * fill, text and Ring in that order. Eased values live behind animate under keys offset from the
 * widget's id, so those offsets must not collide within a widget. Selection and on/off state
 * belong to the caller, who passes them in each frame. The marks at the end only paint.
 */
#include <algorithm>

#include "launcher/ui.h"

namespace ui {

namespace {

constexpr float kTextSize = 14;
constexpr float kChipTextSize = 13;
constexpr ImU32 kKnobShadow = 0x1E000000;
constexpr ImU32 kWhite = 0xFFFFFFFF;
constexpr int kCircleSegments = 32;

// The defaults are also the answer for a clipped item: not added, and no interaction to report.
struct Item {
  bool added = false;
  bool pressed = false;
  bool hovered = false;
  bool held = false;
};

// Takes pixels that are already scaled. It only reads the cursor; ItemSize in Behavior moves it
// on, so Place has to come first.
ImRect Place(float width, float height) {
  const ImVec2 at = ImGui::GetCurrentWindow()->DC.CursorPos;
  return ImRect(at, at + ImVec2(width, height));
}

// What every interactive widget shares: reserve the rectangle, add the item
// (clipped items do nothing), take a pending focus request and ask Dear
// ImGui's button behaviour.
Item Behavior(ImGuiID id, const ImRect& bb, bool nav, bool enabled) {
  Item item;
  // Runs before the clipping test, so that a clipped item still takes its space and the layout and
  // scroll height stay the same.
  ImGui::ItemSize(bb);
  const ImGuiItemFlags flags = (nav ? 0 : ImGuiItemFlags_NoNav) | (enabled ? 0 : ImGuiItemFlags_Disabled);
  if (!ImGui::ItemAdd(bb, id, nullptr, flags))
    return item;
  item.added = true;
  // nav is tested first because take_focus_next uses up the request: an item outside navigation
  // must leave it pending for a later one.
  if (nav && take_focus_next())
    focus_item();
  item.pressed = ImGui::ButtonBehavior(bb, id, &item.hovered, &item.held);
  // Clearing all three flags lets the widgets draw a disabled item at rest without testing enabled
  // again for hover and press.
  if (!enabled)
    item.pressed = item.hovered = item.held = false;
  // Dear ImGui also reports the navigation-focused item as hovered while keyboard or gamepad has
  // the highlight; the hand is for the mouse alone.
  if (item.hovered && !GImGui->NavHighlightItemUnderNav)
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return item;
}

// The focus ring, for the focused item while the cursor shows; inside the
// item for rows that fill their width, around it otherwise.
void Ring(ImGuiID id, const ImRect& bb, bool inside, float rounding, bool nav) {
  const ImGuiContext& g = *GImGui;
  if (!nav || g.NavId != id || !g.NavCursorVisible)
    return;
  const float t = std::max(px(2.5f), 2.0f);
  // Half the stroke falls on either side of the path, so d places its centre line. At scale 1, t
  // is 3: inside gives -1.5, which keeps the stroke within the item, and outside gives 4.5, which
  // leaves a gap of 3.
  const float d = inside ? -t / 2 : px(3) + t / 2;
  ImRect ring = bb;
  ring.Expand(d);
  ImRect clip = ring;
  // Makes room for the outer half of the stroke. The clip is intersected with the current one, so
  // the ring still can't leave the window's visible area.
  clip.Expand(t);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(clip.Min, clip.Max, true);
  // Growing the radius by the same d keeps the ring's corners concentric with the item's; the
  // floor covers an inset larger than the rounding.
  dl->AddRect(ring.Min, ring.Max, palette().accent, std::max(d + rounding, 0.0f), 0, t);
  dl->PopClipRect();
}

// Measures at size * scale(), unrounded, the same size the drawing calls use; were the two to
// differ, centred text would drift.
ImVec2 TextSize(Font which, float size, const char* begin, const char* end) {
  return font(which)->CalcTextSizeA(size * scale(), FLT_MAX, 0.0f, begin, end);
}

// Text at x inside bb, centred vertically; clipped at clip_right when given.
void RowText(const ImRect& bb, float x, Font which, float size, ImU32 colour, const char* begin, const char* end,
             float clip_right = 0) {
  const ImVec2 extent = TextSize(which, size, begin, end);
  const ImVec2 at(x, bb.Min.y + (bb.GetHeight() - extent.y) / 2);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // clip_right is an absolute x in pixels, not a width. Text beyond it is cut off, neither wrapped
  // nor shortened.
  if (clip_right > 0) {
    const ImVec4 clip(bb.Min.x, bb.Min.y, clip_right, bb.Max.y);
    dl->AddText(font(which), size * scale(), at, colour, begin, end, 0.0f, &clip);
  } else {
    dl->AddText(font(which), size * scale(), at, colour, begin, end);
  }
}

// width is in pixels here, unlike in the public list_item: dropdown passes a width it has already
// scaled, which must not be scaled twice.
bool ListItem(const char* label, bool selected, float width) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems)
    return false;
  const ImGuiID id = window->GetID(label);
  const ImRect bb = Place(width, px(34));
  const Item item = Behavior(id, bb, true, true);
  if (!item.added)
    return false;
  const Palette& p = palette();
  const float hover = animate(id + 1, item.hovered ? 1 : 0, 22);
  const float chosen = animate(id + 2, selected ? 1 : 0, 18);
  const float rounding = px(8);
  // Selection overrides hover: with chosen at 1 the row has the control_hover colour whether or
  // not the mouse is on it, and with both at 0 the fill is transparent.
  window->DrawList->AddRectFilled(bb.Min, bb.Max, mix(fade(p.control, 0.7f * hover), p.control_hover, chosen), rounding);
  RowText(bb, bb.Min.x + px(12), selected ? semibold : regular, kTextSize, p.text, label,
          ImGui::FindRenderedTextEnd(label));
  Ring(id, bb, true, rounding, true);
  return item.pressed;
}

} // namespace

bool button(const char* label, Kind kind, float width, bool enabled, float height) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems)
    return false;
  const ImGuiID id = window->GetID(label);
  // A "##" suffix counts towards the id but isn't measured or drawn, so two buttons can show the
  // same label.
  const char* end = ImGui::FindRenderedTextEnd(label);
  const ImVec2 extent = TextSize(semibold, kTextSize, label, end);
  // width is a minimum: at scale 1, a label 100 wide asked for at 120 gives 140, with 20 free on
  // each side.
  const float w = std::max(extent.x + px(40), px(width));
  const float h = px(height);
  const ImRect bb = Place(w, h);
  const Item item = Behavior(id, bb, true, enabled);
  if (!item.added)
    return false;
  const Palette& p = palette();
  const float hover = animate(id + 1, item.hovered ? 1 : 0, 22);
  const float press = animate(id + 2, item.held ? 1 : 0, 30);
  ImU32 fill = 0;
  ImU32 ink = p.text;
  switch (kind) {
  case primary:
    fill = mix(p.primary, p.primary_hover, hover);
    ink = p.primary_text;
    break;
  case secondary:
    // On a popup's surface (lighter than a card in the dark palette, white in
    // the light one) the control fill all but vanishes; the toggle track's
    // colours stand out on both.
    if (window->RootWindow->Flags & ImGuiWindowFlags_Popup)
      fill = mix(p.track, p.text_faint, 0.35f * hover);
    else
      fill = mix(p.control, p.control_hover, hover);
    break;
  case quiet:
    fill = fade(p.control, hover);
    break;
  }
  if (!enabled) {
    fill = fade(fill, 0.4f);
    ink = fade(ink, 0.4f);
  }
  // A full press shrinks the fill by 1.5 % of the size on every side.
  ImRect body = bb;
  // Only the fill shrinks; hit area, label and ring keep to bb. A 200 × 40 button loses 3 px at
  // each end and 0.6 px at top and bottom.
  body.Expand(ImVec2(-w * 0.015f * press, -h * 0.015f * press));
  if (fill != 0)
    window->DrawList->AddRectFilled(body.Min, body.Max, fill, body.GetHeight() / 2);
  const ImVec2 at = bb.Min + (bb.GetSize() - extent) * 0.5f;
  window->DrawList->AddText(font(semibold), kTextSize * scale(), at, ink, label, end);
  Ring(id, bb, false, h / 2, true);
  return item.pressed;
}

bool toggle(const char* id_label, bool on) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems)
    return false;
  const ImGuiID id = window->GetID(id_label);
  const float w = px(42), h = px(24);
  const ImRect bb = Place(w, h);
  const Item item = Behavior(id, bb, true, true);
  if (!item.added)
    return false;
  const Palette& p = palette();
  const float lit = animate(id + 1, on ? 1 : 0, 18);
  const float hover = animate(id + 2, item.hovered ? 1 : 0, 22);
  const float travel = ease_out(lit);
  ImDrawList* dl = window->DrawList;
  dl->AddRectFilled(bb.Min, bb.Max, mix(mix(p.track, p.text_faint, 0.35f * hover), p.primary, travel), h / 2);
  const float radius = h / 2 - px(2);
  // At scale 1 the centre moves from 12 to 30 px from the left edge: half the height, plus the 18
  // by which the track is longer than it is high.
  const ImVec2 knob(bb.Min.x + h / 2 + (w - h) * travel, bb.Min.y + h / 2);
  // Compares addresses, not colours, so it relies on palette() returning a reference to kDark
  // itself and not to a copy.
  const ImU32 knob_off = &p == &kDark ? kDark.text : kWhite;
  dl->AddCircleFilled(knob + ImVec2(0, px(1)), radius, kKnobShadow, kCircleSegments);
  dl->AddCircleFilled(knob, radius, mix(knob_off, p.bg, lit), kCircleSegments);
  Ring(id, bb, false, h / 2, true);
  return item.pressed;
}

bool nav_item(const char* label, bool selected, float width, bool nav) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems)
    return false;
  const ImGuiID id = window->GetID(label);
  const ImRect bb = Place(px(width), px(36));
  const Item item = Behavior(id, bb, nav, true);
  if (!item.added)
    return false;
  const Palette& p = palette();
  // A selected row gets no hover fill; its text colour and weight alone mark it.
  const float hover = animate(id + 1, item.hovered && !selected ? 1 : 0, 22);
  const float chosen = animate(id + 2, selected ? 1 : 0, 18);
  const float rounding = px(10);
  window->DrawList->AddRectFilled(bb.Min, bb.Max, fade(p.control, 0.6f * hover), rounding);
  // The colour blends gradually but a typeface can't, so the weight switches halfway through the
  // motion.
  RowText(bb, bb.Min.x + px(14), chosen > 0.5f ? semibold : regular, kTextSize, mix(p.text_secondary, p.text, chosen),
          label, ImGui::FindRenderedTextEnd(label));
  Ring(id, bb, true, rounding, nav);
  return item.pressed;
}

bool list_item(const char* label, bool selected, float width) { return ListItem(label, selected, px(width)); }

bool key_chip(const char* id_label, const char* text, bool capturing, float width, ImRect& rect) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems)
    return false;
  const ImGuiID id = window->GetID(id_label);
  const ImRect bb = Place(px(width), px(34));
  // Set before the clipping test, so a chip scrolled out of view still reports its place; when the
  // window skips its items, rect keeps the caller's value.
  rect = bb;
  const Item item = Behavior(id, bb, true, !capturing);
  if (!item.added)
    return false;
  const Palette& p = palette();
  const float hover = animate(id + 1, item.hovered ? 1 : 0, 22);
  const float capture = animate(id + 2, capturing ? 1 : 0, 20);
  const float rounding = px(10);
  ImDrawList* dl = window->DrawList;
  dl->AddRectFilled(bb.Min, bb.Max, mix(mix(p.control, p.control_hover, hover), p.accent_soft, capture), rounding);
  if (capture > 0.01f)
    dl->AddRect(bb.Min, bb.Max, fade(p.accent, capture), rounding, 0, px(1.5f));
  RowText(bb, bb.Min.x + px(12), regular, kChipTextSize, capturing ? p.accent : p.text, text, nullptr,
          bb.Max.x - px(8));
  Ring(id, bb, false, rounding, true);
  return item.pressed;
}

bool dropdown(const char* label, const std::vector<std::string>& items, int& index, float width) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems)
    return false;
  const ImGuiID id = window->GetID(label);
  // Offsets 7 and 8 stay clear of id + 1, the field's hover value.
  const ImGuiID popup = id + 7;
  const ImGuiID opening = id + 8;
  const float w = px(width);
  const ImRect bb = Place(w, px(36));
  const Item item = Behavior(id, bb, true, true);
  if (!item.added)
    return false;
  if (item.pressed) {
    ImGui::OpenPopupEx(popup);
    // The key still holds 1 from the last opening; without this reset only the first opening could
    // fade in.
    set_value(opening, 0);
  }
  const Palette& p = palette();
  const bool open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
  const float hover = animate(id + 1, item.hovered || open ? 1 : 0, 22);
  const float rounding = px(10);
  window->DrawList->AddRectFilled(bb.Min, bb.Max, mix(p.control, p.control_hover, hover), rounding);
  // Taken before the popup runs, since a choice there changes index. An empty list is never valid.
  const bool valid = index >= 0 && static_cast<size_t>(index) < items.size();
  if (valid)
    RowText(bb, bb.Min.x + px(14), regular, kTextSize, p.text, items[index].c_str(), nullptr, bb.Max.x - px(30));
  chevron(ImVec2(bb.Max.x - px(18), bb.Min.y + bb.GetHeight() / 2), px(8), p.text_secondary, true);
  Ring(id, bb, false, rounding, true);

  bool chosen = false;
  ImGui::SetNextWindowPos(ImVec2(bb.Min.x, bb.Max.y + px(6)));
  // Equal minimum and maximum widths pin the popup to the field's width; a list taller than 320
  // logical pixels scrolls.
  ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, px(320)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(6), px(6)));
  const bool shown = ImGui::BeginPopupEx(popup, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                    ImGuiWindowFlags_AlwaysAutoResize |
                                                    ImGuiWindowFlags_NoSavedSettings);
  // Pops whether or not the popup is shown, to balance the push; the popup's window has read its
  // padding by then.
  ImGui::PopStyleVar();
  if (shown) {
    for (size_t i = 0; i < items.size(); ++i) {
      // Scopes ids by position, so that entries with equal text remain separate items.
      ImGui::PushID(static_cast<int>(i));
      const bool current = valid && static_cast<size_t>(index) == i;
      if (ListItem(items[i].c_str(), current, w - px(12))) {
        // Choosing the entry that is already current counts as a choice too and returns true.
        index = static_cast<int>(i);
        chosen = true;
        ImGui::CloseCurrentPopup();
      }
      // Applies to the item submitted last, so it must directly follow the row; the popup then
      // opens with focus on the current entry.
      if (current)
        ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    // Fade in: the popup's own background covers it, less each frame.
    const float eased = ease_out(animate(opening, 1, 20));
    // Drawn after the rows so that it lies over them; at eased 0.25 the cover is still at 75 % of
    // its opacity.
    if (eased < 1) {
      ImGuiWindow* pw = ImGui::GetCurrentWindow();
      pw->DrawList->AddRectFilled(pw->Pos, pw->Pos + pw->Size, fade(ImGui::GetColorU32(ImGuiCol_PopupBg), 1 - eased),
                                  ImGui::GetStyle().PopupRounding);
    }
    ImGui::EndPopup();
  }
  return chosen;
}

void chevron(ImVec2 c, float size, ImU32 colour, bool down) {
  const float r = size / 2;
  // y grows downwards, so a positive tip points down. Size 8 gives r = 4 and tip = 2: a mark 8
  // wide and 4 high, centred on c.
  const float tip = down ? r / 2 : -r / 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float t = px(1.6f);
  dl->AddLine(ImVec2(c.x - r, c.y - tip), ImVec2(c.x, c.y + tip), colour, t);
  dl->AddLine(ImVec2(c.x, c.y + tip), ImVec2(c.x + r, c.y - tip), colour, t);
}

void check_mark(ImVec2 c, float size, ImU32 colour) {
  const float g = size / 2;
  // For size 10 the points are (-5, 0), (-1.5, 3.25) and (5, -3) from the centre; a single
  // polyline joins the two strokes cleanly at the corner.
  const ImVec2 points[] = {ImVec2(c.x - g, c.y), ImVec2(c.x - 0.3f * g, c.y + 0.65f * g), ImVec2(c.x + g, c.y - 0.6f * g)};
  ImGui::GetWindowDrawList()->AddPolyline(points, 3, colour, ImDrawFlags_None, px(1.8f));
}

void cross_mark(ImVec2 c, float size, ImU32 colour) {
  // The arms reach 45 % of size each way, so size 10 spans 9 and leaves some room for the stroke's
  // thickness.
  const float h = 0.45f * size;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float t = px(1.8f);
  dl->AddLine(ImVec2(c.x - h, c.y - h), ImVec2(c.x + h, c.y + h), colour, t);
  dl->AddLine(ImVec2(c.x - h, c.y + h), ImVec2(c.x + h, c.y - h), colour, t);
}

} // namespace ui
