// Branch instructions and delay slots, run as an assembled guest program.

#include <gtest/gtest.h>

#include "interp_rig.h"

using namespace interp_test;

TEST(InterpBranch, BranchesAndDelaySlotsTakeTheExpectedPaths) {
  GuestRig rig("interp_branch");
  ASSERT_TRUE(rig.RunTo("end"));
  // Address rows take their values from the program's labels, so they follow the guest code when
  // it moves. A return address lies 4 bytes past its call, behind the 2-byte branch and its 2-byte
  // slot. BSRF uses that same address as the base of its displacement.
  const Expect results[] = {
      {"bra runs its slot and skips", 1},
      {"backward bf loop of 5", 15},
      {"bt taken, bf not taken, bt not taken", 6},
      {"bt/s taken runs the slot, bf/s not taken runs on", 7},
      {"bsr and rts run both slots", 3},
      {"bsr sets pr past the slot", rig.At("bsr_return")},
      {"jsr and rts", 3},
      {"jmp runs its slot", 7},
      {"braf counts from the branch + 4", 1},
      {"bsrf and rts", 3},
      {"bsrf sets pr past the slot", rig.At("bsrf_base")},
      {"mov.l @(disp,pc) in a slot", 0x600DF00D},
      {"mova in a slot", rig.At("pcrel_word") + 4},
      {"mov.w @(disp,pc) in a slot", 0x1234},
      {"branch in a slot keeps the old target", 1},
  };
  ExpectResults(rig, results);
}
