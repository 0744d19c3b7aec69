// The widget kit: palettes and style, scaling, colour helpers, animated
// values, focus hand-over and the widgets' behaviour under mouse input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imgui_harness.h"
#include "launcher/fonts.h"
#include "launcher/ui.h"

using launcher_test::ImGuiHarness;

namespace {

// Style colours are stored as floats; packing them again allows an exact comparison with the
// palette's 32-bit values.
ImU32 Packed(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }

TEST(Palette, SlotsFollowTheRolesAndTheChosenTheme) {
  ui::set_dark(true);
  // Comparing addresses shows that palette() refers to one of the two constants and doesn't hand
  // out a copy.
  EXPECT_EQ(&ui::palette(), &ui::kDark);
  ui::set_dark(false);
  EXPECT_EQ(&ui::palette(), &ui::kLight);
  for (const ui::Palette* p : {&ui::kDark, &ui::kLight}) {
    // The slot numbers the pages use, against the roles.
    EXPECT_EQ((*p)[0], p->bg);
    EXPECT_EQ((*p)[3], p->text);
    EXPECT_EQ((*p)[4], p->text_secondary);
    EXPECT_EQ((*p)[8], p->control_hover);
    EXPECT_EQ((*p)[13], p->accent);
    EXPECT_EQ((*p)[17], p->scrim);
    // Valid slots run from 0 to 17; one step outside at either end gives 0, which is fully
    // transparent, rather than reading past the palette.
    EXPECT_EQ((*p)[-1], 0u);
    EXPECT_EQ((*p)[18], 0u);
  }
  EXPECT_EQ(ui::kDark.accent, 0xFF9A4FFFu);
  EXPECT_EQ(ui::kLight.accent, 0xFF7D28E0u);
  // Alpha is the top byte: this is the dark accent with 0x28 in place of 0xFF.
  EXPECT_EQ(ui::kDark.accent_soft, 0x289A4FFFu);
  EXPECT_EQ(ui::kLight.scrim, 0x48000000u);
}

TEST(Style, ScaledSizesAndColoursOfThePalette) {
  for (bool dark : {true, false}) {
    ImGuiHarness imgui(dark, 2.0f);
    const ImGuiStyle& s = ImGui::GetStyle();
    const ui::Palette& p = ui::palette();
    EXPECT_FLOAT_EQ(ui::scale(), 2.0f);
    // Sizes are logical values times the scale: a popup rounding of 12 becomes 24 at scale 2.
    EXPECT_FLOAT_EQ(s.PopupRounding, 24);
    EXPECT_FLOAT_EQ(s.FrameRounding, 20);
    EXPECT_FLOAT_EQ(s.ScrollbarSize, 20);
    EXPECT_FLOAT_EQ(s.GrabMinSize, 64);
    EXPECT_FLOAT_EQ(s.WindowPadding.x, 0);
    EXPECT_FLOAT_EQ(s.ItemSpacing.y, 0);
    // The base font size stays at 14 and the factor of 2 goes in FontScaleDpi, giving 28. Scaling
    // the base as well would apply the factor twice and give 56.
    EXPECT_FLOAT_EQ(s.FontSizeBase, 14);
    EXPECT_FLOAT_EQ(s.FontScaleDpi, 2);
    EXPECT_EQ(Packed(s.Colors[ImGuiCol_Text]), p.text);
    EXPECT_EQ(Packed(s.Colors[ImGuiCol_WindowBg]), p.bg);
    EXPECT_EQ(Packed(s.Colors[ImGuiCol_NavCursor]), p.accent);
    EXPECT_EQ(Packed(s.Colors[ImGuiCol_ModalWindowDimBg]), p.scrim);
    EXPECT_EQ(Packed(s.Colors[ImGuiCol_PopupBg]), dark ? 0xFF282424u : 0xFFFFFFFFu);
    EXPECT_EQ(Packed(s.Colors[ImGuiCol_ScrollbarGrab]), ui::fade(p.text_faint, 0.55f));
    EXPECT_EQ(s.Colors[ImGuiCol_ChildBg].w, 0);
  }
}

TEST(Scale, PixelsRoundHalfAwayFromZero) {
  ImGuiHarness imgui(true, 1.5f);
  struct Case {
    float logical, pixels;
  };
  // At 1.5 a logical 1 is 1.5 and rounds to 2, and -1 is -1.5 and rounds to -2. The 3 matters
  // most: 4.5 must give 5, where rounding half to even would give 4.
  for (const Case c : {Case{1, 2}, Case{3, 5}, Case{2, 3}, Case{-1, -2}, Case{0, 0}, Case{10, 15}})
    EXPECT_EQ(ui::px(c.logical), c.pixels) << c.logical;
  ui::apply_style(1.0f);
  EXPECT_EQ(ui::px(2.5f), 3);
  EXPECT_EQ(ui::px(2.4f), 2);
}

TEST(Colour, MixFadeAndEase) {
  EXPECT_EQ(ui::mix(0xFF102030, 0x80405060, 0), 0xFF102030u);
  EXPECT_EQ(ui::mix(0xFF102030, 0x80405060, 1), 0x80405060u);
  // Channels blend as floats and pack with Dear ImGui's rounding.
  EXPECT_EQ(ui::mix(0xFF000000, 0xFFFFFFFF, 0.5f), 0xFF808080u);
  // Fading multiplies the alpha, 255 * 0.4 = 102 = 0x66, and leaves the other channels alone, even
  // when the alpha reaches 0.
  EXPECT_EQ(ui::fade(0xFF9A4FFF, 0.4f), 0x669A4FFFu);
  EXPECT_EQ(ui::fade(0x80FFFFFF, 0), 0x00FFFFFFu);
  // Input is held to the range 0 to 1 first. The curve matches 1 - (1 - t)^3, so 0.5 gives 1 -
  // 0.125 = 0.875, and an unclamped -1 would give -7.
  EXPECT_EQ(ui::ease_out(-1), 0);
  EXPECT_EQ(ui::ease_out(2), 1);
  EXPECT_FLOAT_EQ(ui::ease_out(0.5f), 0.875f);
}

TEST(Animation, FirstValueStillThenEasesFrameRateIndependently) {
  ui::begin_frame(1.0f / 60);
  EXPECT_FALSE(ui::animating());
  // Values are kept by id from frame to frame, so each test uses ids of its own. These two start
  // at rest at 0 to give the stall comparison below equal starting points.
  EXPECT_EQ(ui::animate(1001, 0.0f, 10), 0.0f);
  EXPECT_EQ(ui::animate(1002, 0.0f, 10), 0.0f);
  // The first call shows the target at once.
  EXPECT_EQ(ui::animate(1003, 1.0f, 10), 1.0f);
  EXPECT_FALSE(ui::animating());

  // A stall of half a second moves as far as 0.1 s does.
  ui::begin_frame(0.5f);
  // The step is capped at 0.1 s, so at speed 10 the value covers 1 - exp(-1), about 0.63 of the
  // way. Without the cap, half a second would cover 0.99.
  const float stalled = ui::animate(1001, 1.0f, 10);
  ui::begin_frame(0.1f);
  const float tenth = ui::animate(1002, 1.0f, 10);
  EXPECT_FLOAT_EQ(stalled, tenth);
  EXPECT_NEAR(tenth, 1 - std::exp(-1.0f), 1e-6);
  EXPECT_TRUE(ui::animating());

  // Two frames of 0.05 s land where one of 0.1 s does.
  ui::set_value(1004, 0);
  // The value was set beforehand because a first animate call would jump to the target. Each 0.05
  // s leaves exp(-0.5), about 0.61, of the distance; two leave 0.37, the same as a single 0.1 s.
  ui::begin_frame(0.05f);
  ui::animate(1004, 1.0f, 10);
  ui::begin_frame(0.05f);
  EXPECT_NEAR(ui::animate(1004, 1.0f, 10), tenth, 1e-5);
}

TEST(Animation, SettlesWithinTwoThousandthsAndStopsAskingForFrames) {
  ui::begin_frame(0.1f);
  // The tiny speed makes the ordinary step negligible, so only the snap can close the gap. A gap
  // of 0.0015 is under 0.002 and closes at once; the 0.01 further down stays open.
  ui::set_value(2001, 0.9985f);
  EXPECT_EQ(ui::animate(2001, 1.0f, 1e-6f), 1.0f);
  EXPECT_FALSE(ui::animating());
  ui::set_value(2001, 0.99f);
  EXPECT_LT(ui::animate(2001, 1.0f, 1e-6f), 1.0f);
  EXPECT_TRUE(ui::animating());
}

TEST(Animation, RequestedFramesKeepTheLoopDrawing) {
  ui::begin_frame(0.01f);
  ui::begin_frame(0.01f);
  // Two requested frames mean that the next two begin_frame calls report animation and the third
  // doesn't. If the smaller request replaced the larger, the second would already be still.
  ui::request_frames(2);
  ui::request_frames(1); // never lowers a request
  ui::begin_frame(0.01f);
  EXPECT_TRUE(ui::animating());
  ui::begin_frame(0.01f);
  EXPECT_TRUE(ui::animating());
  ui::begin_frame(0.01f);
  EXPECT_FALSE(ui::animating());
}

TEST(Fonts, BothTypefacesBuiltIn) {
  const ui::Blob regular = ui::blob("font_regular");
  const ui::Blob semibold = ui::blob("font_semibold");
  // The built-in data is checked by size against the font files whose paths the build passes in as
  // macros.
  EXPECT_EQ(regular.size, std::filesystem::file_size(SKYREND_INTER_REGULAR));
  EXPECT_EQ(semibold.size, std::filesystem::file_size(SKYREND_INTER_SEMIBOLD));
  ASSERT_NE(regular.data, nullptr);
  ASSERT_NE(semibold.data, nullptr);
  // Different opening bytes show that the two names don't lead to the same data. The pointers are
  // asserted first because memcmp must not get null.
  EXPECT_NE(std::memcmp(regular.data, semibold.data, 64), 0);
  const ui::Blob fallback = ui::blob("font_fallback");
#ifdef SKYREND_FALLBACK_FONT
  EXPECT_EQ(fallback.size, std::filesystem::file_size(SKYREND_FALLBACK_FONT));
  ASSERT_NE(fallback.data, nullptr);
  EXPECT_NE(std::memcmp(regular.data, fallback.data, 64), 0);
#else
  // Without a fallback font in the build its name behaves like an unknown one, so callers have to
  // test for null data.
  EXPECT_EQ(fallback.data, nullptr);
#endif
  // Names must match exactly: a change of case, a trailing space, or only the beginning of a name
  // finds nothing.
  for (const char* other : {"font_Regular", "font_regular ", "", "font", "font_fallback "}) {
    EXPECT_EQ(ui::blob(other).data, nullptr) << other;
    EXPECT_EQ(ui::blob(other).size, 0u) << other;
  }
  EXPECT_EQ(ui::blob(nullptr).size, 0u);
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE2 >> 4 is 14, so three bytes follow from it, itself
    // included. A continuation byte in lead position gives 0 and fails, which is how a cut inside
    // a character shows up at the front.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The second test catches a character cut off at the end, and keeps the loop below from
    // reading past the string.
    if (n == 0 || i + n > s.size())
      return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        return false;
    i += n;
  }
  return true;
}

