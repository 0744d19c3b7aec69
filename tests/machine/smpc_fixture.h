#pragma once
// A machine whose processors wait in an idle loop in work RAM (both reset
// vectors lead there), with helpers that issue SMPC commands the way a
// program does and run the scheduler until they complete.

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/big_endian.h"
#include "machine/machine.h"
#include "machine_fixture.h"
#include "support/guest.h"

constexpr uint32_t kStackTop = 0x06002000;

// Run steps until now reaches at least the given time.
inline void RunTo(vantor::machine::Machine& m, uint64_t time) {
  for (int steps = 0; m.now < time; ++steps) {
    ASSERT_LT(steps, 100000) << "time does not advance";
    m.Run();
  }
}

class SmpcTest : public MachineTest {
protected:
  void SetUp() override {
    MachineTest::SetUp();
    uint8_t vectors[8];
    vantor::machine::PutLong(vectors, IdleLoop());
    vantor::machine::PutLong(vectors + 4, kStackTop);
    m().LoadRom(vectors, sizeof vectors);
    m().Reset(true);
    testing_support::IdleGuest().PlaceIn(m());
  }

  // Where the idle guest waits.
  static uint32_t IdleLoop() { return testing_support::IdleGuest().Symbol("_start"); }

  // SF set, then the command, as programs issue them.
  void Issue(uint8_t command) {
    m().BusWrite8(0x0100063, 1);
    m().BusWrite8(0x010001F, command);
  }

  // Runs until the command in progress completes, checking that it does not
  // complete early; returns the time of completion.
  uint64_t Complete() {
    const uint64_t due = m().smpc.commandDue;
    EXPECT_NE(due, 0u) << "no command in progress";
    for (int steps = 0; m().smpc.commandDue != 0; ++steps) {
      if (steps > 100000) {
        ADD_FAILURE() << "the command never completes";
        break;
      }
      EXPECT_LT(m().now, due) << "completed early";
      EXPECT_EQ(m().smpc.sf, 1);
      m().Run();
    }
    return m().now;
  }
};
