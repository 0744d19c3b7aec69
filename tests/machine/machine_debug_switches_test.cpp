// The memory functions' debugging switches, each read from the environment
// of a fresh process: the writer statistics printed at exit and the watched
// 32-bit write.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "expect_output.h"
#include "machine/machine.h"

using namespace vantor::machine;

namespace {

TEST(DebugSwitches, WritersCountsWritesInTheRangeByProcessorAndPc) {
  ExpectOutput(
      "VANTOR_WRITERS", "6001000-6001010",
      [] {
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        m->master.pc = 0x06004000;
        m->master.Write32(0x06001000, 1);
        m->master.Write8(0x26001004, 1); // the range holds masked addresses
        m->slave.pc = 0x06005000;
        m->slave.Write16(0x0600100E, 1);
        m->master.Write32(0x06001010, 1); // the end is outside
        m->master.Write32(0x06000FFC, 1);
      },
      "^writer S 06005000: 1\nwriter M 06004000: 2\n$");
}

TEST(DebugSwitches, WatchWriteReportsThe32BitWritesToOneAddress) {
  ExpectOutput(
      "VANTOR_WATCH_WRITE", "6001000",
      [] {
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        m->master.pc = 0x06004000;
        m->master.pr = 0x06004100;
        m->master.Write32(0x26001002, 0xCAFE); // aligned, compared in the low 27 bits
        m->master.Write16(0x06001000, 1);      // 16-bit writes are not watched
        m->master.Write32(0x06001004, 1);
      },
      "^write 26001000 = 0000CAFE at PC 06004000 PR 06004100\n$");
}

} // namespace
