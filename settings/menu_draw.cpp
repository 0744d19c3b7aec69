/*
 * Lays out the menu and paints it over the picture of the game. Layout derives the sizes from the
 * picture's size, the rows and the cursor; Draw takes them, darkens the picture, then paints
 * panel, title, rows and help lines from back to front. Texts turns a row into its label, value
 * and help at the moment of drawing, so values come from the callbacks as they are then. Drawing
 * changes pixels only, not the menu.
 */
#include <algorithm>

#include "settings/menu.h"
#include "settings/menu_font.h"

namespace recomp {

namespace {

using text::kGlyphAdvance;
using text::kGlyphColumns;
using text::kGlyphRows;

// pixels is borrowed and holds width * height words, row after row without a gap.
struct Canvas {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
};

// Every channel c of the rectangle becomes (mul * c + add) / 255, alpha opaque.
void Blend(const Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mul,
           uint32_t addRed, uint32_t addGreen, uint32_t addBlue) {
  const int32_t x0 = std::max(x, 0), x1 = std::min(x + w, canvas.width);
  const int32_t y0 = std::max(y, 0), y1 = std::min(y + h, canvas.height);
  for (int32_t row = y0; row < y1; ++row) {
    uint32_t* line = canvas.pixels + static_cast<size_t>(row) * canvas.width;
    for (int32_t col = x0; col < x1; ++col) {
      // Callers keep mul * 255 + add at or below 255 * 255, or a channel would spill into the next
      // one. With mul 215 and add 10200, 255 stays 255 and 0 becomes 40.
      const uint32_t c = line[col];
      const uint32_t r = (mul * (c & 0xFF) + addRed) / 255;
      const uint32_t g = (mul * ((c >> 8) & 0xFF) + addGreen) / 255;
      const uint32_t b = (mul * ((c >> 16) & 0xFF) + addBlue) / 255;
      line[col] = 0xFF000000u | (b << 16) | (g << 8) | r;
    }
  }
}

void Blend(const Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mul,
           uint32_t add) {
  Blend(canvas, x, y, w, h, mul, add, add, add);
}

void Fill(const Canvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  const int32_t x0 = std::max(x, 0), x1 = std::min(x + w, canvas.width);
  const int32_t y0 = std::max(y, 0), y1 = std::min(y + h, canvas.height);
  for (int32_t row = y0; row < y1; ++row)
    std::fill(canvas.pixels + static_cast<size_t>(row) * canvas.width + x0,
              canvas.pixels + static_cast<size_t>(row) * canvas.width + x1, colour);
}

int32_t TextWidth(const std::string& text, int32_t scale) {
  return text.empty() ? 0
                      : (static_cast<int32_t>(text.size()) * kGlyphAdvance - 1) * scale;
}

// Draws text with its top left at (x, y); characters that would reach past
// `right` are cut off.
void DrawText(const Canvas& canvas, int32_t x, int32_t y, int32_t scale, const std::string& text,
              uint32_t colour, int32_t right) {
  int32_t pen = x;
  for (char ch : text) {
    if (pen + kGlyphColumns * scale > right)
      return;
    // The cast keeps bytes above 127 from turning negative. The glyph holds one byte per column,
    // with bit r for row r from the top.
    const uint8_t* glyph = text::Glyph(static_cast<unsigned char>(ch));
    for (int k = 0; k < kGlyphColumns; ++k)
      for (int r = 0; r < kGlyphRows; ++r)
        if (glyph[k] >> r & 1)
          Fill(canvas, pen + k * scale, y + r * scale, scale, scale, colour);
    pen += kGlyphAdvance * scale;
  }
}

struct RowText {
  std::string label;
  std::string value;
  std::string help;
  uint32_t valueColour = kMenuWhite;
};

uint32_t OnColour(bool on) { return on ? kMenuActive : kMenuGrey; }

RowText Texts(const Menu& menu, const Menu::Row& row) {
  const MenuRow* entry = row.index < menu.root_copy.size() ? &menu.root_copy[row.index] : nullptr;
  switch (row.type) {
  case kRowSaveState: return {"Save state", {}, "Keeps the game as it is now in the slot."};
  case kRowLoadState: return {"Load state", {}, "Goes back to the game kept in the slot."};
  case kRowSlot:
    return {"Slot", std::to_string(menu.slot),
            "Left/Right: the slot (1-9) that Save state and Load state use."};
  case kRowSpeed: {
    const bool known = menu.speed >= 0 && static_cast<size_t>(menu.speed) < menu.speeds.size();
    return {"Speed", known ? menu.speeds[menu.speed] : std::string(), menu.speed_help,
            OnColour(menu.speed != 0)};
  }
  case kRowCustom:
    return entry ? RowText{entry->text, {}, entry->help} : RowText{};
  case kRowQuit: return {"Quit game", {}, "Closes the game."};
  case kRowResume: return {"Resume", {}, "Back to the game."};
  case kRowCommand:
    if (row.index >= menu.commands.size())
      return {};
    return {menu.commands[row.index].label, {}, menu.commands[row.index].help};
  case kRowPageLink: {
    const MenuPage* page = menu.FindPage(row.name);
    // A page without a MenuPage counts its features too; one with count_on false shows a bare grey
    // ">". Two features that are not 0 give "2 on  >".
    int on = 0;
    if (!page || page->count_on) {
      for (size_t i = 0; i < menu.features.size(); ++i)
        if (menu.features[i].page == row.name && menu.FeatureValue(i) != 0)
          ++on;
    }
    return {row.name, on > 0 ? std::to_string(on) + " on  >" : std::string(">"),
            page && !page->help.empty() ? page->help : "The page of " + row.name + " choices.",
            OnColour(on > 0)};
  }
  case kRowFeature: {
    if (row.index >= menu.features.size())
      return {};
    const MenuFeature& feature = menu.features[row.index];
    const int value = menu.FeatureValue(row.index);
    std::string shown;
    // A value past the choices shows the nearest one: 7 with three choices shows the last, as
    // StepFeature also takes it.
    if (feature.choices.empty())
      shown = value != 0 ? "On" : "Off";
    else
      shown = feature.choices[std::clamp(value, 0, static_cast<int>(feature.choices.size()) - 1)];
    return {feature.label, shown, feature.help, OnColour(value != 0)};
  }
  case kRowBack: {
    const std::string parent = menu.Parent(menu.page);
    return {"Back", {},
            parent.empty() ? "To the first page (Left does the same)."
                           : "To the " + parent + " page (Left does the same)."};
  }
  case kRowSound: {
    const bool muted = menu.muted && menu.muted();
    return {"Sound", muted ? "Muted" : "On", "Switches the game's sound off and on.",
            OnColour(!muted)};
  }
  default: return {};
  }
}

} // namespace

std::vector<std::string> WrapText(const std::string& text, int32_t maxChars) {
  // At least 1, so that a pass takes at least one character and the loop ends.
  const size_t limit = static_cast<size_t>(std::max(maxChars, 1));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && text[pos] == ' ')
      ++pos;
    if (pos >= text.size())
      break;
    size_t end = text.size();
    if (end - pos > limit) {
      // The last space among the line's first `limit` characters ends it;
      // the first is no space, as leading spaces were skipped.
      end = pos + limit;
      // "ab cd ef" at 4 gives "ab", "cd" and "ef"; "abcdef" has no space to end at and is cut into
      // "abcd" and "ef". rfind may return a space before pos, which the next test refuses.
      const size_t space = text.rfind(' ', end - 1);
      if (space != std::string::npos && space > pos)
        end = space;
    }
    const size_t next = end;
    while (end > pos && text[end - 1] == ' ')
      --end;
    lines.push_back(text.substr(pos, end - pos));
    pos = next;
  }
  return lines;
}

