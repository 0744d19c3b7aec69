// Logic and shift instructions, run as an assembled guest program.

#include <gtest/gtest.h>

#include "interp_rig.h"

using namespace interp_test;

TEST(InterpLogic, LogicAndShiftsLeaveExpectedValuesAndFlags) {
  GuestRig rig("interp_logic");
  ASSERT_TRUE(rig.RunTo("end"));
  const uint32_t a = 0xF0F0A5A5, b = 0x0FF0FF00;
  // Immediates are zero-extended: OR with 0x80 leaves 0xF0F0A5A5 unchanged, where sign extension
  // would give 0xFFFFFFA5. The two shift patterns each expect T to flip, so an instruction that
  // leaves T alone fails. ROTCL shows both ends: 0x80000001 with T clear gives 2 and T 1, while
  // 0x7FFFFFFE with T set gives 0xFFFFFFFD and T 0.
  const Expect results[] = {
      {"and", a & b},
      {"or", a | b},
      {"xor", a ^ b},
      {"not", ~a},
      {"and #imm", a & 0x3C},
      {"or #imm", a | 0x80},
      {"xor #imm", a ^ 0xFF},
      {"tst.b non-zero", 0},
      {"tst.b zero", 1},
      {"tst rm,rn non-zero", 0},
      {"tst rm,rn zero", 1},
      {"tst #imm zero", 1},
      {"tas.b on zero", 1},
      {"tas.b on non-zero", 0},
      // 0x80000001 with T clear before each.
      {"rotcl", 0x00000002}, {"rotcl T", 1},
      {"rotcr", 0x40000000}, {"rotcr T", 1},
      {"rotl", 0x00000003}, {"rotl T", 1},
      {"rotr", 0xC0000000}, {"rotr T", 1},
      {"shal", 0x00000002}, {"shal T", 1},
      {"shar", 0xC0000000}, {"shar T", 1},
      {"shll", 0x00000002}, {"shll T", 1},
      {"shlr", 0x40000000}, {"shlr T", 1},
      // 0x7FFFFFFE with T set before each.
      {"rotcl", 0xFFFFFFFD}, {"rotcl T", 0},
      {"rotcr", 0xBFFFFFFF}, {"rotcr T", 0},
      {"rotl", 0xFFFFFFFC}, {"rotl T", 0},
      {"rotr", 0x3FFFFFFF}, {"rotr T", 0},
      {"shal", 0xFFFFFFFC}, {"shal T", 0},
      {"shar", 0x3FFFFFFF}, {"shar T", 0},
      {"shll", 0xFFFFFFFC}, {"shll T", 0},
      {"shlr", 0x3FFFFFFF}, {"shlr T", 0},
      {"shll2", a << 2},
      {"shll8", a << 8},
      {"shll16", a << 16},
      {"shlr2", a >> 2},
      {"shlr8", a >> 8},
      {"shlr16", a >> 16},
      {"multi-bit shifts keep T", 1},
  };
  ExpectResults(rig, results);

  // The byte forms change memory in place, so their results are read from guest RAM after the run
  // instead of from the result list. The TST.B byte must still hold its starting value.
  const uint8_t* bytes = rig.Host(rig.At("bytes"));
  EXPECT_EQ(bytes[0], 0xAB & 0x0F) << "and.b";
  EXPECT_EQ(bytes[1], 0x10 | 0x81) << "or.b";
  EXPECT_EQ(bytes[2], 0x3C ^ 0xFF) << "xor.b";
  EXPECT_EQ(bytes[3], 0x10) << "tst.b writes nothing";
  EXPECT_EQ(bytes[4], 0x80) << "tas.b sets bit 7";
  EXPECT_EQ(bytes[5], 0xC2) << "tas.b sets bit 7";
}
