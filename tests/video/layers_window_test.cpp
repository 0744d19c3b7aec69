// Window masks for a table of window set-ups: inside and outside areas,
// AND and OR logic, line windows, the resolution and interlace rules, the
// sprite window, every mask's own registers and the widescreen margins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video_rig.h"

using namespace vantor::video;

namespace {

// Checks which dots of a line the renderer's window masks hide, written as range text such as
// "50-149". Each case puts window positions and control bits into registers through the rig, has
// the renderer work out one row's masks, and turns a mask into text for comparison. Registers keep
// their values until written again, so each test either clears them between cases or rewrites the
// ones it depends on. The later tests set the renderer's mode, resolution, sprite flags or margin
// directly, and these too must be in place before the row is worked out.
struct Write {
  uint32_t offset;
  uint16_t value;
};

using namespace vantor::video::vdp2reg;
// The first of each window's four position registers.
enum : uint32_t { kW0 = kWpsx0, kW1 = kWpsx1 };
// WCTL bits of one user.
enum : uint16_t {
  // An area bit picks the side that hides: clear hides the inside of the window, set the outside.
  // It does nothing until its "on" bit is set. With kAnd a dot is hidden where all enabled windows
  // hide it; without it one is enough. Each user has one byte, so a second user of the same
  // register sits 8 bits higher.
  kW0Area = 0x01, kW0On = 0x02, kW1Area = 0x04, kW1On = 0x08, kSpriteArea = 0x10, kSpriteOn = 0x20, kAnd = 0x80,
};

// Hidden dots as ranges, "a-b,c-d".
std::string Hidden(const uint8_t* mask, uint32_t count) {
  // Both ends of a range are included: a mask of 0,1,1,0,1 gives "1-2,4-4". A mask that hides
  // nothing gives an empty string.
  std::string text;
  for (uint32_t i = 0; i < count;) {
    if (!mask[i]) {
      ++i;
      continue;
    }
    uint32_t end = i;
    // The bound is tested before the read, so a run that reaches the last dot doesn't read past
    // `count`.
    while (end + 1 < count && mask[end + 1])
      ++end;
    text += (text.empty() ? "" : ",") + std::to_string(i) + "-" + std::to_string(end);
    i = end + 1;
  }
  return text;
}

// The four position registers lie two bytes apart in the order start X, start Y, end X, end Y. End
// positions belong to the window.
std::vector<Write> Window(uint32_t base, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
  return {{base, x0}, {base + 2, y0}, {base + 4, x1}, {base + 6, y1}};
}

struct WindowCase {
  const char* what;
  std::vector<Write> writes;
  uint32_t row;
  const char* hidden; // NBG0's mask
};

class WindowMasks : public ::testing::Test {
protected:
  video_testing::VideoRig rig;

