// The VRAM access-cycle rules: cycle patterns and bank set-ups against the
// access results they must give a layer, bank by bank (A0, A1, B0, B1).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/regs.h"

using namespace vantor::video;

namespace {

// Builds a register file from short write lists, decodes it into Vdp2Regs and compares four
// per-bank results of one layer with strings of four digits. Decode lays the listed writes over
// idle cycle patterns, ExpectAccess runs a table of cases through it, and Flags turns each bank
// array into text. Each case starts from fresh registers, so no state passes from one to the next.
// The three tests cover slots alone, banks claimed by rotation roles, and the timing between name
// and character reads.
struct Write {
  // Byte offset from the first VDP2 register; Decode halves it, so 0x12 sets registers[9].
  uint32_t offset;
  uint16_t value;
};

// The tables fill this by position, so the order of the fields matters. In each string the digits
// stand for A0, A1, B0 and B1 from left to right: "0011" means both halves of bank B.
struct AccessCase {
  const char* what;
  std::vector<Write> writes; // on top of idle cycle patterns everywhere
  int layer;                 // index into Vdp2Regs::layers: 0 RBG0, 1-4 NBG0-NBG3
  const char* names;         // nameAccess per bank
  const char* chars;         // charAccess per bank
  const char* late;          // nameLate per bank
  const char* delay;         // charDelay per bank, '8' = eight dots
};

// Registers 0x10-0x1E: A0 T0-T3, A0 T4-T7, A1 ..., B1 T4-T7; 0xF is an idle slot.
enum : uint32_t { kA0L = 0x10, kA0U = 0x12, kA1L = 0x14, kB0L = 0x18, kB1L = 0x1C };
using namespace vantor::video::vdp2reg;

// Any non-zero value prints as the given character, so the '8' in a delay string shows that a
// delay is set and does not check its size.
template <typename T>
std::string Flags(const T (&values)[4], char on) {
  std::string text;
  for (const T value : values)
    text += value ? on : '0';
  return text;
}

Vdp2Regs Decode(const std::vector<Write>& writes) {
  uint16_t registers[256] = {};
  // In a cycle pattern a zero digit is not idle: it is a name read for NBG0. Filling the eight
  // pattern registers with 0xFFFF keeps zeroed memory from handing out slots that a case did not
  // ask for.
  for (uint32_t offset = 0x10; offset <= 0x1E; offset += 2)
    registers[offset / 2] = 0xFFFF;
  // Runs after the idle fill so that a case replaces whole pattern words. The index is not masked
  // here, so offsets must stay below 0x200.
  for (const Write& w : writes)
    registers[w.offset / 2] = w.value;
  Vdp2Regs regs;
  regs.Decode(registers);
  return regs;
}

void ExpectAccess(const std::vector<AccessCase>& cases) {
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LayerRegs& l = Decode(c.writes).layers[c.layer];
    EXPECT_EQ(Flags(l.nameAccess, '1'), c.names);
    EXPECT_EQ(Flags(l.charAccess, '1'), c.chars);
    EXPECT_EQ(Flags(l.nameLate, '1'), c.late);
    EXPECT_EQ(Flags(l.charDelay, '8'), c.delay);
  }
}

// The first digit of a pattern is the earliest slot: 0x04FF in A0 gives NBG0 its name at T0 and
// its character at T1, with T2 and T3 idle. Digits 0 to 3 are names of NBG0 to NBG3, and 4 to 7
// their characters, which is why 0x37FF serves NBG3.
TEST(AccessCycle, SlotsGiveLayersTheirBanks) {
  ExpectAccess({
      {"16 colours: a name slot and a character slot in A0; unpartitioned A1 shares them",
       {{kBgon, 0x0001}, {kA0L, 0x04FF}}, 1, "1100", "1100", "0000", "0000"},
      {"256 colours need two character slots", {{kBgon, 0x0001}, {kChctla, 0x0010}, {kA0L, 0x04FF}}, 1,
       "0000", "0000", "0000", "0000"},
      {"256 colours with two character slots", {{kBgon, 0x0001}, {kChctla, 0x0010}, {kA0L, 0x044F}}, 1,
       "1100", "1100", "0000", "0000"},
      {"a layer switched off reads nothing", {{kA0L, 0x04FF}}, 1, "0000", "0000", "0000", "0000"},
      {"partitioned A1 has its own pattern", {{kRamctl, 0x0100}, {kBgon, 0x0001}, {kA0L, 0x0FFF}, {kA1L, 0x4FFF}},
       1, "1000", "0100", "0000", "0000"},
      {"unpartitioned A1's own pattern is never read", {{kBgon, 0x0001}, {kA0L, 0x0FFF}, {kA1L, 0x4FFF}}, 1,
       "0000", "0000", "0000", "0000"},
      {"NBG3's codes in B0", {{kBgon, 0x0008}, {kB0L, 0x37FF}}, 4, "0011", "0011", "0000", "0000"},
      {"high resolution has no slots T4-T7", {{kTvmd, 0x0002}, {kBgon, 0x0001}, {kA0L, 0x0FFF}, {kA0U, 0x4FFF}},
       1, "0000", "0000", "0000", "0000"},
      {"the same pattern in normal resolution", {{kBgon, 0x0001}, {kA0L, 0x0FFF}, {kA0U, 0x4FFF}}, 1, "1100",
       "1100", "0000", "0000"},
      {"a bitmap reads its dots in CPU slots", {{kBgon, 0x0001}, {kChctla, 0x0002}, {kA0L, 0xEFFF}}, 1, "0000",
       "1100", "0000", "0000"},
      {"a cell layer does not", {{kBgon, 0x0001}, {kA0L, 0xE0FF}}, 1, "0000", "0000", "0000", "0000"},
  });
}

