/*
 * Checks that the skeleton guest program loads at its expected entry address and that its first
 * big-endian opcode decodes as an immediate move.
 */
#include <gtest/gtest.h>

#include "machine/sh2_decode.h"
#include "support/guest.h"

using namespace vantor::machine;

TEST(Skeleton, GuestProgramsAndDecodeTablesAreThere) {
  auto program = testing_support::LoadGuest("skeleton");
  ASSERT_FALSE(program.bytes.empty());
  EXPECT_EQ(program.Symbol("_start"), 0x06004000u);
  const uint16_t first = static_cast<uint16_t>(program.bytes[0] << 8 | program.bytes[1]);
  EXPECT_EQ(g_opKinds[first], MOV_Imm_Rn);
}
