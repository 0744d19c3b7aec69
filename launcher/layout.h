#pragma once
// The pieces every page is built from: a section heading, a card (a rounded
// panel drawn behind its content) and setting rows inside it, separated by
// inset lines. Sizes are logical pixels, scaled by the widget kit.

#include <functional>

#include "launcher/ui.h"

namespace layout {

// A card's content goes on the upper draw channel while it is open; end()
// draws the background behind it.
struct Card {
  ImDrawList* draw_list = nullptr;
  ImVec2 start;      // screen position of the top-left corner
  float width = 0;   // the page width, in pixels

  // layout.cpp
  void end();
};

// layout.cpp
// A page's title, then its intro (none when null) wrapped at 620 px or the
// page width.
void title(const char* title, const char* intro, float width);
// The heading over a card, then the gap before it.
void heading(const char* title);
// Starts a card of the given width (pixels) at the cursor.
Card begin_card(float width);
// A line between two rows of one card, inset from both sides.
void inset_separator(float width);
// One setting row of width pixels: label and help on the left, wrapped
// before the control's column; a control of control_width x control_height
// (logical) drawn by control at the right, centred on the row. Leaves the
// cursor under the row.
void row(const char* label, const char* help, float width, float control_width, float control_height,
         const std::function<void()>& control = {});

} // namespace layout
