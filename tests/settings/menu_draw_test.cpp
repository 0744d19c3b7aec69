/*
 * Draws menus into pixel buffers in memory and checks the result pixel by pixel. The drawing tests
 * configure a Menu through Opened or Numbered, let a Picture draw it, and build a Places from the
 * menu's own Layout to learn where rows, labels and values belong. TextAt and GlyphAt then compare
 * the pixels with the font table, so a wrong position, scale, colour or character fails. A Places
 * is a snapshot: it must use the size of the drawn picture and be built after the last change of
 * cursor or page. The font, the wrapping and the layout are also tested without a picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "settings/menu.h"
#include "settings/menu_font.h"

using recomp::Menu;
using recomp::MenuConfig;
using recomp::MenuFeature;
using recomp::MenuLayout;
using recomp::MenuPage;
using recomp::MenuRow;
using Strings = std::vector<std::string>;

namespace {

constexpr uint32_t kGuardWord = 0x5A5A5A5Au;
constexpr size_t kGuard = 4096;

// A picture with guard words on both sides, to catch writes outside it.
struct Picture {
  int32_t width;
  int32_t height;
  std::vector<uint32_t> store;

  // Negative sizes count as zero pixels, which leaves the two guard areas side by side, so any
  // write at all then damages a guard. The default fill has alpha 0, which lets tests see that
  // drawing makes each word opaque, and the colour constants below hold only for this fill.
  Picture(int32_t w, int32_t h, uint32_t fill = 0x00808080u)
      : width(w), height(h),
        store(kGuard * 2 + static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), fill) {
    std::fill(store.begin(), store.begin() + kGuard, kGuardWord);
    std::fill(store.end() - kGuard, store.end(), kGuardWord);
  }
  uint32_t* data() { return store.data() + kGuard; }
  // Takes coordinates as they are, without a range check: x = -1 would read the last pixel of the
  // row above. Callers keep x and y inside the picture.
  uint32_t At(int32_t x, int32_t y) const {
    return store[kGuard + static_cast<size_t>(y) * width + x];
  }
  // Sees only writes that land within 4096 words of the picture on either side and change the word
  // there.
  bool GuardsIntact() const {
    auto guard = [](uint32_t w) { return w == kGuardWord; };
    return std::all_of(store.begin(), store.begin() + kGuard, guard) &&
           std::all_of(store.end() - kGuard, store.end(), guard);
  }
  void Draw(const Menu& menu) { menu.Draw(data(), width, height); }
};

// Red is in the lowest byte and alpha in the highest, so Rgb(21, 23, 31) is 0xFF1F1715.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | b << 16 | g << 8 | r; }

// The background 0x808080 darkened, the panel over it, and the bands over the panel.
const uint32_t kDark = Rgb(52, 52, 52);
const uint32_t kPanel = Rgb(21, 23, 31);
const uint32_t kSelected = Rgb(57, 59, 66);
const uint32_t kSeparator = Rgb(85, 86, 92);

// Whether the cell of one character holds exactly its glyph in `colour`; the
// descender row only for glyphs that use it, as the next row's text may
// start there.
testing::AssertionResult GlyphAt(const Picture& pic, int32_t x, int32_t y, int32_t scale,
                                 unsigned char ch, uint32_t colour) {
  // A glyph is five bytes, one for each column from left to right, with bit 0 as the top row. The
  // first byte of 'A' is 0x7e, so its leftmost column is set in rows 1 to 6 and clear in row 0.
  // Bit 7 is the eighth row, which only descenders use.
  const uint8_t* glyph = recomp::text::Glyph(ch);
  const bool descends = std::any_of(glyph, glyph + 5, [](uint8_t b) { return b & 0x80; });
  for (int k = 0; k < 5; ++k)
    for (int r = 0; r < (descends ? 8 : 7); ++r)
      for (int32_t dy = 0; dy < scale; ++dy)
        for (int32_t dx = 0; dx < scale; ++dx) {
          const int32_t px = x + k * scale + dx, py = y + r * scale + dy;
          // Pixels outside the picture are skipped, not failed, so a glyph that lies wholly
          // outside counts as a match.
          if (px < 0 || py < 0 || px >= pic.width || py >= pic.height)
            continue;
          // Both directions count: a set bit must have the colour, and a clear bit must not have
          // it. Without the second half a solid block would pass as any letter.
          const bool set = glyph[k] >> r & 1;
          if ((pic.At(px, py) == colour) != set)
            return testing::AssertionFailure()
                   << "'" << ch << "' at " << x << "," << y << ": pixel " << px << "," << py
                   << " is " << std::hex << pic.At(px, py);
        }
  return testing::AssertionSuccess();
}

testing::AssertionResult TextAt(const Picture& pic, int32_t x, int32_t y, int32_t scale,
                                const std::string& text, uint32_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Characters are 6 units apart, five columns and a gap. The gap itself isn't checked, nor is
    // what follows the last character, so a text also matches when it is just the start of a
    // longer one.
    auto result = GlyphAt(pic, x + static_cast<int32_t>(i) * 6 * scale, y, scale,
                          static_cast<unsigned char>(text[i]), colour);
    if (!result)
      return result << " in \"" << text << "\"";
  }
  return testing::AssertionSuccess();
}

// Where the panel's parts are, by the layout's numbers.
struct Places {
  MenuLayout l;
  int32_t left, right, rowsTop, below;

  // Worked out for 640x480, where the scale is 1, the padding 8 and the panel 450 wide: the panel
  // starts at x = 95, left is 103 and right is 537. The right edge is exclusive. The title takes
  // 22 units above the rows, and each separator among the visible rows adds 9 to the height before
  // the help text.
  explicit Places(const Menu& menu, int32_t width, int32_t height)
      : l(menu.Layout(width, height)) {
    const int32_t s = l.scale;
    left = l.panel_x + l.pad;
    right = l.panel_x + l.panel_width - l.pad;
    rowsTop = l.panel_y + l.pad + 22 * s;
    below = rowsTop + l.visible * l.row_height + 9 * s * l.separators + l.pad;
  }
  // Adds the separators of the rows up to and including row i, but only the heights of the rows
  // before it, as a separator lies above the row that carries it. Row i must be one of the visible
  // rows; for one before l.first the loop doesn't run and the result is just rowsTop.
  int32_t RowTop(const Menu& menu, int32_t i) const {
    int32_t y = rowsTop;
    for (int32_t r = l.first; r <= i; ++r)
      y += (menu.rows[r].separator ? 9 * l.scale : 0) + (r < i ? l.row_height : 0);
    return y;
  }
  // Labels and values are drawn at twice the layout scale, so seven glyph rows are 14 units high.
  // In a row of 22 units that leaves 4 above and 4 below.
  int32_t TextTop(const Menu& menu, int32_t i) const {
    return RowTop(menu, i) + (l.row_height - 14 * l.scale) / 2;
  }
  int32_t LabelLeft() const { return left + 4 * l.scale; }
  // Values are aligned to the right, and their last character has no gap after it, hence the - 1.
  // At scale 1 "100%" is (4 * 6 - 1) * 2 = 46 pixels wide, so with right at 537 it starts at 537 -
  // 4 - 46 = 487.
  int32_t ValueLeft(const std::string& value) const {
    return right - 4 * l.scale - (static_cast<int32_t>(value.size()) * 6 - 1) * 2 * l.scale;
  }
};

// The text can stay empty for kinds the menu labels itself: the tests expect "Save state" and
// "Quit game" from entries made without one. Custom entries show the text given here.
MenuRow Entry(uint32_t kind, std::string text = {}) {
  return MenuRow{kind, 0, std::move(text), "help"};
}

// Configure comes before Open so that the menu opens with its entries in place. A menu opened
// without any has no rows and draws nothing, as the last test shows.
Menu Opened(MenuConfig config) {
  Menu menu;
  menu.Configure(std::move(config));
  menu.Open();
  return menu;
}

// Custom rows labelled R00, R01, ...
Menu Numbered(int count) {
  // All rows go into one group, so there are no separators and row positions are plain multiples
  // of the row height.
  MenuConfig config;
  config.groups.emplace_back();
  for (int i = 0; i < count; ++i) {
    char label[8];
    std::snprintf(label, sizeof label, "R%02d", i);
    config.groups[0].push_back(Entry(recomp::kEntryCustom, label));
  }
  return Opened(std::move(config));
}

} // namespace

TEST(MenuFont, GlyphTable) {
  const std::pair<char, std::vector<uint8_t>> rows[] = {
      {' ', {0x00, 0x00, 0x00, 0x00, 0x00}}, {'!', {0x00, 0x00, 0x5f, 0x00, 0x00}},
      {'0', {0x3e, 0x51, 0x49, 0x45, 0x3e}}, {'A', {0x7e, 0x11, 0x11, 0x11, 0x7e}},
      {'?', {0x02, 0x01, 0x51, 0x09, 0x06}}, {'g', {0x18, 0xa4, 0xa4, 0xa4, 0x7c}},
  };
  for (const auto& [ch, bytes] : rows) {
    const uint8_t* glyph = recomp::text::Glyph(static_cast<unsigned char>(ch));
    EXPECT_EQ(std::vector<uint8_t>(glyph, glyph + 5), bytes) << ch;
  }

  // Descenders are the only glyphs that may use bit 7. GlyphAt relies on this to decide whether to
  // check the eighth row, which may overlap the text below.
  const std::string descenders = "gjpqy";
  std::set<std::vector<uint8_t>> seen;
  for (int c = 0x20; c <= 0x7e; ++c) {
    // The table starts at the space, with five bytes for each character: 'A' is 0x41 - 0x20 = 33,
    // so its glyph starts at byte 165.
    const uint8_t* glyph = &recomp::text::kFont[(c - 0x20) * 5];
    EXPECT_EQ(glyph, recomp::text::Glyph(static_cast<unsigned char>(c)));
    const bool descends = std::any_of(glyph, glyph + 5, [](uint8_t b) { return b & 0x80; });
    EXPECT_EQ(descends, descenders.find(static_cast<char>(c)) != std::string::npos)
        << static_cast<char>(c);
    // The insert fails for a glyph seen before. Were two characters drawn alike, a text check
    // could not tell one from the other.
    EXPECT_TRUE(seen.insert(std::vector<uint8_t>(glyph, glyph + 5)).second)
        << "glyph of '" << static_cast<char>(c) << "' repeats an earlier one";
  }

  for (int c : {0x00, 0x0a, 0x1f, 0x7f, 0x80, 0xff})
    EXPECT_EQ(recomp::text::Glyph(static_cast<unsigned char>(c)), recomp::text::Glyph('?')) << c;
}

TEST(MenuDraw, WrapsAtSpaces) {
  // A line breaks at the last space within the limit: in "one two three" the space after "two" is
  // the eighth character, so both words fit at 8. A word without such a space is cut at the limit,
  // as "abcdefgh" is at 3. Runs of spaces at a break vanish, blank text gives no lines, and a
  // limit of 0 still moves on by one character at a time.
  const struct {
    const char* text;
    int32_t chars;
    Strings lines;
  } cases[] = {
      {"", 5, {}},
      {"   ", 5, {}},
      {"hello world", 11, {"hello world"}},
      {"one two three", 8, {"one two", "three"}},
      {"abc def", 3, {"abc", "def"}},
      {"ab cde fg", 6, {"ab", "cde fg"}}, // the space after six characters is past the limit
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"  lead   and    gaps ", 5, {"lead", "and", "gaps"}},
      {"x y", 0, {"x", "y"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recomp::WrapText(c.text, c.chars), c.lines) << c.text << " / " << c.chars;
}

TEST(MenuDraw, ScaleAndPanelFollowThePicture) {
  const Menu menu = Numbered(3);
  // The scale is the height divided by 300, rounded down but at least 1: 899 gives 2 and 900 gives
  // 3. The panel is 450 units wide, or nine tenths of the picture if that is less: 333 gives 299
  // and leaves 17 pixels on the left.
  const struct {
    int32_t width, height, scale, panelWidth;
  } cases[] = {
      {640, 299, 1, 450},  {640, 300, 1, 450},  {1280, 600, 2, 900}, {1280, 899, 2, 900},
      {1600, 900, 3, 1350}, {400, 480, 1, 360}, {333, 240, 1, 299},  {1000, 40, 1, 450},
  };
  for (const auto& c : cases) {
    const MenuLayout l = menu.Layout(c.width, c.height);
    EXPECT_EQ(l.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(l.pad, 8 * c.scale);
    EXPECT_EQ(l.panel_width, c.panelWidth) << c.width << "x" << c.height;
    EXPECT_EQ(l.panel_x, (c.width - c.panelWidth) / 2);
    EXPECT_EQ(l.panel_y, (c.height - l.panel_height) / 2);
  }

  // Few rows get the tallest rows; many rows scroll, never squeezed, and
  // still fit the picture.
  const MenuLayout few = menu.Layout(640, 600);
  EXPECT_EQ(few.visible, 3);
  EXPECT_EQ(few.row_height, 22 * 2);
  const Menu many = Numbered(60);
  for (int32_t height : {224, 300, 480, 720, 1080}) {
    // With 60 rows none of these heights can show them all, so the layout has to scroll. Row
    // heights between 15 and 22 units leave room for the 14 units of text.
    const MenuLayout l = many.Layout(640, height);
    EXPECT_LT(l.visible, 60) << height;
    EXPECT_GE(l.row_height, 15 * l.scale) << height;
    EXPECT_LE(l.row_height, 22 * l.scale) << height;
    EXPECT_LE(l.panel_height, height) << height;
    EXPECT_GE(l.panel_y, 0) << height;
  }
}

TEST(MenuDraw, DarkensThePictureAndFillsThePanel) {
  Menu menu = Numbered(3);
  // The last row is selected, so the rows above it show the plain panel and the band has an
  // unselected neighbour.
  menu.cursor = 2;
  Picture pic(640, 480);
  pic.Draw(menu);
  const Places at(menu, 640, 480);
  const MenuLayout& l = at.l;

  EXPECT_EQ(pic.At(0, 0), kDark);
  EXPECT_EQ(pic.At(639, 479), kDark);
  EXPECT_EQ(pic.At(l.panel_x - 1, l.panel_y), kDark);
  EXPECT_EQ(pic.At(l.panel_x, l.panel_y), kPanel);
  EXPECT_EQ(pic.At(l.panel_x + l.panel_width - 1, l.panel_y + l.panel_height - 1), kPanel);
  EXPECT_EQ(pic.At(l.panel_x + l.panel_width, l.panel_y + l.panel_height - 1), kDark);
  EXPECT_EQ(pic.At(l.panel_x, l.panel_y + l.panel_height), kDark);
  // Every word becomes opaque, though the picture's alpha was 0.
  for (uint32_t w : std::vector<uint32_t>(pic.data(), pic.data() + 640 * 480))
    ASSERT_EQ(w >> 24, 0xFFu);

  // Only the selected row is lightened.
  const int32_t x = at.left + 1;
  for (int32_t row = 0; row < 3; ++row)
    for (int32_t y = at.RowTop(menu, row); y < at.RowTop(menu, row) + l.row_height; ++y)
      ASSERT_EQ(pic.At(x, y), row == 2 ? kSelected : kPanel) << "row " << row << " y " << y;
  // The band runs from left up to but not including right: the pixels just outside it on both
  // sides are still plain panel.
  EXPECT_EQ(pic.At(at.left - 1, at.RowTop(menu, 2)), kPanel);
  EXPECT_EQ(pic.At(at.right, at.RowTop(menu, 2)), kPanel);
}

TEST(MenuDraw, TitleAndLabelsAtBothScales) {
  for (int32_t height : {300, 600}) {
    MenuConfig config;
    config.groups = {{Entry(recomp::kEntrySaveState), Entry(recomp::kEntryLinks)}};
    config.features = {MenuFeature{"Look", "Sharp", "", {}}};
    // The links entry becomes one row for each page named by the features, so "Look" is row 1 even
    // though no MenuPage is configured for it.
    Menu menu = Opened(std::move(config));
    Picture pic(640, height);
    pic.Draw(menu);
    const Places at(menu, 640, height);
    const int32_t s = at.l.scale;
    EXPECT_EQ(s, height / 300);
    EXPECT_TRUE(TextAt(pic, at.left, at.l.panel_y + at.l.pad, 2 * s, "Menu", recomp::kMenuWhite));
    EXPECT_TRUE(TextAt(pic, at.LabelLeft(), at.TextTop(menu, 0), 2 * s, "Save state",
                       recomp::kMenuWhite));
    EXPECT_TRUE(TextAt(pic, at.LabelLeft(), at.TextTop(menu, 1), 2 * s, "Look",
                       recomp::kMenuWhite));

    // A page shows its name as the title.
    menu.cursor = 1;
    // Confirm acts on the row under the cursor, so the cursor has to be on the "Look" row first.
    menu.Buttons(recomp::kMenuConfirm);
    ASSERT_EQ(menu.page, "Look");
    Picture page(640, height);
    page.Draw(menu);
    // The page has other rows than the first one, and the panel is centred by its height, so the
    // earlier positions no longer hold and must be worked out again.
    const Places on(menu, 640, height);
    EXPECT_TRUE(TextAt(page, on.left, on.l.panel_y + on.l.pad, 2 * s, "Look", recomp::kMenuWhite));
    EXPECT_TRUE(TextAt(page, on.LabelLeft(), on.TextTop(menu, 0), 2 * s, "Sharp",
                       recomp::kMenuWhite));
  }
}

TEST(MenuDraw, ScrollingKeepsTheCursorInTheMiddle) {
  Menu menu = Numbered(40);
  const MenuLayout l0 = menu.Layout(640, 300);
  ASSERT_LT(l0.visible, 40);
  const int32_t v = l0.visible;
  // The cursor row sits at v / 2 except near the ends, where the list stops scrolling. Were v 10,
  // cursor 20 would be shown at 5 with row 15 first, cursor 35 would also be at 5 with row 30
  // first, and from there on the cursor moves down until 39 is shown at 9.
  const struct {
    int32_t cursor;
    int32_t shownAt; // position among the visible rows
  } cases[] = {{0, 0}, {1, 1}, {v / 2, v / 2}, {20, v / 2}, {40 - v + v / 2, v / 2},
               {38, v - 2}, {39, v - 1}};
  for (const auto& c : cases) {
    menu.cursor = c.cursor;
    Picture pic(640, 300);
    pic.Draw(menu);
    const Places at(menu, 640, 300);
    EXPECT_EQ(at.l.first + c.shownAt, c.cursor);
    // The lightened band is where the cursor row is shown, with its label in it.
    const int32_t top = at.rowsTop + c.shownAt * at.l.row_height;
    EXPECT_EQ(pic.At(at.left + 1, top), kSelected) << c.cursor;
    EXPECT_EQ(pic.At(at.left + 1, top + at.l.row_height - 1), kSelected) << c.cursor;
    EXPECT_NE(pic.At(at.left + 1, top - 1), kSelected) << c.cursor;
    EXPECT_NE(pic.At(at.left + 1, top + at.l.row_height), kSelected) << c.cursor;
    char label[8];
    std::snprintf(label, sizeof label, "R%02d", c.cursor);
    EXPECT_TRUE(TextAt(pic, at.LabelLeft(), top + (at.l.row_height - 14) / 2, 2, label,
                       recomp::kMenuWhite));
    // The key help line stays below the rows.
    EXPECT_TRUE(TextAt(pic, at.left, at.below + 34, 1, "Up/Down", recomp::kMenuGrey));
  }
}

TEST(MenuDraw, SeparatorLineBetweenGroups) {
  MenuConfig config;
  config.groups = {{Entry(recomp::kEntrySaveState)}, {Entry(recomp::kEntryQuit)}};
  Menu menu = Opened(std::move(config));
  menu.cursor = 1;
  for (int32_t height : {300, 600}) {
    Picture pic(640, height);
    pic.Draw(menu);
    const Places at(menu, 640, height);
    const int32_t s = at.l.scale, x = at.left + 1;
    // The separator band starts right where the first row ends. It is 9 units high with the line
    // as the fifth: at scale 2 that is 18 pixels, with the line at offsets 8 and 9.
    const int32_t bandTop = at.rowsTop + at.l.row_height;
    for (int32_t y = bandTop; y < bandTop + 9 * s; ++y) {
      const bool line = y >= bandTop + 4 * s && y < bandTop + 5 * s;
      EXPECT_EQ(pic.At(x, y), line ? kSeparator : kPanel) << height << " y " << y;
    }
    EXPECT_EQ(at.RowTop(menu, 1), bandTop + 9 * s);
    // The selected row's lightened band starts only after the separator, so the separator is never
    // lightened along with the row it belongs to.
    EXPECT_EQ(pic.At(x, bandTop + 9 * s), kSelected);
    EXPECT_TRUE(TextAt(pic, at.LabelLeft(), at.TextTop(menu, 1), 2 * s, "Quit game",
                       recomp::kMenuWhite));
  }
}

TEST(MenuDraw, ValuesTheirTextsAndColours) {
  // One value for each feature, in the order of config.features. The menu reads them through a
  // callback holding a reference, so a later change here shows in the next drawing without a new
  // Configure.
  std::vector<int> values = {1, 0, 0, 1, 1, 0, 1, 1, -5, 9};
  MenuConfig config;
  config.groups = {
      {Entry(recomp::kEntrySlot), Entry(recomp::kEntrySpeed), Entry(recomp::kEntrySound)},
      {Entry(recomp::kEntryLinks)}};
  config.features = {
      MenuFeature{"Counted", "c0", "", {}}, MenuFeature{"Counted", "c1", "", {}},
      MenuFeature{"Counted", "c2", "", {}}, MenuFeature{"Counted", "c3", "", {}},
      MenuFeature{"Quiet", "q0", "", {}},   MenuFeature{"Shown", "s0", "", {}},
      MenuFeature{"Pick", "On", "", {}},    MenuFeature{"Pick", "Mode", "", {"Low", "High"}},
      MenuFeature{"Pick", "Under", "", {"Low", "High"}},
      MenuFeature{"Pick", "Over", "", {"Low", "High"}},
  };
  // The last field decides whether the link shows how many of its features are on. Quiet has one
  // on but shows just ">". Counted has no entry here and is counted all the same.
  config.pages = {MenuPage{"Quiet", "", "", false}, MenuPage{"Shown", "", "", true},
                  MenuPage{"Pick", "", "", false}};
  config.feature_value = [&values](size_t i) { return values[i]; };
  config.set_feature = [&values](size_t i, int v) { values[i] = v; };
  bool mute = true;
  config.muted = [&mute] { return mute; };
  config.set_muted = [&mute](bool m) { mute = m; };
  config.speeds = {"100%", "50%"};
  Menu menu = Opened(std::move(config));
  menu.slot = 7;

  using recomp::kMenuActive;
  using recomp::kMenuGrey;
  using recomp::kMenuWhite;
  struct Value {
    std::string text;
    uint32_t colour;
  };
  auto check = [&](const std::vector<Value>& expected) {
    Picture pic(640, 480);
    pic.Draw(menu);
    const Places at(menu, 640, 480);
    // The row count is checked before the loop uses the index. A failed ASSERT inside this lambda
    // ends only this check, and the test goes on after it.
    ASSERT_EQ(menu.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Value& v = expected[i];
      // An empty text marks a row whose value isn't checked, such as the back row at the end of a
      // page.
      if (v.text.empty())
        continue;
      EXPECT_TRUE(TextAt(pic, at.ValueLeft(v.text), at.TextTop(menu, static_cast<int32_t>(i)), 2,
                         v.text, v.colour))
          << "row " << i;
    }
  };
  // slot, speed, sound; links Counted (no entry: counts), Quiet, Shown, Pick.
  check({{"7", kMenuWhite}, {"100%", kMenuGrey}, {"Muted", kMenuGrey}, {"2 on  >", kMenuActive},
         {">", kMenuGrey}, {">", kMenuGrey}, {">", kMenuGrey}});
  menu.speed = 1;
  mute = false;
  // A count takes in the features that aren't zero and doesn't add up their values, so 3 here
  // gives "1 on" and not "3 on".
  values[5] = 3;
  check({{"7", kMenuWhite}, {"50%", kMenuActive}, {"On", kMenuActive}, {"2 on  >", kMenuActive},
         {">", kMenuGrey}, {"1 on  >", kMenuActive}, {">", kMenuGrey}});

  menu.cursor = 6;
  menu.Buttons(recomp::kMenuConfirm);
  ASSERT_EQ(menu.page, "Pick");
  // On/off shows On/Off; choices clamp to the first and last.
  check({{"On", kMenuActive}, {"High", kMenuActive}, {"Low", kMenuActive}, {"High", kMenuActive},
         {"", 0}});
  // The colour follows the stored value and not the clamped one. Mode at 0 shows "Low" in grey,
  // while Under at -5 shows the same "Low" in the active colour.
  values[6] = 0;
  values[7] = 0;
  check({{"Off", kMenuGrey}, {"Low", kMenuGrey}, {"Low", kMenuActive}, {"High", kMenuActive},
         {"", 0}});
}

TEST(MenuDraw, HelpMessageAndKeyLine) {
  MenuConfig config;
  config.groups = {{Entry(recomp::kEntrySaveState), Entry(recomp::kEntryLinks)}};
  config.features = {MenuFeature{"Look", "Sharp", "Sharper edges.", {}}};
  config.pages = {MenuPage{"Look", "", "", false}};
  config.confirm_keys = "";
  Menu menu = Opened(std::move(config));
  menu.message = "Saved.";
  Picture pic(640, 480);
  pic.Draw(menu);
  const Places at(menu, 640, 480);
  ASSERT_EQ(at.l.key_help, (Strings{"Up/Down: choose   Left/Right or : change   Esc: close"}));
  EXPECT_TRUE(TextAt(pic, at.left, at.below, 1, "Keeps the game as it is now in the slot.",
                     recomp::kMenuGrey));
  EXPECT_TRUE(TextAt(pic, at.left, at.below + 12, 1, "Saved.", recomp::kMenuWhite));
  EXPECT_TRUE(TextAt(pic, at.left, at.below + 34, 1, at.l.key_help[0], recomp::kMenuGrey));

  // Page help: the entry's own, else the generic text; the back row names the page above.
  const struct {
    const char* pageHelp;
    int32_t row;
    const char* help;
  } cases[] = {
      {"", 1, "The page of Look choices."},
      {"All about looks.", 1, "All about looks."},
  };
  for (const auto& c : cases) {
    // Changed on the open menu, without a new Configure: Draw is expected to use the page's help
    // as it is at that moment.
    menu.pages[0].help = c.pageHelp;
    menu.cursor = c.row;
    Picture p(640, 480);
    p.Draw(menu);
    EXPECT_TRUE(TextAt(p, at.left, at.below, 1, c.help, recomp::kMenuGrey)) << c.help;
  }
  // The loop above left the cursor on row 1, the "Look" link, so this opens the page. Its rows are
  // "Sharp" and then the back row, which the next line selects.
  menu.Buttons(recomp::kMenuConfirm);
  menu.cursor = 1;
  Picture back(640, 480);
  back.Draw(menu);
  const Places on(menu, 640, 480);
  EXPECT_TRUE(TextAt(back, on.left, on.below, 1, "To the first page (Left does the same).",
                     recomp::kMenuGrey));
}

TEST(MenuDraw, UnknownCharactersDrawAsQuestionMarks) {
  auto draw = [](const std::string& label) {
    MenuConfig config;
    config.groups = {{Entry(recomp::kEntryCustom, label)}};
    const Menu menu = Opened(std::move(config));
    Picture pic(640, 300);
    pic.Draw(menu);
    return pic.store;
  };
  // The literal is split because a hex escape takes in every hex digit after it, so "\x01b" would
  // be one character. Both labels have six characters, and the line end counts as one of them and
  // doesn't break the label.
  EXPECT_EQ(draw("a\x01" "b\x7f\xff\n"), draw("a?b???"));
  // Guards against a comparison that could not fail: if labels had no effect on the picture, the
  // check above would pass for any text.
  EXPECT_NE(draw("a!b???"), draw("a?b???"));
}

TEST(MenuDraw, LookTheSameAtTwiceTheSize) {
  Menu menu = Numbered(12);
  menu.cursor = 5;
  menu.message = "Loaded.";
  // These heights give scales 1 and 2, and both panels take nine tenths of the width, 288 and 576,
  // so each measure doubles exactly. With widths that round differently the pixel comparison below
  // would not hold.
  const MenuLayout small = menu.Layout(320, 300), big = menu.Layout(640, 600);
  ASSERT_EQ(big.panel_x, 2 * small.panel_x);
  ASSERT_EQ(big.panel_y, 2 * small.panel_y);
  auto background = [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 7) & 0xFF) | static_cast<uint32_t>((y * 3) & 0xFF) << 8 |
           static_cast<uint32_t>((x + y) & 0xFF) << 16;
  };
  Picture a(320, 300), b(640, 600);
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      // Each pixel of the small background fills a block of 2x2 in the big one. Only then can the
      // darkened parts match as well as the panel.
      b.data()[y * 640 + x] = background(x / 2, y / 2);
      if (x < 320 && y < 300)
        a.data()[y * 320 + x] = background(x, y);
    }
  a.Draw(menu);
  b.Draw(menu);
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 640; ++x)
      ASSERT_EQ(b.At(x, y), a.At(x / 2, y / 2)) << x << "," << y;
}

TEST(MenuDraw, StaysInsideThePicture) {
  MenuConfig config;
  // At scale 1 the label would be 200 * 12 = 2400 pixels wide, more than any picture here, so
  // staying inside depends on clipping. The second group adds a separator, so that is drawn at the
  // odd sizes too.
  config.groups = {{Entry(recomp::kEntryCustom, std::string(200, 'W')), Entry(recomp::kEntrySlot)},
                   {Entry(recomp::kEntryQuit)}};
  Menu menu = Opened(std::move(config));
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1},    {2, 2000}, {5, 300},   {17, 640},
                                               {300, 5},  {1000, 40}, {640, 100}, {320, 224},
                                               {1920, 1080}};
  for (const auto& [w, h] : sizes) {
    // The first and last rows are the two ends of scrolling, which matters where the picture is
    // too low to show all three.
    for (int32_t cursor : {0, 2}) {
      menu.cursor = cursor;
      Picture pic(w, h);
      pic.Draw(menu);
      EXPECT_TRUE(pic.GuardsIntact()) << w << "x" << h;
      EXPECT_TRUE(std::all_of(pic.data(), pic.data() + w * h,
                              [](uint32_t word) { return word >> 24 == 0xFF; }))
          << w << "x" << h;
    }
  }

  // The over-long label is cut inside the panel: beside it only darkened picture.
  menu.cursor = 1;
  Picture pic(640, 480);
  pic.Draw(menu);
  const Places at(menu, 640, 480);
  for (int32_t y = at.RowTop(menu, 0); y < at.RowTop(menu, 0) + at.l.row_height; ++y) {
    for (int32_t x = at.right; x < at.l.panel_x + at.l.panel_width; ++x)
      ASSERT_EQ(pic.At(x, y), kPanel) << x << "," << y;
    for (int32_t x = at.l.panel_x + at.l.panel_width; x < 640; ++x)
      ASSERT_EQ(pic.At(x, y), kDark) << x << "," << y;
  }

  // Nothing to draw: no rows, no pixels, no size.
  Menu empty;
  // Without rows even the darkening is skipped, so the picture keeps its fill with alpha 0.
  empty.Open();
  Picture untouched(64, 64);
  untouched.Draw(empty);
  EXPECT_TRUE(std::all_of(untouched.data(), untouched.data() + 64 * 64,
                          [](uint32_t word) { return word == 0x00808080u; }));
  menu.Draw(nullptr, 640, 480);
  Picture zero(0, 0);
  zero.Draw(menu);
  EXPECT_TRUE(zero.GuardsIntact());
  // The buffer holds no pixels for a negative width, so data() points at the second guard and a
  // stray write would show there.
  Picture negative(-5, 10);
  menu.Draw(negative.data(), -5, 10);
  EXPECT_TRUE(negative.GuardsIntact());
}