float Width(const std::string& text) {
  // Measured at the same font and size as the fit_start calls, multiplied by the scale, and
  // without wrapping, so the widths can be compared directly.
  return ui::font(ui::regular)->CalcTextSizeA(13 * ui::scale(), FLT_MAX, 0, text.c_str()).x;
}

TEST(FitStart, KeepsTheEndInWholeCharacters) {
  ImGuiHarness imgui;
  // One-, two- and three-byte characters are mixed so that a cut at an arbitrary byte is likely to
  // hit the inside of one.
  const std::string path = "/home/jürgen/Spiele/サターン/ディスク/Skyrend (Japan)/Skyrend (Japan).cue";
  const std::string ellipsis = "\xE2\x80\xA6";
  // A text exactly as wide as the limit is returned whole, so the limit is inclusive.
  EXPECT_EQ(ui::fit_start(path, ui::regular, 13, Width(path)), path);
  EXPECT_EQ(ui::fit_start("", ui::regular, 13, 0), "");
  for (float width : {40.0f, 90.0f, 150.0f, 222.0f, 300.0f}) {
    const std::string fitted = ui::fit_start(path, ui::regular, 13, width);
    // The ellipsis takes three bytes in UTF-8; this must hold before substr(3) can be taken as the
    // kept tail.
    ASSERT_EQ(fitted.compare(0, 3, ellipsis), 0) << width;
    const std::string tail = fitted.substr(3);
    EXPECT_TRUE(ValidUtf8(fitted)) << width;
    EXPECT_EQ(path.compare(path.size() - tail.size(), tail.size(), tail), 0) << width;
    EXPECT_LE(Width(fitted), width);
    // One more character would not fit.
    size_t longer = path.size() - tail.size() - 1;
    // Starting from the last byte of the character before the tail, this steps back over
    // continuation bytes to its lead byte, so the longer tail begins with a whole character.
    while ((static_cast<unsigned char>(path[longer]) & 0xC0) == 0x80)
      --longer;
    EXPECT_GT(Width(ellipsis + path.substr(longer)), width) << width;
  }
  // One pixel is too narrow even for the ellipsis, which is returned all the same, not an empty
  // string.
  EXPECT_EQ(ui::fit_start(path, ui::regular, 13, 1), ellipsis);
}