// For 640 by 480 with 12 rows, one separator and one key help line, the scale is 1 and the width
// 450, available is 480 - 90 - 9 = 381, all 12 rows are visible at the largest height of 22, and
// the panel is 363 high.
MenuLayout Menu::Layout(int32_t width, int32_t height) const {
  MenuLayout l;
  const int32_t s = l.scale = height < 300 ? 1 : height / 300;
  const int32_t p = l.pad = 8 * s;
  l.panel_width = static_cast<int32_t>(
      std::min<int64_t>(450 * static_cast<int64_t>(s), static_cast<int64_t>(width) * 9 / 10));
  const int32_t inner = l.panel_width - 2 * p;
  l.key_help = WrapText("Up/Down: choose   Left/Right or " + confirm_keys + ": change   " +
                            back_keys + ": close",
                        std::max(inner / (6 * s), 1));
  const int32_t lines = static_cast<int32_t>(l.key_help.size());
  for (const Row& row : rows)
    l.separators += row.separator ? 1 : 0;

  const int32_t count = static_cast<int32_t>(rows.size());
  // 80 is the sum of the fixed heights in panel_height at scale 1, without rows, separators and
  // key help lines; a change there must be made here too.
  const int32_t available = height / s - (10 * lines + 80) - 9 * l.separators;
  // No rows is handled apart, as a clamp from 1 to 0 is not allowed; otherwise at least one row
  // shows, however low the picture.
  l.visible = count == 0 ? 0 : std::clamp(available / 15, 1, count);
  l.row_height = (l.visible == 0 ? 15 : std::clamp(available / l.visible, 15, 22)) * s;
  // Centres the cursor until an end is reached: of 20 rows with 10 visible, cursor 12 starts at 7
  // and cursor 19 at 10.
  l.first = std::clamp(cursor - l.visible / 2, 0, count - l.visible);
  l.panel_height = 16 * s + p + 6 * s + l.visible * l.row_height + 9 * s * l.separators + p +
                   30 * s + 4 * s + 10 * lines * s + p;
  l.panel_x = (width - l.panel_width) / 2;
  l.panel_y = (height - l.panel_height) / 2;
  return l;
}

