// The VDP1 command-table walk as the program sees it: when the draw end
// falls due for a table, which command COPR shows, the draw-end event with
// its SCU interrupt, and EDSR and LOPR across a framebuffer swap.

#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "vdp_rig.h"

using namespace vantor::machine;
using namespace vdp_rig;

namespace {

constexpr uint32_t kFbcr = 0x5D00002, kPtmr = 0x5D00004;
constexpr uint32_t kEdsr = 0x5D00010, kLopr = 0x5D00012, kCopr = 0x5D00014;
constexpr uint32_t kSpriteDrawEnd = 1u << 13;

struct Entry {
  uint32_t address;
  uint16_t control;
  uint32_t link;
};

void PutTable(Machine& m, const std::vector<Entry>& table) {
  for (const Entry& e : table)
    PutCommand(m, e.address, e.control, e.link);
}

// Three polygons and an end command.
const std::vector<Entry> kThreePolygons = {
    {0x00, kPolygon, 0}, {0x20, kPolygon, 0}, {0x40, kPolygon, 0}, {0x60, kEnd, 0}};

using Vdp1Draw = MachineTest;

TEST_F(Vdp1Draw, DrawEndTimeAndLastCommandPerTable) {
  struct Case {
    const char* name;
    std::vector<Entry> table; // over the power-on VRAM: an end command in every slot
    uint64_t drawEnd;         // cycles after the walk; 0 = no draw end
    uint32_t last;            // address of the last command walked
  } const cases[] = {
      {"power-on VRAM: an end at once", {}, 2000, 0x00},
      {"three polygons and an end", kThreePolygons, 2192, 0x60},
      {"skipped and control commands take their time too",
       {{0x00, kSkip | kPolygon, 0}, {0x20, 0x000C, 0}}, 2128, 0x40},
      {"call and return", {{0x00, kCall, 0x100}, {0x100, kPolygon, 0}, {0x120, kReturn, 0}}, 2192, 0x20},
      {"a return with nothing to return to goes on", {{0x00, kReturn, 0x200}}, 2064, 0x20},
      {"a jump", {{0x00, kJump, 0x400}, {0x400, kPolygon, 0}}, 2128, 0x420},
      {"the first entry links to itself", {{0x00, kJump | kPolygon, 0x00}}, 0, 0x00},
      {"a loop of two entries is cut at 16,384 commands",
       {{0x00, kJump, 0x20}, {0x20, kJump, 0x00}}, 0, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PutTable(m(), c.table);
    m().BusWrite16(kPtmr, 1);
    EXPECT_EQ(m().vdp.drawEnd, c.drawEnd == 0 ? 0 : m().now + c.drawEnd);
    EXPECT_EQ(m().BusRead16(kCopr), c.last / 8);
    EXPECT_EQ(m().BusRead16(kEdsr), 0) << "not ended yet";
  }
}

TEST_F(Vdp1Draw, TheDrawEndEventRaisesTheSpriteDrawEndInterrupt) {
  PutTable(m(), kThreePolygons);
  m().BusWrite16(kPtmr, 1);
  const uint64_t due = m().vdp.drawEnd;
  ASSERT_NE(due, 0u);
  while (m().vdp.drawEnd != 0) {
    ASSERT_LT(m().now, due) << "the draw end was not handled when it fell due";
    EXPECT_EQ(m().scu.ist & kSpriteDrawEnd, 0u);
    EXPECT_EQ(m().BusRead16(kEdsr), 0);
    m().Run();
  }
  EXPECT_GE(m().now, due);
  EXPECT_NE(m().scu.ist & kSpriteDrawEnd, 0u);
  EXPECT_EQ(m().BusRead16(kEdsr), 2) << "CEF";
}

TEST_F(Vdp1Draw, ASwapKeepsTheEndedFlagAndTheLastCommand) {
  PutTable(m(), kThreePolygons);
  m().BusWrite16(kPtmr, 1);
  m().Vdp1DrawEnd();
  const uint32_t shown = m().renderer->displayedFramebuffer;
  StepThrough(m(), 262, 3); // the frame change swaps in automatic mode
  EXPECT_EQ(m().renderer->displayedFramebuffer, shown ^ 1);
  EXPECT_EQ(m().BusRead16(kEdsr), 1) << "BEF only";
  EXPECT_EQ(m().BusRead16(kLopr), 0x60 / 8);

  // A second swap with no draw in between: nothing ended before it.
  StepThrough(m(), 262, 3);
  EXPECT_EQ(m().BusRead16(kEdsr), 0);
  EXPECT_EQ(m().renderer->displayedFramebuffer, shown);
}

TEST_F(Vdp1Draw, PtmrTwoDrawsAtEveryFrameChange) {
  PutTable(m(), kThreePolygons);
  m().BusWrite16(kPtmr, 2);
  m().BusWrite16(kFbcr, 0x0003); // manual: swap once
  StepThrough(m(), 262, 3);
  EXPECT_EQ(m().vdp.drawEnd, m().now + 2192) << "drawn right after the swap";
  m().Vdp1DrawEnd();
  StepThrough(m(), 262, 3);
  EXPECT_EQ(m().vdp.drawEnd, 0u) << "no change without an FBCR write in manual mode, so no draw";
}

} // namespace