TEST(Widgets, ButtonPressesOnlyWhenEnabled) {
  ImGuiHarness imgui;
  EXPECT_TRUE(imgui.Click(20, 10, [] { return ui::button("Play", ui::primary, 110, true, 36); }));
  EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
  EXPECT_FALSE(imgui.Click(20, 10, [] { return ui::button("Play", ui::primary, 110, false, 36); }));
  EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
  // Outside the button.
  EXPECT_FALSE(imgui.Click(200, 10, [] { return ui::button("Play", ui::primary, 110, true, 36); }));
}

TEST(Widgets, DisabledButtonDrawnAtFortyPercent) {
  ImGuiHarness imgui;
  // The pointer rests on the button so that a hover highlight, if a disabled button had one, would
  // be part of the picture.
  imgui.MouseAt(20, 10);
  for (int frame = 0; frame < 3; ++frame)
    imgui.Frame([] { ui::button("Play", ui::primary, 110, false, 36); });
  const ImDrawData* data = ImGui::GetDrawData();
  int vertices = 0;
  for (const ImDrawList* list : data->CmdLists)
    for (const ImDrawVert& v : list->VtxBuffer) {
      ++vertices;
      // 40 percent of 255 is 102, or 0x66; every vertex counts, so label and background must both
      // be faded.
      EXPECT_LE(v.col >> IM_COL32_A_SHIFT, 0x66u);
    }
  // With nothing drawn the loop above would pass without checking anything.
  EXPECT_GT(vertices, 0);
}

