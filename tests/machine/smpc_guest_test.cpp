// Guest programs that drive the SMPC as a game does: a status and pad
// read-out with a continue request, and the slave processor switched on and
// off before an NMI that the SMPC raises.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "smpc_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;
using testing_support::GuestProgram;
using testing_support::LoadGuest;

namespace {

class SmpcGuests : public MachineTest {
protected:
  // Loads the program; both processors' reset vectors lead to the entry
  // point named, the master starts at _start.
  GuestProgram Start(const char* name, const char* resetEntry) {
    GuestProgram program = LoadGuest(name);
    uint8_t vectors[8];
    PutLong(vectors, program.Symbol(resetEntry));
    PutLong(vectors + 4, kStackTop);
    m().LoadRom(vectors, sizeof vectors);
    m().Reset(true);
    program.PlaceIn(m());
    m().master.pc = program.Symbol("_start");
    m().master.r[15] = kStackTop;
    return program;
  }

  uint32_t Long(uint32_t address) {
    const uint8_t* p = m().ramHigh + (address & 0xFFFFF);
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  std::vector<uint8_t> Bytes(uint32_t address, size_t count) {
    const uint8_t* p = m().ramHigh + (address & 0xFFFFF);
    return std::vector<uint8_t>(p, p + count);
  }
};

TEST_F(SmpcGuests, StatusThenBothPadsAtTheFramePoint) {
  const GuestProgram program = Start("smpc_pads", "_start");
  m().readPad = [](int port) { return static_cast<uint16_t>(port == 0 ? 0x0800 | 0x0080 : 0x1000); };
  // The pad data come with the frame point, 16 lines before V-blank in.
  for (int steps = 0; Long(program.Symbol("done")) == 0 && steps < 10000; ++steps)
    m().Run();
  ASSERT_EQ(Long(program.Symbol("done")), 1u);
  EXPECT_EQ(m().vdp.line, 208);

  const std::vector<uint8_t> status = {
      0xC0,                                     // reset disabled
      0x19, 0x96, 0x11, 0x01, 0x00, 0x00, 0x00, // 1996-01-01, Monday, 00:00:00
      0x00, 0x04, 0x34, 0x00,                   // cartridge, area, system status
      0x00, 0x00, 0x00, 0x00,                   // system memory
      0x60,                                     // SR: status, pad data to follow
  };
  const std::vector<uint8_t> pads = {0xF1, 0x02, 0xF7, 0x7F, 0xF1, 0x02, 0xEF, 0xFF, 0xC0};
  const uint32_t results = program.Symbol("results");
  EXPECT_EQ(Bytes(results, status.size()), status);
  EXPECT_EQ(Bytes(results + status.size(), pads.size()), pads);
  EXPECT_NE(m().scu.ist & 1u << 7, 0u) << "the system-manager interrupt";
  EXPECT_EQ(m().smpcCommands[0x10], 1u);
}

TEST_F(SmpcGuests, SlaveOnAndOffThenAnNmi) {
  const GuestProgram program = Start("smpc_slave", "slave_start");
  for (int frame = 0; frame < 3 && Long(program.Symbol("done")) == 0; ++frame)
    m().RunFrame();
  ASSERT_EQ(Long(program.Symbol("done")), 1u);
  EXPECT_FALSE(m().slaveOn);
  EXPECT_NE(Long(program.Symbol("counter")), 0u) << "the slave ran";
  EXPECT_EQ(Long(program.Symbol("nmi_taken")), 1u);
  EXPECT_EQ(m().master.nmiRequest, 0) << "taken";
  EXPECT_EQ(m().smpc.oreg[31], 0x18);
  for (uint8_t command : {0x02, 0x03, 0x18})
    EXPECT_EQ(m().smpcCommands[command], 1u) << static_cast<int>(command);

  const uint32_t stopped = Long(program.Symbol("counter"));
  m().RunFrame();
  EXPECT_EQ(Long(program.Symbol("counter")), stopped) << "the slave stays off";
}

} // namespace