  // Writes go out in order, so a later write to the same register wins.
  void Apply(const std::vector<Write>& writes) {
    for (const Write& w : writes)
      rig.Reg(w.offset, w.value);
  }
  std::string Nbg0(uint32_t row) {
    // The masks hold one row at a time, so the row has to be worked out before entry 1, NBG0's
    // mask, is read.
    rig.r().WindowLines(row);
    return Hidden(rig.r().windowMasks[1], rig.r().width);
  }
  void ExpectCases(const std::vector<WindowCase>& cases) {
    for (const WindowCase& c : cases) {
      SCOPED_TRACE(c.what);
      // Clears the registers so that no window or control bit of the previous case stays on.
      for (uint32_t offset = 0; offset < 512; offset += 2)
        rig.Reg(offset, 0);
      // Default window for cases that don't bring their own: rows 10 to 20, and X 100 to 299,
      // which at normal resolution halves to dots 50 to 149. It goes before the case's writes so
      // that they can replace it.
      Apply(Window(kW0, 100, 10, 299, 20));
      Apply(c.writes);
      EXPECT_EQ(Nbg0(c.row), c.hidden);
    }
  }
};

TEST_F(WindowMasks, RectangleWindowsWithAndOrLogic) {
  const std::vector<Write> w1Everywhere = Window(kW1, 0, 0, 639, 300);
  // In dots W0 covers 0-199 and W1 100-319, so they overlap in 100-199.
  std::vector<Write> both = Window(kW0, 0, 0, 399, 300);
  for (const Write& w : Window(kW1, 200, 0, 639, 300))
    both.push_back(w);
  // In dots W0 covers 0-49 and W1 200-249, with a gap between them.
  std::vector<Write> apart = Window(kW0, 0, 0, 99, 300);
  for (const Write& w : Window(kW1, 400, 0, 499, 300))
    apart.push_back(w);
  // Takes the list by value, so the shared lists above stay as they are for the next case.
  auto with = [](std::vector<Write> writes, uint16_t wctla) {
    writes.push_back({kWctla, wctla});
    return writes;
  };
  ExpectCases({
      {"no window enabled, AND logic", {{kWctla, kAnd | kW0Area}}, 15, ""},
      {"no window enabled, OR logic", {{kWctla, kW0Area}}, 15, ""},
      {"OR: inside W0", {{kWctla, kW0On}}, 15, "50-149"},
      {"OR: outside W0", {{kWctla, kW0On | kW0Area}}, 15, "0-49,150-319"},
      {"OR: outside W0 on a row outside it", {{kWctla, kW0On | kW0Area}}, 30, "0-319"},
      {"OR: inside W0 on a row outside it", {{kWctla, kW0On}}, 30, ""},
      {"OR: first and last row of W0", {{kWctla, kW0On}}, 20, "50-149"},
      {"AND: inside W0 on a row outside it shows the whole line, whatever W1 says", with(w1Everywhere, kAnd | kW0On | kW1On), 30, ""},
      {"AND: where both windows overlap", with(both, kAnd | kW0On | kW1On), 15, "100-199"},
      {"AND: inside W0 and outside W1", with(both, kAnd | kW0On | kW1On | kW1Area), 15, "0-99"},
      {"OR: either window", with(apart, kW0On | kW1On), 15, "0-49,200-249"},
      {"normal resolution: X 0 to 639 covers dots 0 to 319", with(Window(kW0, 0, 0, 639, 20), kW0On), 15, "0-319"},
      {"an end before the start covers nothing", with(Window(kW0, 300, 0, 100, 20), kW0On), 15, ""},
  });
}

TEST_F(WindowMasks, LineWindowsTakeEachRowFromVram) {
  // Table at 0x20000 + 4 x row: start, end.
  const std::vector<Write> table = {{kLwta0u, 0x8001}, {kLwta0l, 0x0000}};
  struct Entry {
    const char* what;
    uint16_t start, end, wctla;
    const char* hidden;
  };
  const Entry entries[] = {
      {"the row's own range", 20, 59, kW0On, "10-29"},
      {"a negative end, area inside: nothing hidden", 20, 0xFFFF, kW0On, ""},
      {"a negative end, area outside: everything hidden", 20, 0xFFFF, kW0On | kW0Area, "0-319"},
      {"a negative start counts from 0", 0xFFF0, 39, kW0On, "0-19"},
      {"an end past the line stops at its last dot", 600, 2000, kW0On, "300-319"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.what);
    rig.Poke16(0x20000 + 4 * 15, e.start);
    rig.Poke16(0x20000 + 4 * 15 + 2, e.end);
    // Row 16 gets a negative end, an empty range, so reading the wrong row's entry would show.
    rig.Poke16(0x20000 + 4 * 16, 0);
    rig.Poke16(0x20000 + 4 * 16 + 2, 0xFFFF);
    // X is left at 0 here, so the expected ranges have to come from the table; Y 0 to 100 takes in
    // both rows tested.
    Apply(Window(kW0, 0, 0, 0, 100));
    Apply(table);
    rig.Reg(kWctla, e.wctla);
    EXPECT_EQ(Nbg0(15), e.hidden);
  }
  rig.Reg(kWctla, kW0On);
  EXPECT_EQ(Nbg0(16), "") << "the next row has its own entry";
}

TEST_F(WindowMasks, ResolutionAndInterlaceScaleTheWindow) {
  Apply(Window(kW0, 100, 10, 299, 20));
  rig.Reg(kWctla, kW0On);
  rig.Reg(kTvmd, 0x0002);
  rig.r().SetResolution(640, 224, false);
  EXPECT_EQ(Nbg0(15), "100-299") << "high resolution uses X as it is";

  rig.Reg(kTvmd, 0x0080); // single-density interlace: window Y counts field lines
  rig.r().SetResolution(320, 448, false);
  // The window's Y bounds are doubled, 10 to 20 becoming rows 20 to 40. Halving the row instead
  // would wrongly take in row 41, as 41 / 2 is 20.
  EXPECT_EQ(Nbg0(19), "");
  EXPECT_EQ(Nbg0(20), "50-149");
  EXPECT_EQ(Nbg0(40), "50-149");
  EXPECT_EQ(Nbg0(41), "");
  rig.Reg(kTvmd, 0x00C0); // double density: Y as it is
  // Row 21 would be inside the doubled bounds, so the empty mask tells the two interlace modes
  // apart.
  EXPECT_EQ(Nbg0(21), "");
}

TEST_F(WindowMasks, SpriteWindowFollowsTheSpriteMsbFlags) {
  auto& msb = rig.r().spriteMsb;
  std::fill(msb.begin(), msb.end(), 0);
  // The end of the fill is exclusive: dots 5 to 9 are flagged.
  std::fill(msb.begin() + 5, msb.begin() + 10, 1);
  Apply(Window(kW0, 0, 0, 19, 100));
  const std::vector<WindowCase> cases = {
      {"OR: where the sprite MSB is set", {{kWctla, kSpriteOn}}, 15, "5-9"},
      {"OR: where it is clear", {{kWctla, kSpriteOn | kSpriteArea}}, 15, "0-4,10-319"},
      {"AND with W0", {{kWctla, kAnd | kSpriteOn | kW0On}}, 15, "5-9"},
      {"AND with the outside of W0", {{kWctla, kAnd | kSpriteOn | kW0On | kW0Area}}, 15, ""},
      {"OR with W0", {{kWctla, kSpriteOn | kW0On}}, 15, "0-9"},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rewrites the whole of WCTLA, so W0, dots 0-9, can stay set up across the loop.
    Apply(c.writes);
    EXPECT_EQ(Nbg0(c.row), c.hidden);
  }
}

// In GPU mode the sprites are drawn on the GPU: a layer's mask keeps what
// W0 and W1 decide, and the dots where the sprite window has the last word
// are marked for the composition.
TEST_F(WindowMasks, GpuModeLeavesTheSpriteWindowToTheComposition) {
  Renderer& r = rig.r();
  r.gpu = 1;
  auto& msb = r.spriteMsb;
  std::fill(msb.begin(), msb.end(), 1); // never read in GPU mode
  Apply(Window(kW0, 0, 0, 19, 100));
  struct Case {
    const char* what;
    uint16_t wctla;
    uint32_t row;
    // `hidden` and `decides` don't overlap; a dot in neither of them shows whatever the sprites
    // do.
    const char* hidden;
    const char* decides;
  };
  const Case cases[] = {
      {"the sprite window alone decides every dot", kSpriteOn, 15, "", "0-319"},
      {"OR with W0: W0 hides its dots, the sprite window the others", kSpriteOn | kW0On, 15, "0-9", "10-319"},
      {"AND with W0: the sprite window decides inside W0", kAnd | kSpriteOn | kW0On, 15, "", "0-9"},
      {"AND, the row outside W0: nothing can hide", kAnd | kSpriteOn | kW0On, 120, "", ""},
      {"OR, the row outside W0's outside: all hidden", kSpriteOn | kW0On | kW0Area, 120, "0-319", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reg(kWctla, c.wctla);
    EXPECT_EQ(Nbg0(c.row), c.hidden);
    EXPECT_EQ(Hidden(r.spriteWindowDots[1], r.width), c.decides);
    // The marks are present whenever the sprite window is enabled, even on a row where no dot is
    // marked.
    EXPECT_NE(r.SpriteWindowDots(1), nullptr);
  }
  rig.Reg(kWctla, kW0On);
  EXPECT_EQ(r.SpriteWindowDots(1), nullptr) << "no sprite window, no marks";
}

TEST_F(WindowMasks, EachMaskReadsItsOwnWindowControl) {
  Apply(Window(kW0, 0, 0, 99, 100));   // dots 0-49
  Apply(Window(kW1, 200, 0, 299, 100)); // dots 100-149
  rig.Reg(kWctlb, kW1On << 8);          // NBG3: W1
  // The shift binds before the OR: 0x02 | 0x08 << 8 is 0x0802, W0 in the low byte and W1 in the
  // high one.
  rig.Reg(kWctlc, kW0On | kW1On << 8);  // RBG0: W0; sprite: W1
  rig.Reg(kWctld, kW0On | kW0Area);     // rotation parameters: outside W0
  rig.r().SpriteWindowLine(15);
  rig.r().WindowLines(15);
  const uint8_t (&masks)[7][kLineDots] = rig.r().windowMasks;
  EXPECT_EQ(Hidden(masks[0], 320), "0-49");
  EXPECT_EQ(Hidden(masks[1], 320), "");
  EXPECT_EQ(Hidden(masks[4], 320), "100-149");
  EXPECT_EQ(Hidden(masks[5], 320), "50-319");
  EXPECT_EQ(Hidden(masks[6], 320), "100-149");
}

TEST_F(WindowMasks, WidescreenMarginsContinueTheEdges) {
  Renderer& r = rig.r();
  r.gpu = 1;
  r.wideMargin = 4;
  Apply(Window(kW0, 0, 0, 99, 100));
  rig.Reg(kWctla, kW0On);
  rig.Reg(kWctlc, kW0On << 8 | kW0Area << 8); // sprite: outside W0
  rig.Reg(kWctld, kW0On);
  r.SpriteWindowLine(15);
  r.WindowLines(15);
  // The mask is 4 + 320 + 4 dots wide. W0's dots 0-49 move to 4-53, and the left margin repeats
  // the hidden edge dot, giving 0-53.
  EXPECT_EQ(Hidden(r.windowMasks[1], 328), "0-53");
  EXPECT_EQ(Hidden(r.windowMasks[6], 328), "54-327");
  EXPECT_EQ(Hidden(r.windowMasks[5], 328), "0-49") << "the rotation-parameter mask stays unwidened";

  rig.Reg(kTvmd, 0x0002); // above 352 dots the margin counts double
  r.SetResolution(640, 224, false);
  r.WindowLines(15);
  // The margin is now 8 dots a side, 656 in all. X is used as it is, so dots 0-99 move to 8-107
  // and the left margin fills 0-7.
  EXPECT_EQ(Hidden(r.windowMasks[1], 656), "0-107");
}

} // namespace