// Role fields are two bits per bank, A0 lowest: 0x1E splits into 2, 3, 1, 0, meaning names,
// characters, coefficients and none.
TEST(AccessCycle, RotationRolesReserveBanks) {
  // Roles: A0 names, A1 characters, B0 coefficients, B1 none; both banks partitioned.
  const Write roles = {kRamctl, 0x031E};
  ExpectAccess({
      {"RBG0 reads where its roles are", {roles, {kBgon, 0x0010}}, 0, "1000", "0100", "0000", "0000"},
      {"RBG0 off: roles give nothing", {roles}, 0, "0000", "0000", "0000", "0000"},
      {"NBG1 keeps only the bank without a role", {roles, {kBgon, 0x0012}, {kA0L, 0x15FF}, {kB1L, 0x15FF}}, 2,
       "0001", "0001", "0000", "0000"},
      {"RBG1 takes NBG0's record: names in B1, characters in B0", {{kRamctl, 0x0322}, {kBgon, 0x0030}}, 1, "0001",
       "0010", "0000", "0000"},
      {"with RBG1 on, RBG0 leaves bank B alone", {{kRamctl, 0x0322}, {kBgon, 0x0030}}, 0, "1000", "0000", "0000",
       "0000"},
      {"RBG1 reserves bank B for itself", {{kRamctl, 0x0300}, {kBgon, 0x0022}, {kB0L, 0x15FF}, {kA0L, 0x15FF}}, 2,
       "1000", "1000", "0000", "0000"},
  });
  // Coefficient banks come from the roles alone; no layer is switched on here.
  EXPECT_EQ(Flags(Decode({roles}).coefficientBank, '1'), "0010");
  EXPECT_EQ(Flags(Decode({{kRamctl, 0x0010}}).coefficientBank, '1'), "0011"); // B1 follows B0
  EXPECT_EQ(Flags(Decode({{kRamctl, 0x0204}}).coefficientBank, '1'), "0000"); // A unpartitioned: A1 follows A0
}

// Layer 3 is NBG2, so its name digit is 2 and its character digit 6. Lateness is expected for all
// four banks, even those without access.
TEST(AccessCycle, LateNamesAndDelayedCharacters) {
  ExpectAccess({
      {"1x1 name at T4 with its character at T5 arrives a cell late", {{kBgon, 0x0004}, {kA0U, 0x26FF}}, 3,
       "1100", "1100", "1111", "0000"},
      {"a 2x2 layer with the same slots is not late", {{kBgon, 0x0004}, {kChctlb, 0x0001}, {kA0U, 0x26FF}}, 3,
       "1100", "1100", "0000", "0000"},
      {"character read in time for its name", {{kBgon, 0x0004}, {kA0L, 0x26FF}}, 3, "1100", "1100", "0000",
       "0000"},
      {"name at T6, character at T0: a cell late", {{kBgon, 0x0004}, {kA0L, 0x6FFF}, {kA0U, 0xFF2F}}, 3, "1100",
       "1100", "1111", "0000"},
      {"character at T3 after a name at T0 in another bank: eight dots late",
       {{kBgon, 0x0004}, {kA0L, 0x2FFF}, {kB0L, 0xFFF6}}, 3, "1100", "0011", "0000", "8888"},
      {"unless that bank's own name comes in time for it", {{kBgon, 0x0004}, {kA0L, 0x2FFF}, {kB0L, 0xF2F6}}, 3,
       "1111", "0011", "0000", "0000"},
      {"NBG0 with a name in T0 is never late", {{kBgon, 0x0001}, {kA0L, 0x0FFF}, {kB0L, 0xFFF4}}, 1, "1100",
       "0011", "0000", "0000"},
      {"high resolution: name after the character is late",
       {{kTvmd, 0x0002}, {kBgon, 0x0004}, {kA0L, 0x6F2F}}, 3, "1100", "1100", "1111", "0000"},
      {"high resolution: character right after the name is in time",
       {{kTvmd, 0x0003}, {kBgon, 0x0004}, {kA0L, 0x26FF}}, 3, "1100", "1100", "0000", "0000"},
      {"high-resolution bitmap: the later bank group delivers late",
       {{kTvmd, 0x0002}, {kBgon, 0x0001}, {kChctla, 0x0002}, {kA0L, 0x4FFF}, {kB0L, 0xFF4F}}, 1, "0000", "1111",
       "0000", "0088"},
      {"the same bitmap in normal resolution", {{kBgon, 0x0001}, {kChctla, 0x0002}, {kA0L, 0x4FFF}, {kB0L, 0xFF4F}},
       1, "0000", "1111", "0000", "0000"},
  });
}

} // namespace
