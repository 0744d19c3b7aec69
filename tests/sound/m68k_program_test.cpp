// A whole guest program over moves, addressing modes, subroutines, decimal
// chains, jump tables and MOVEP, and the odd corners of the bus rules.

#include "m68k_harness.h"

namespace m68k_test {
namespace {

TEST(M68KProgram, DriverLikeProgramComputesItsResults) {
  Rig rig("m68k_program");
  rig.cpu.Reset(true);
  rig.RunUntilStopped();
  auto bytes = [&](const char* label, size_t count) {
    uint32_t at = rig.At(label);
    return std::vector<uint8_t>(rig.bus.memory.begin() + at, rig.bus.memory.begin() + at + count);
  };
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rig.bus.memory[rig.At("copy")])), "sound driver");
  EXPECT_EQ(rig.bus.Word(rig.At("sum")), 0x801C);
  EXPECT_EQ(rig.bus.Long(rig.At("fact")), 720u);
  EXPECT_EQ(bytes("bcd_a", 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(rig.bus.memory[rig.At("carry")], 0xFF);
  EXPECT_EQ(rig.bus.memory[rig.At("zero")], 0xFF) << "Z survives an all-zero decimal chain";
  EXPECT_EQ(rig.bus.memory[rig.At("picked")], 12);
  EXPECT_EQ(rig.bus.memory[rig.At("popped")], 0x5A);
  EXPECT_EQ(rig.bus.Long(rig.At("pushed")), 2u) << "a byte push moves A7 by a word";
  EXPECT_EQ(bytes("spread", 8), (std::vector<uint8_t>{0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0}));
  EXPECT_EQ(rig.cpu.a[7], 0x8000u) << "the stack is balanced";
}

// Word and long accesses at odd addresses use the word below; addresses
// wrap at 24 bits. The flat bus flags any odd or out-of-range access.
TEST(M68KProgram, OddAndHighAddressesFollowTheBusRules) {
  Rig rig("m68k_cycles");
  rig.bus.SetLong(0x2000, 0x11223344);
  rig.cpu.pc = rig.At("c_move_ind"); // move.w (a0),d1
  rig.cpu.a[0] = 0xFF002001;         // odd, and above 24 bits
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.d[1], 0x1122u);

  rig.cpu.pc = rig.At("c_move_mm_l"); // move.l (a0),(a1)
  rig.cpu.a[0] = 0x2001;
  rig.cpu.a[1] = 0x01003001;
  rig.cpu.Step();
  EXPECT_EQ(rig.bus.Long(0x3000), 0x11223344u);

  rig.cpu.pc = rig.At("c_move_disp_b"); // move.b 2(a0),d1: bytes keep bit 0
  rig.cpu.a[0] = 0xFF001FFF;
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.d[1] & 0xFF, 0x22u);

  rig.bus.SetWord(0xFFFFFE, 0xAABB); // a long at the top wraps to 0
  rig.bus.SetWord(0, 0xCCDD);
  rig.cpu.pc = rig.At("c_move_post_l"); // move.l (a0)+,d1
  rig.cpu.a[0] = 0xFFFFFE;
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.d[1], 0xAABBCCDDu);
}

TEST(M68KProgram, MovemOrderAndRegisterValues) {
  Rig rig("m68k_cycles");
  rig.cpu.a[7] = 0x8000;
  // movem.l d0-d3,-(a0) stores D3 at the top down to D0 at the bottom.
  rig.cpu.pc = rig.At("c_movem_to_pre");
  for (unsigned i = 0; i < 4; ++i)
    rig.cpu.d[i] = 0x100 + i;
  rig.cpu.a[0] = 0x2010;
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.a[0], 0x2000u);
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(rig.bus.Long(0x2000 + 4 * i), 0x100 + i);
  // movem.w (a0)+,d0-d1 sign-extends each word into the whole register.
  rig.bus.SetWord(0x2000, 0x8001);
  rig.bus.SetWord(0x2002, 0x0002);
  rig.cpu.pc = rig.At("c_movem_post_w");
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.d[0], 0xFFFF8001u);
  EXPECT_EQ(rig.cpu.d[1], 0x00000002u);
  EXPECT_EQ(rig.cpu.a[0], 0x2004u);
}

} // namespace
} // namespace m68k_test

namespace m68k_test {
namespace {

TEST(M68KProgram, StatusStackBitAndExchangeInstructions) {
  Rig rig("m68k_system");
  rig.cpu.Reset(true);
  rig.RunUntilStopped();
  auto byte = [&](const char* label) { return rig.bus.memory[rig.At(label)]; };
  auto word = [&](const char* label) { return rig.bus.Word(rig.At(label)); };
  auto longword = [&](const char* label, unsigned offset = 0) {
    return rig.bus.Long(rig.At(label) + offset);
  };
  EXPECT_EQ(longword("gathered"), 0xAABBCCDDu);
  EXPECT_EQ(word("gathered_odd"), 0x5566);
  EXPECT_EQ(word("status"), 0x231F);
  EXPECT_EQ(word("status_rtr"), 0x2304) << "RTR sets the condition codes only";
  EXPECT_EQ(byte("tas_minus"), 0x00);
  EXPECT_EQ(byte("tas_minus_again"), 0xFF);
  EXPECT_EQ(byte("flag"), 0x81);
  EXPECT_EQ(longword("usp_copy"), 0x6000u);
  EXPECT_EQ(rig.cpu.inactiveSp, 0x6000u);
  EXPECT_EQ(longword("bits"), 0x80000000u);
  EXPECT_EQ(byte("bit_clear"), 0x00);
  EXPECT_EQ(byte("bit_byte"), 0x20);
  EXPECT_EQ(longword("exchanged", 0), 0x4444u);       // D4 after its two exchanges
  EXPECT_EQ(longword("exchanged", 4), 0x11111111u);   // D5
  EXPECT_EQ(longword("exchanged", 8), 0x22222222u);   // A3
  EXPECT_EQ(longword("exchanged", 12), 0x3333u);      // A4
  EXPECT_EQ(longword("wide_a"), 0x00040000u);
  EXPECT_EQ(byte("wide_equal"), 0xFF);
}

} // namespace
} // namespace m68k_test
