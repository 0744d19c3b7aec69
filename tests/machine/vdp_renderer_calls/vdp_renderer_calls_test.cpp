// What the renderer is told, and when: the video reset, a frame's lines and
// events, the display-mode latch, the swap and erase rules of the frame
// change, and the VDP1 command-table walk, command by command.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/machine.h"
#include "recording_renderer.h"
#include "vdp_rig.h"

using namespace vantor::machine;
using namespace vdp_rig;
using recording::Call;
using recording::g_calls;
using recording::Op;

namespace {

constexpr uint32_t kTvmd = 0x5F80000;
constexpr uint32_t kTvmr = 0x5D00000, kFbcr = 0x5D00002, kPtmr = 0x5D00004;

class RendererCalls : public ::testing::Test {
protected:
  // The log is global and outlives each machine. It is cleared after construction and before the
  // reset, so it begins with the calls of the reset. Tests with case tables call this again to get
  // a new machine for each case.
  void SetUp() override {
    machine = std::make_unique<Machine>();
    recording::Clear();
    machine->Reset(true);
  }
  Machine& m() { return *machine; }
  std::unique_ptr<Machine> machine;
};

// The calls of the log that are of the given kinds.
std::vector<Call> Only(std::initializer_list<Op> ops) {
  // The log order is kept, so comparing the result also checks the order between the chosen kinds.
  // An op listed twice would add its calls twice.
  std::vector<Call> kept;
  for (const Call& call : g_calls) {
    for (Op op : ops) {
      if (call.op == op)
        kept.push_back(call);
    }
  }
  return kept;
}

// The reset writes 0 to all 256 VDP2 registers, at byte offsets 0 to 510, before it sets the field
// and the resolution.
TEST_F(RendererCalls, VideoReset) {
  std::vector<Call> expected = {{Op::kReset, 1}};
  for (uint32_t r = 0; r < 512; r += 2)
    expected.push_back({Op::kWriteVdp2Reg, r, 0});
  expected.push_back({Op::kSetField, 1});
  expected.push_back({Op::kSetResolution, 320, 224, 0});
  EXPECT_EQ(Only({Op::kReset, Op::kWriteVdp2Reg, Op::kSetField, Op::kSetResolution}), expected);
}

TEST_F(RendererCalls, AFrameOfDisplayLinesAndEvents) {
  StepToFrameStart(m()); // the first frame change has decided an erase
  recording::Clear();
  StepToFrameStart(m());
  std::vector<Call> expected;
  for (uint32_t line = 1; line < 224; ++line)
    expected.push_back({Op::kRenderLine, line});
  expected.push_back({Op::kEndFrame});                 // line 232 begins
  expected.push_back({Op::kEraseFramebuffer, 0});      // the erase decided at the last change
  expected.push_back({Op::kLatchDisplayMode});         // line 255
  expected.push_back({Op::kBeginFrame});               // line 262
  expected.push_back({Op::kSwapFramebuffer});          // end of the frame's last line
  expected.push_back({Op::kRenderLine, 0});
  // Compares the whole log without a filter, so an extra call of any kind fails the test too.
  EXPECT_EQ(g_calls, expected);
}

TEST_F(RendererCalls, ADisplayModeChangeReachesTheRendererAtTheLatchLine) {
  struct Case {
    const char* name;
    uint16_t first, second; // TVMD written before this frame's latch, then again
    std::vector<Call> expected;
  } const cases[] = {
      {"a new mode", 0x0000, 0x0001,
       {{Op::kWriteVdp2Reg, 0, 1}, {Op::kSetResolution, 352, 224, 0}, {Op::kLatchDisplayMode}}},
      {"the same value again", 0x0001, 0x0001,
       {{Op::kWriteVdp2Reg, 0, 1}, {Op::kLatchDisplayMode}}},
      {"exclusive", 0x0000, 0x0004,
       {{Op::kWriteVdp2Reg, 0, 4}, {Op::kSetResolution, 320, 480, 1}, {Op::kLatchDisplayMode}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    m().BusWrite16(kTvmd, c.first);
    // Carries the first value past a latch, so that the second is compared with a mode already in
    // force. Writing 0x0001 over 0x0001 therefore latches without a SetResolution call.
    StepToFrameStart(m());
    StepThrough(m(), 100, 0);
    recording::Clear();
    m().BusWrite16(kTvmd, c.second);
    StepThrough(m(), 254, 2);
    EXPECT_EQ(Only({Op::kSetResolution, Op::kLatchDisplayMode}), std::vector<Call>{}) << "not yet";
    StepThrough(m(), 254, 3);
    EXPECT_EQ(Only({Op::kWriteVdp2Reg, Op::kSetResolution, Op::kLatchDisplayMode}), c.expected);
  }
}

// Each case writes registers at up to three moments, then logs one frame change and the following
// frame-done point. In automatic mode every change swaps and leaves an erase for the frame-done
// point. In manual mode a change acts only if FBCR was written since the last one.
TEST_F(RendererCalls, FrameChangeSwapAndEraseRules) {
  struct Write {
    uint32_t address;
    uint16_t value;
  };
  struct Case {
    const char* name;
    std::vector<Write> inFrame0;     // right after the reset
    std::vector<Write> beforeVblank; // frame 1, line 100
    std::vector<Write> inVblank;     // frame 1, line 240
    // From frame 1's line 240 to frame 2's frame-done point.
    std::vector<Call> expected;
  };
  const Call swap = {Op::kSwapFramebuffer}, endFrame = {Op::kEndFrame};
  const Call erase = {Op::kEraseFramebuffer, 0};
  // The pixel budget tells this erase from the one at the frame-done point, which is logged with
  // 0. It comes just before the swap.
  const Call vblankErase = {Op::kEraseFramebuffer, 62205}; // (1708 - 113) x 39 lines
  const Call begin = {Op::kBeginDrawing}, end = {Op::kEndDrawing};
  const Case cases[] = {
      {"automatic, FBCR never written", {}, {}, {}, {swap, endFrame, erase}},
      {"automatic, FBCR written", {}, {}, {{kFbcr, 0x0000}}, {swap, endFrame, erase}},
      {"manual swap", {}, {}, {{kFbcr, 0x0003}}, {swap, endFrame}},
      {"manual erase: done at the next frame-done point", {}, {}, {{kFbcr, 0x0002}}, {endFrame, erase}},
      {"manual, FBCR not written since the last change", {{kFbcr, 0x0003}}, {}, {}, {endFrame}},
      {"erase in V-blank", {}, {{kTvmr, 0x0008}}, {}, {vblankErase, swap, endFrame, erase}},
      {"erase in V-blank set after the V-blank-in line waits a frame", {}, {}, {{kTvmr, 0x0008}},
       {swap, endFrame, erase}},
      {"erase in V-blank with a manual swap", {}, {{kTvmr, 0x0008}, {kFbcr, 0x0003}}, {},
       {vblankErase, swap, endFrame}},
      {"PTMR 2 draws right after the swap", {}, {}, {{kPtmr, 0x0002}}, {swap, begin, end, endFrame, erase}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const Write& w : c.inFrame0)
      m().BusWrite16(w.address, w.value);
    StepToFrameStart(m());
    StepThrough(m(), 100, 0);
    for (const Write& w : c.beforeVblank)
      m().BusWrite16(w.address, w.value);
    StepThrough(m(), 240, 0);
    for (const Write& w : c.inVblank)
      m().BusWrite16(w.address, w.value);
    recording::Clear();
    StepThrough(m(), 262, 3);
    StepThrough(m(), 231, 3);
    EXPECT_EQ(Only({Op::kSwapFramebuffer, Op::kEraseFramebuffer, Op::kEndFrame, Op::kBeginDrawing,
                    Op::kEndDrawing}),
              c.expected);
  }
}

// The budget is the dots of a line less 113, times the lines in V-blank. For TVMD 0x0010 that is
// (1708 - 113) x 23 = 36685. Interlace alternates between frames of 38 and 39 such lines, which is
// why two changes in a row are checked.
TEST_F(RendererCalls, EraseInVblankBudgetPerMode) {
  struct Case {
    uint16_t tvmd;
    uint64_t budgets[2]; // two frame changes in a row
  } const cases[] = {
      {0x0000, {62205, 62205}},
      {0x0001, {66573, 66573}}, // (1820 - 113) x 39
      {0x0010, {36685, 36685}}, // 240 lines: 23 lines of V-blank
      {0x0004, {33255, 33255}}, // exclusive: (852 - 113) x 45
      {0x00C0, {60610, 62205}}, // the shorter interlace frame has 38
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TVMD " << std::hex << c.tvmd);
    SetUp();
    m().BusWrite16(kTvmd, c.tvmd);
    m().BusWrite16(kTvmr, 0x0008);
    // Passes the first frame change unlogged, so that both measured frames run from one frame
    // start to the next with the mode in force.
    StepToFrameStart(m());
    recording::Clear();
    StepToFrameStart(m());
    StepToFrameStart(m());
    // Each change also decides an erase, done at the next frame-done point.
    const std::vector<Call> expected = {{Op::kEraseFramebuffer, 0}, {Op::kEraseFramebuffer, c.budgets[0]},
                                        {Op::kEraseFramebuffer, 0}, {Op::kEraseFramebuffer, c.budgets[1]}};
    EXPECT_EQ(Only({Op::kEraseFramebuffer}), expected);
  }
}

struct Entry {
  uint32_t address;
  uint16_t control;
  uint32_t link;
};

// Only one return address is held. In the second-call case, 0x00 saves 0x20, the call at 0x200
// leaves that in place, and 0x400 returns to 0x20. The return there finds nothing saved and goes
// on to the end command at 0x40. In the wrap case the entry at 0x00 is drawn twice: first its
// return has no address, then it goes to the 0x40 saved by the call at 0x20.
TEST_F(RendererCalls, CommandTableWalk) {
  struct Case {
    const char* name;
    std::vector<Entry> table; // over the power-on VRAM: an end command in every slot
    std::vector<uint32_t> drawn;
  } const cases[] = {
      {"in table order", {{0x00, kPolygon, 0}, {0x20, 0x0000, 0}, {0x40, 0x0006, 0}}, {0x00, 0x20, 0x40}},
      {"skipped commands and types 12 to 15 are passed over",
       {{0x00, 0x0000, 0},
        {0x20, kSkip | 0x0000, 0},
        {0x40, 0x000B, 0},
        {0x60, 0x000C, 0},
        {0x80, 0x000F, 0},
        {0xA0, 0x0008, 0}},
       {0x00, 0x40, 0xA0}},
      {"a jump", {{0x00, kJump | kPolygon, 0x1000}, {0x1000, kPolygon, 0}}, {0x00, 0x1000}},
      {"a link is taken to its 32-byte entry", {{0x00, kJump | kPolygon, 0x1010}, {0x1000, kPolygon, 0}},
       {0x00, 0x1000}},
      {"call and return",
       {{0x00, kCall | kPolygon, 0x200}, {0x200, kPolygon, 0}, {0x220, kReturn | kPolygon, 0},
        {0x20, kPolygon, 0}},
       {0x00, 0x200, 0x220, 0x20}},
      {"a second call keeps the first return address",
       {{0x00, kCall | kPolygon, 0x200}, {0x200, kCall | kPolygon, 0x400}, {0x400, kReturn | kPolygon, 0},
        {0x20, kReturn | kPolygon, 0}},
       {0x00, 0x200, 0x400, 0x20}},
      {"the table wraps at the end of VRAM",
       {{0x00, kReturn | kPolygon, 0}, {0x20, kCall | kPolygon, 0x7FFE0}, {0x7FFE0, kPolygon, 0}},
       {0x00, 0x20, 0x7FFE0, 0x00}},
      {"an entry that links to itself is drawn once", {{0x00, kJump | kPolygon, 0x00}}, {0x00}},
      {"the end command at once", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const Entry& e : c.table)
      PutCommand(m(), e.address, e.control, e.link);
    recording::Clear();
    // Writing 1 to PTMR walks the table within the write itself, so the complete log is ready on
    // the next line.
    m().BusWrite16(kPtmr, 1);
    std::vector<Call> expected = {{Op::kBeginDrawing}};
    for (uint32_t address : c.drawn)
      expected.push_back({Op::kDrawCommand, address});
    expected.push_back({Op::kEndDrawing});
    expected.push_back({Op::kWriteVdp1Reg, 0x04, 1}); // after the machine's own handling
    EXPECT_EQ(g_calls, expected);
  }
}

TEST_F(RendererCalls, AnEndlessTableIsCutAt16384Commands) {
  PutCommand(m(), 0x00, kJump | kPolygon, 0x20);
  PutCommand(m(), 0x20, kJump | kPolygon, 0x00);
  recording::Clear();
  // Called directly and not through PTMR, so no register write is logged and the count is the
  // 16,384 commands plus the begin and end calls.
  m().Vdp1Draw();
  // Has to stop the test on a mismatch, since front() and back() need a log that is not empty and
  // the loop indexes up to 16384.
  ASSERT_EQ(g_calls.size(), 16384u + 2);
  EXPECT_EQ(g_calls.front(), Call{Op::kBeginDrawing});
  EXPECT_EQ(g_calls.back(), Call{Op::kEndDrawing});
  // Entry 0 of the log is the begin call, so command i is at index i. Odd ones are at address 0x00
  // and even ones at 0x20. The assertion ends the test at the first wrong command instead of
  // reporting thousands.
  for (size_t i = 1; i <= 16384; ++i)
    ASSERT_EQ(g_calls[i], (Call{Op::kDrawCommand, (i - 1) % 2 * 0x20})) << "command " << i;
}

} // namespace
