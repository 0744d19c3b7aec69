/*
 * Draws page pieces at Dear ImGui's cursor, leaving it below what was drawn, so pieces stack in
 * call order. A card spans several calls: begin_card splits the window's draw list, content lands
 * on the upper channel, and Card::end reads the height off the cursor and fills the lower one
 * before merging. Page widths arrive in physical pixels and are used as they are, while the
 * constants and control sizes go through ui::px.
 */
#include "launcher/layout.h"

#include <algorithm>
#include <cmath>

namespace layout {

namespace {

constexpr float kInset = 18;      // text and lines keep this far from the card's sides
constexpr float kRowPadding = 14; // above and below a row's text
constexpr float kControlGap = 24; // between the text column and the control

} // namespace

void title(const char* title, const char* intro, float width) {
  const ui::Palette& p = ui::palette();
  ui::text(title, ui::semibold, 28, p.text);
  if (intro != nullptr) {
    ui::gap(8);
    ui::text(intro, ui::regular, 15, p.text_secondary, std::min(ui::px(620), width));
  }
  ui::gap(26);
}

void heading(const char* title) {
  ui::text(title, ui::semibold, 12.5f, ui::palette().text_secondary);
  ui::gap(10);
}

Card begin_card(float width) {
  Card card;
  card.draw_list = ImGui::GetWindowDrawList();
  card.start = ImGui::GetCursorScreenPos();
  card.width = width;
  // A draw list takes one split at a time, so a card must end before the next begins in the same
  // window.
  card.draw_list->ChannelsSplit(2);
  card.draw_list->ChannelsSetCurrent(1);
  return card;
}

void Card::end() {
  draw_list->ChannelsSetCurrent(0);
  const float bottom = ImGui::GetCursorScreenPos().y;
  draw_list->AddRectFilled(start, ImVec2(start.x + width, bottom), ui::palette().card, ui::px(14));
  draw_list->ChannelsMerge();
}

void inset_separator(float width) {
  const float t = std::max(std::floor(ui::scale()), 1.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x + ui::px(kInset), at.y),
                                            ImVec2(at.x + width - ui::px(kInset), at.y + t), ui::palette().separator);
  ImGui::Dummy(ImVec2(width, t));
}

void row(const char* label, const char* help, float width, float control_width, float control_height,
         const std::function<void()>& control) {
  const ui::Palette& p = ui::palette();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(origin.x + ui::px(kInset), origin.y + ui::px(kRowPadding)));
  // At scale 1, a width of 600 and a control 120 wide leave 600 - 36 - 120 - 24 = 420. A result of
  // 0 or less turns wrapping off in ui::text.
  const float text_width = width - 2 * ui::px(kInset) - ui::px(control_width) - ui::px(kControlGap);
  ImGui::BeginGroup();
  ui::text(label, ui::regular, 14, p.text, text_width);
  if (help != nullptr && help[0] != '\0') {
    ui::gap(3);
    ui::text(help, ui::regular, 12.5f, p.text_secondary, text_width);
  }
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + ui::px(kRowPadding);
  if (control) {
    const float top = origin.y + std::round((bottom - origin.y - ui::px(control_height)) / 2);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + width - ui::px(kInset) - ui::px(control_width), top));
    control();
  }
  ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
  // Moving the cursor alone does not extend the window's content; submitting an item there does.
  ImGui::Dummy(ImVec2(width, 0));
}

} // namespace layout
