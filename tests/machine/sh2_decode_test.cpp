/*
 * Checks the SH-2 opcode tables against independent references over the whole 16-bit opcode space.
 * The pattern table is first shown to be ordered by kind and free of overlaps, which the other
 * checks lean on when they index it by kind. A plain scan of those patterns then verifies the kind
 * table, the decode function and the cycle table. Separately, each opcode is rendered to text from
 * its decoded kind and compared with an objdump listing read from disk. A short hand-written list
 * and a check of the delay-slot rule complete the set.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "machine/sh2_decode.h"

using namespace vantor::machine;

namespace {

// The reference algorithm: scan the patterns in order, first fit wins.
Op ScanKind(uint16_t opcode) {
  // The order cannot affect the result as long as PatternTableIsWellFormed holds, since no opcode
  // fits two patterns.
  for (const OpPattern& p : kOpPatterns)
    if ((opcode & p.mask) == p.match)
      return p.kind;
  return ILLEGAL;
}

// Lower-case digits with a 0x prefix are objdump's spelling of branch and PC-relative targets, so
// Render's comparison depends on this format as well as the failure messages.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", v);
  return text;
}

// Replaces the first occurrence only and does nothing when there is none, so Render can try each
// placeholder without checking for it.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
}

// Flipping the sign bit and subtracting it again extends the value: for 12 bits, 0xFFE becomes
// 0x7FE, and minus 0x800 gives -2. The value must have no bits set above the given width.
int32_t SignExtend(uint32_t v, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((v ^ sign) - sign);
}

// The instruction as the binutils disassembler spells it, rendered from our
// kind's mnemonic and the opcode's fields. The opcode sits at `address` in the
// disassembled image. Single-register forms take their register from the
// nibble the pattern leaves open; two-register forms have Rn in bits 8-11 and
// Rm in bits 4-7.
std::string Render(uint16_t opcode, uint32_t address) {
  const Op kind = g_opKinds[opcode];
  // Must return before the pattern lookup below: kOpPatterns has exactly ILLEGAL entries, so that
  // index would be one past its end.
  if (kind == ILLEGAL)
    return ".word";
  const std::string form = kOps[kind].mnemonic;
  const size_t space = form.find(' ');
  std::string name = form.substr(0, space);
  std::string operands = space == std::string::npos ? "" : form.substr(space + 1);
  Replace(name, "BF/S", "BF.S");
  Replace(name, "BT/S", "BT.S");

  const uint16_t mask = kOpPatterns[kind].mask;
  const uint32_t high = opcode >> 8 & 0xF, low = opcode >> 4 & 0xF;
  const bool twoRegisters = operands.find("Rn") != std::string::npos &&
                            operands.find("Rm") != std::string::npos;
  // A mask with bits 8-11 clear leaves that nibble open for the register, so 0x4E0E uses r14.
  // Otherwise the pattern fixes those bits and the register sits in bits 4-7.
  const uint32_t single = (mask & 0x0F00) == 0 ? high : low;
  Replace(operands, "Rn", "r" + std::to_string(twoRegisters ? high : single));
  Replace(operands, "Rm", "r" + std::to_string(twoRegisters ? low : single));

  const uint32_t d4 = opcode & 0xF, d8 = opcode & 0xFF, d12 = opcode & 0xFFF;
  // Displacements are stored in units of the access size, so they are scaled back to bytes for
  // printing.
  const uint32_t scale = name.ends_with(".L") ? 4 : name.ends_with(".W") ? 2 : 1;
  // The PC and GBR forms are tested before the general "@(disp," form, which would also match them
  // but reads a 4-bit displacement instead of 8.
  if (operands.find("@(disp,PC)") != std::string::npos) {
    // Long accesses round the address down to a multiple of 4 first. Opcode 0xD1FF sits at
    // 0x1A3FE, so its target is 0x1A3FC + 4 + 0xFF * 4 = 0x1A7FC.
    const uint32_t target =
        scale == 2 ? address + 4 + d8 * 2 : (address & ~3u) + 4 + d8 * 4; // MOVA scales like .L
    Replace(operands, "@(disp,PC)", Hex(target));
  } else if (operands.find("disp,GBR") != std::string::npos) {
    Replace(operands, "disp", std::to_string(d8 * scale));
  } else if (operands.find("@(disp,") != std::string::npos) {
    Replace(operands, "disp", std::to_string(d4 * scale));
  } else if (operands == "disp") {
    // An open bits 8-11 nibble means a 12-bit branch displacement, otherwise it has 8 bits. It
    // counts instructions from the address plus 4: 0x8B10 at 0x11620 goes to 0x11620 + 4 + 0x20 =
    // 0x11644.
    const int32_t offset = (mask & 0x0F00) == 0 ? SignExtend(d12, 12) : SignExtend(d8, 8);
    operands = Hex(static_cast<uint32_t>(static_cast<int32_t>(address) + 4 + offset * 2));
  }
  // These three kinds sign-extend their immediate and the rest do not, so the byte 0xFF prints as
  // -1 for an add and as 255 for a TST.
  const bool signedImmediate = kind == MOV_Imm_Rn || kind == ADD_Imm_Rn || kind == CMPEQ_Imm_R0;
  Replace(operands, "imm",
          signedImmediate ? std::to_string(SignExtend(d8, 8)) : std::to_string(d8));

  std::string text = operands.empty() ? name : name + " " + operands;
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// objdump's listing: one instruction text per opcode ("mnemonic operands",
// ".word" for an undefined opcode), comments and spacing removed.
std::vector<std::string> ReadListing() {
  // An opcode absent from the listing keeps an empty text, which no rendering equals, so a gap
  // shows up as a mismatch.
  std::vector<std::string> texts(65536);
  std::ifstream in(SH2_OPCODE_LISTING);
  // A fatal ASSERT cannot be used in a function that returns a value. If the file does not open,
  // the count check at the end fails too.
  EXPECT_TRUE(in) << "cannot open " << SH2_OPCODE_LISTING;
  const std::regex line(R"(^\s*([0-9a-f]+):\t([0-9a-f]{2}) ([0-9a-f]{2})\s*\t(.*)$)");
  std::string raw;
  size_t count = 0;
  while (std::getline(in, raw)) {
    std::smatch m;
    // Headings and blank lines in the listing do not fit the expression and are passed over.
    if (!std::regex_match(raw, m, line))
      continue;
    const uint32_t address = std::stoul(m[1], nullptr, 16);
    // The listing shows the high byte first, so "d1 ff" joins to 0xD1FF.
    const uint32_t opcode = std::stoul(m[2].str() + m[3].str(), nullptr, 16);
    // The image holds every opcode in numerical order, two bytes each. Render is given the same
    // address, or PC-relative targets would not agree.
    EXPECT_EQ(address, opcode * 2) << raw;
    std::string text = m[4];
    if (const size_t comment = text.find("\t!"); comment != std::string::npos)
      text.erase(comment);
    // Drops the value objdump prints after the directive, leaving the bare text Render returns for
    // undefined opcodes.
    if (text.starts_with(".word"))
      text = ".word";
    for (char& c : text)
      if (c == '\t')
        c = ' ';
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    if (opcode < texts.size())
      texts[opcode] = text;
    ++count;
  }
  EXPECT_EQ(count, 65536u);
  return texts;
}

} // namespace

TEST(Sh2Decode, PatternTableIsWellFormed) {
  ASSERT_EQ(kOpPatterns.size(), size_t{ILLEGAL});
  for (size_t i = 0; i < kOpPatterns.size(); ++i) {
    // Entry i describes kind i, which is what lets Render index the patterns by kind.
    EXPECT_EQ(kOpPatterns[i].kind, i);
    EXPECT_EQ(kOpPatterns[i].reserved, 0);
    // A match bit outside the mask could never compare equal, leaving the pattern dead.
    EXPECT_EQ(kOpPatterns[i].match & ~kOpPatterns[i].mask, 0) << "pattern " << i;
  }
  // No opcode fits two patterns.
  for (uint32_t opcode = 0; opcode < 65536; ++opcode) {
    int fits = 0;
    for (const OpPattern& p : kOpPatterns)
      fits += (opcode & p.mask) == p.match;
    ASSERT_LE(fits, 1) << "opcode " << Hex(opcode);
  }
}

// The cycle counts every user relies on: one for the kinds before LDC.L
// and for undefined opcodes, these from LDC.L @Rm+,GBR to RTS.
constexpr uint8_t kLaterKindCycles[] = {
    3, 3, 3, 1, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 3, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 3, 2, 1, 1, 2, 2, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 4, 2,
};
// The counts are matched to kinds by position, so a kind added or removed in this range needs its
// entry changed here too.
static_assert(std::size(kLaterKindCycles) == RTS - LDC_L_AtRmInc_GBR + 1);

uint8_t ReferenceCycles(Op kind) {
  return kind >= LDC_L_AtRmInc_GBR && kind <= RTS ? kLaterKindCycles[kind - LDC_L_AtRmInc_GBR] : 1;
}

TEST(Sh2Decode, TablesMatchThePatternScanForEveryOpcode) {
  int illegal = 0;
  for (uint32_t opcode = 0; opcode < 65536; ++opcode) {
    const Op kind = ScanKind(static_cast<uint16_t>(opcode));
    ASSERT_EQ(g_opKinds[opcode], kind) << Hex(opcode);
    ASSERT_EQ(DecodeKind(static_cast<uint16_t>(opcode)), kind) << Hex(opcode);
    ASSERT_EQ(g_opCycles[opcode], ReferenceCycles(kind)) << Hex(opcode);
    illegal += kind == ILLEGAL;
  }
  // The listing test expects the same number of undefined opcodes, which leaves 53752 defined
  // ones.
  EXPECT_EQ(illegal, 11784);
}

// Every opcode against the binutils disassembler: the same instruction with
// the same operands, or undefined for both.
TEST(Sh2Decode, EveryOpcodeAgreesWithTheDisassembler) {
  const std::vector<std::string> listing = ReadListing();
  int undefined = 0, mismatches = 0;
  for (uint32_t opcode = 0; opcode < 65536; ++opcode) {
    const std::string ours = Render(static_cast<uint16_t>(opcode), opcode * 2);
    undefined += listing[opcode] == ".word";
    // The increment runs for every mismatch, but only the first 20 are printed, so one bad pattern
    // does not flood the output.
    if (ours != listing[opcode] && ++mismatches <= 20)
      ADD_FAILURE() << Hex(opcode) << ": ours \"" << ours << "\", objdump \"" << listing[opcode]
                    << "\"";
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(undefined, 11784);
}

// These expectations are written out by hand, so they can catch an error that the pattern table
// and the scan built on it share.
TEST(Sh2Decode, KindsAndCyclesOfRepresentativeOpcodes) {
  struct Case {
    uint16_t opcode;
    Op kind;
    int cycles;
  };
  const Case cases[] = {
      {0x0009, NOP, 1},
      {0x001B, SLEEP, 1},
      {0x000B, RTS, 2},
      {0x002B, RTE, 4},
      {0x0000, ILLEGAL, 1},
      {0xFFFF, ILLEGAL, 1},
      {0xF000, ILLEGAL, 1},
      {0x4E0E, LDC_Rm_SR, 1},
      {0x4E07, LDC_L_AtRmInc_SR, 3},
      {0x4117, LDC_L_AtRmInc_GBR, 3},
      {0x4126, LDS_L_AtRmInc_PR, 1},
      {0x4F03, STC_L_SR_AtDecRn, 3},
      {0x4F22, STS_L_PR_AtDecRn, 1},
      {0x6123, MOV_Rm_Rn, 1},
      {0xD1FF, MOV_L_DispPc_Rn, 1},
      {0x0107, MUL_L_Rm_Rn, 2},
      {0x312D, DMULS_L_Rm_Rn, 2},
      {0x3125, DMULU_L_Rm_Rn, 2},
      {0x212F, MULS_W_Rm_Rn, 1},
      {0x412F, MAC_W_AtRmInc_AtRnInc, 3},
      {0x012F, MAC_L_AtRmInc_AtRnInc, 3},
      {0x3124, DIV1_Rm_Rn, 1},
      {0xCD0F, AND_B_Imm_R0Gbr, 3},
      {0xCC0F, TST_B_Imm_R0Gbr, 3},
      {0x411B, TAS_B_AtRn, 4},
      {0x8B10, BF_disp, 2}, // taken or not
      {0x8D10, BTS_disp, 2},
      {0xA123, BRA_disp, 2},
      {0x0123, BRAF_Rm, 2},
      {0x410B, JSR_AtRm, 2},
      {0xC320, TRAPA_Imm, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g_opKinds[c.opcode], c.kind) << Hex(c.opcode);
    EXPECT_EQ(g_opCycles[c.opcode], c.cycles) << Hex(c.opcode);
  }
}

TEST(Sh2Decode, OnlyBranchesTrapsReturnsAndIllegalMayNotStandInASlot) {
  // The rule rests on the enum's order: BF_disp begins the group that may not stand in a slot and
  // ILLEGAL belongs to it. An ordinary instruction added to the enum has to come before BF_disp.
  for (int kind = 0; kind < kOpKindCount; ++kind)
    EXPECT_EQ(IllegalInSlot(static_cast<Op>(kind)), kind >= BF_disp) << kOps[kind].mnemonic;
}
