// Data transfer instructions, run as an assembled guest program.

#include <gtest/gtest.h>

#include "interp_rig.h"

using namespace interp_test;

// Runs the whole guest program once, then checks it in two ways: the values its loads and moves
// produced go through ExpectResults, and the bytes its stores wrote are read back directly from
// guest memory. The last loop looks at the gaps between those stores, so an access that is too
// wide or lands at the wrong address shows up too.
TEST(InterpTransfer, LoadsStoresAndMovesLeaveExpectedValues) {
  GuestRig rig("interp_transfer");
  ASSERT_TRUE(rig.RunTo("end"));
  const uint32_t data = rig.At("data"), scratch = rig.At("scratch");
  // The pointer results are sums of access sizes: a byte, a word and a long word read with
  // post-increment advance by 1 + 2 + 4 = 7.
  const Expect results[] = {
      {"mov.b @rm sign-extends", 0xFFFFFF80},
      {"mov.w @rm sign-extends", 0xFFFF8081},
      {"mov.l @rm", 0x80818283},
      {"mov.b @(r0,rm)", 0x00000004},
      {"mov.w @(r0,rm)", 0x00000485},
      {"mov.l @(r0,rm)", 0x04850687},
      {"mov.b @(disp,rm),r0", 0xFFFFFF83},
      {"mov.w @(disp,rm),r0", 0x00000687},
      {"mov.l @(disp,rm),rn", 0x11223344},
      {"mov.b @(disp,gbr),r0", 0xFFFFFF85},
      {"mov.w @(disp,gbr),r0", 0x00003344},
      {"mov.l @(disp,gbr),r0", 0x55667788},
      {"post-increment steps by size", data + 7},
      {"mov.l @r3+,r3 keeps the loaded value", 0x11223344},
      {"pre-decrement steps by size", scratch + 33},
      {"mov.l r3,@-r3 decrements once", scratch + 40},
      {"mov #-2", 0xFFFFFFFE},
      {"mov #127", 0x0000007F},
      {"mov.w @(disp,pc) sign-extends", 0xFFFF8001},
      {"mov.l @(disp,pc)", 0xCAFEF00D},
      {"mova", rig.At("long_literal")},
      {"movt with T set", 1},
      {"movt with T clear", 0},
      {"swap.b", 0x12347856},
      {"swap.w", 0x56781234},
      {"xtrct", 0x5678AABB},
      {"mov rm,rn", 0x12345678},
  };
  ExpectResults(rig, results);

  struct Stored {
    const char* what;
    uint32_t offset;
    int size;
    uint32_t value;
  };
  // Byte and word stores keep the low end of 0x12345678, giving 0x78 and 0x5678. The pre-decrement
  // stores run downwards from scratch + 40: the long word lands at 36, the word at 34 and the byte
  // at 33, which is the final pointer checked above.
  const Stored stores[] = {
      {"mov.b rm,@rn", 0, 1, 0x78},
      {"mov.w rm,@rn", 2, 2, 0x5678},
      {"mov.l rm,@rn", 4, 4, 0x12345678},
      {"mov.b rm,@(r0,rn)", 8, 1, 0x78},
      {"mov.w rm,@(r0,rn)", 10, 2, 0x5678},
      {"mov.l rm,@(r0,rn)", 44, 4, 0x12345678},
      {"mov.b r0,@(disp,rn)", 15, 1, 0x78},
      {"mov.w r0,@(disp,rn)", 18, 2, 0x5678},
      {"mov.l rm,@(disp,rn)", 20, 4, 0x12345678},
      {"mov.b r0,@(disp,gbr)", 24, 1, 0x78},
      {"mov.w r0,@(disp,gbr)", 26, 2, 0x5678},
      {"mov.l r0,@(disp,gbr)", 28, 4, 0x12345678},
      {"mov.b rm,@-rn", 33, 1, 0x78},
      {"mov.w rm,@-rn", 34, 2, 0x5678},
      {"mov.l rm,@-rn", 36, 4, 0x12345678},
      {"mov.l r3,@-r3 stores the old r3", 40, 4, scratch + 44},
  };
  for (const Stored& s : stores) {
    const uint32_t at = scratch + s.offset;
    // The size picks the reader, so a narrow store is compared without its neighbours; any size
    // other than 1 or 2 is read as a long word.
    const uint32_t got = s.size == 1 ? *rig.Host(at) : s.size == 2 ? rig.Word(at) : rig.Long(at);
    EXPECT_EQ(got, s.value) << s.what;
  }
  // Bytes no store was meant to reach stay zero.
  for (uint32_t offset : {1u, 9u, 12u, 13u, 14u, 16u, 17u, 25u, 32u})
    EXPECT_EQ(*rig.Host(scratch + offset), 0) << "scratch byte " << offset;
}