void Menu::Draw(uint32_t* pixels, int32_t width, int32_t height) const {
  if (!pixels || width <= 0 || height <= 0 || rows.empty())
    return;
  const Canvas canvas{pixels, width, height};
  const MenuLayout l = Layout(width, height);
  const int32_t s = l.scale, p = l.pad;
  const int32_t left = l.panel_x + p, right = l.panel_x + l.panel_width - p;

  Blend(canvas, 0, 0, width, height, 105, 0);
  // 15 parts of the picture and 240 parts of the colour 20, 22, 30 make up 255 parts, so the game
  // barely shows through.
  Blend(canvas, l.panel_x, l.panel_y, l.panel_width, l.panel_height, 15, 240 * 20, 240 * 22,
        240 * 30);
  DrawText(canvas, left, l.panel_y + p, 2 * s, page.empty() ? std::string("Menu") : page,
           kMenuWhite, right);

  const int32_t rowsTop = l.panel_y + p + 16 * s + 6 * s;
  int32_t y = rowsTop;
  const int32_t textLeft = left + 4 * s, textRight = right - 4 * s;
  std::string selectedHelp;
  for (int32_t i = l.first; i < l.first + l.visible; ++i) {
    const Row& row = rows[i];
    if (row.separator) {
      // A separator takes 9 units, 4 blank, 1 of line and 4 blank, the same 9 that Layout counts
      // for it.
      Blend(canvas, left, y + 4 * s, right - left, s, 185, 17850);
      y += 9 * s;
    }
    const RowText texts = Texts(*this, row);
    if (i == cursor) {
      Blend(canvas, left, y, right - left, l.row_height, 215, 10200);
      selectedHelp = texts.help;
    }
    const int32_t textTop = y + (l.row_height - 14 * s) / 2;
    int32_t labelRight = textRight;
    if (!texts.value.empty()) {
      // The value is right-aligned and placed first; the label is cut one character short of it.
      const int32_t valueLeft = textRight - TextWidth(texts.value, 2 * s);
      DrawText(canvas, valueLeft, textTop, 2 * s, texts.value, texts.valueColour, textRight);
      labelRight = valueLeft - kGlyphAdvance * 2 * s;
    }
    DrawText(canvas, textLeft, textTop, 2 * s, texts.label, kMenuWhite, labelRight);
    y += l.row_height;
  }

  // The rows block keeps its full height even when scrolling hides a separator.
  const int32_t below = rowsTop + l.visible * l.row_height + 9 * s * l.separators + p;
  // Help and message are cut at the edge, not wrapped. The key help starts at 34, the 30 + 4 that
  // Layout reserves for the two lines above.
  DrawText(canvas, left, below, s, selectedHelp, kMenuGrey, right);
  DrawText(canvas, left, below + 12 * s, s, message, kMenuWhite, right);
  for (size_t i = 0; i < l.key_help.size(); ++i)
    DrawText(canvas, left, below + 34 * s + 10 * s * static_cast<int32_t>(i), s, l.key_help[i],
             kMenuGrey, right);
}

} // namespace recomp