TEST(Widgets, ToggleAndChipReportPresses) {
  ImGuiHarness imgui;
  EXPECT_TRUE(imgui.Click(10, 10, [] { return ui::toggle("##toggle", false); }));
  ImRect rect;
  EXPECT_TRUE(imgui.Click(10, 10, [&] { return ui::key_chip("##chip", "Return", false, 120, rect); }));
  EXPECT_FLOAT_EQ(rect.GetWidth(), 120);
  EXPECT_FLOAT_EQ(rect.GetHeight(), 34);
  // A chip that captures takes no clicks.
  EXPECT_FALSE(imgui.Click(10, 10, [&] { return ui::key_chip("##chip", "Press a key", true, 120, rect); }));
}

TEST(Widgets, DropdownChoosesAnEntry) {
  ImGuiHarness imgui;
  const std::vector<std::string> items = {"Off", "Low", "High"};
  int index = -1;
  bool chosen = false, open = false;
  auto body = [&] {
    // The call stands before "||" so that the dropdown is still drawn once chosen is true; the
    // other way round it would be skipped. The flag keeps a choice that is reported in one frame
    // only.
    chosen = ui::dropdown("##level", items, index, 200) || chosen;
    // The popup's id is the widget's id plus 7, which has to agree with the id that the dropdown
    // itself uses.
    open = ImGui::IsPopupOpen(ImGui::GetID("##level") + 7, ImGuiPopupFlags_None);
    return false;
  };
  imgui.Click(50, 18, body);
  EXPECT_EQ(index, -1);
  for (int frame = 0; frame < 3; ++frame)
    imgui.Frame(body);
  EXPECT_TRUE(open);
  EXPECT_FALSE(chosen);
  // Popup 6 px below the 36 px field, 6 px padding, 34 px rows: "Low".
  imgui.Click(50, 36 + 6 + 6 + 34 + 17, body);
  EXPECT_TRUE(chosen);
  // The click was at y = 99, and the rows start at 36 + 6 + 6 = 48. It lies 51 px into them, the
  // middle of the second 34 px row, hence index 1.
  EXPECT_EQ(index, 1);
  imgui.Frame(body);
  EXPECT_FALSE(open);
}

TEST(Focus, NextNavigableItemTakesTheFocus) {
  ImGuiHarness imgui;
  ImGuiID skipped = 0, taken = 0;
  auto body = [&] {
    ui::nav_item("Game", true, 180, false); // not navigable
    skipped = ImGui::GetItemID();
    ui::list_item("First row", false, 200);
    taken = ImGui::GetItemID();
    ui::list_item("Second row", false, 200);
  };
  imgui.Frame(body);
  // Drawing the items alone must not focus one, so the focus found later can only come from the
  // request.
  EXPECT_EQ(GImGui->NavId, 0u);
  // The request comes before the items in the same frame. The "Game" item isn't navigable and
  // leaves it pending, and the first row takes it before the second is reached.
  imgui.Frame([&] {
    ui::focus_next_item();
    body();
  });
  imgui.Frame(body);
  EXPECT_EQ(GImGui->NavId, taken);
  EXPECT_NE(GImGui->NavId, skipped);
  EXPECT_TRUE(ui::focus_shown());
  EXPECT_FALSE(ui::gamepad_in_use());
  // The request was used up.
  EXPECT_FALSE(ui::take_focus_next());
}

} // namespace
