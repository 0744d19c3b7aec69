// Data instructions: straight-line arithmetic on the processor record. All
// source operands, T included, are read before a result is written, so the
// forms with n = m use the old values.

#include "tools/recomp/instruction_text.h"

namespace translator {

namespace {

// R(3) gives the text "cpu.r[3]", which names a register of the guest when the emitted code runs
// and holds no value here.
std::string R(uint32_t index) { return "cpu.r[" + std::to_string(index) + "]"; }

// Replaces bit 0 of SR and keeps the others. The condition is ORed in without a mask, so it must
// come out as 0 or 1.
std::string SetT(const std::string& condition) {
  return "cpu.sr = (cpu.sr & ~1u) | static_cast<uint32_t>(" + condition + ");";
}

// Registers are unsigned, so signed comparisons and the signed 64-bit product need this cast
// around each operand.
std::string Signed(const std::string& value) { return "static_cast<int32_t>(" + value + ")"; }

// A shift or rotation of Rn in place: the new value and the new T, both
// from the old value v.
std::string Shift(uint32_t n, const std::string& value, const std::string& t) {
  // T is written last, so the value text can still read the old T from cpu.sr. The T text must use
  // v, as Rn has changed by then.
  return "{ const uint32_t v = " + R(n) + "; " + R(n) + " = " + value + "; " + SetT(t) + " }";
}

} // namespace

// Expects op to be an opcode of the given kind. On false, code is left as it was.
bool DataStatement(Op kind, uint16_t op, const InstructionSite& site, std::string& code) {
  // The shift binds before the mask: 0x312C gives n = 1 and m = 2.
  const uint32_t n = op >> 8 & 15, m = op >> 4 & 15;
  const uint32_t imm = op & 0xFF;
  // Sign extension to 32 bits: 0xFF becomes 0xFFFFFFFF, so adding it subtracts 1. The logic forms
  // and TST use the zero-extended imm instead.
  const uint32_t simm = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(imm)));
  const std::string rn = R(n), rm = R(m);
  switch (kind) {
  case Op::NOP:
    // Empty text with true means the instruction is translated and needs no statement.
    code = "";
    return true;
  // Moves, extensions and swaps.
  case Op::MOV_Rm_Rn: code = rn + " = " + rm + ";"; return true;
  case Op::MOV_Imm_Rn: code = rn + " = " + Hex(simm) + ";"; return true;
  // The base is rounded down to a multiple of 4 before the offset is added: base 0x1006 with imm 3
  // gives 0x1004 + 0xC = 0x1010.
  case Op::MOVA_DispPc_R0: code = R(0) + " = (" + site.pcBase + " & ~3u) + " + Hex(imm * 4) + ";"; return true;
  case Op::MOVT_Rn: code = rn + " = cpu.sr & 1u;"; return true;
  case Op::CLRT: code = "cpu.sr &= ~1u;"; return true;
  case Op::SETT: code = "cpu.sr |= 1u;"; return true;
  case Op::EXTU_B_Rm_Rn: code = rn + " = " + rm + " & 0xFFu;"; return true;
  case Op::EXTU_W_Rm_Rn: code = rn + " = " + rm + " & 0xFFFFu;"; return true;
  case Op::EXTS_B_Rm_Rn: code = rn + " = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(" + rm + ")));"; return true;
  case Op::EXTS_W_Rm_Rn: code = rn + " = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(" + rm + ")));"; return true;
  case Op::SWAP_B_Rm_Rn:
    // Swaps the two low bytes and keeps the upper half: 0x12345678 becomes 0x12347856.
    code = "{ const uint32_t v = " + rm + "; " + rn + " = (v & 0xFFFF0000u) | (v & 0xFFu) << 8 | (v >> 8 & 0xFFu); }";
    return true;
  case Op::SWAP_W_Rm_Rn: code = "{ const uint32_t v = " + rm + "; " + rn + " = v << 16 | v >> 16; }"; return true;
  // Takes the middle 32 bits of the pair Rm:Rn: 0x11112222 and 0x33334444 give 0x22223333.
  case Op::XTRCT_Rm_Rn: code = rn + " = " + rm + " << 16 | " + rn + " >> 16;"; return true;
  // System registers, the register operand in bits 8-11; the frame clears
  // the acceptance flag after them.
  case Op::LDC_Rm_GBR: code = "cpu.gbr = " + rn + ";"; return true;
  case Op::LDC_Rm_VBR: code = "cpu.vbr = " + rn + ";"; return true;
  case Op::STC_GBR_Rn: code = rn + " = cpu.gbr;"; return true;
  case Op::STC_VBR_Rn: code = rn + " = cpu.vbr;"; return true;
  case Op::LDS_Rm_MACH: code = "cpu.mach = " + rn + ";"; return true;
  case Op::LDS_Rm_MACL: code = "cpu.macl = " + rn + ";"; return true;
  case Op::LDS_Rm_PR: code = "cpu.pr = " + rn + ";"; return true;
  case Op::STC_SR_Rn: code = rn + " = cpu.sr;"; return true;
  case Op::STS_MACH_Rn: code = rn + " = cpu.mach;"; return true;
  case Op::STS_MACL_Rn: code = rn + " = cpu.macl;"; return true;
  case Op::STS_PR_Rn: code = rn + " = cpu.pr;"; return true;
  // Arithmetic.
  case Op::ADD_Rm_Rn: code = rn + " += " + rm + ";"; return true;
  case Op::ADD_Imm_Rn: code = rn + " += " + Hex(simm) + ";"; return true;
  case Op::ADDC_Rm_Rn:
    // The 64-bit sum keeps the carry in bit 32. Even 0xFFFFFFFF + 0xFFFFFFFF + 1 is 0x1FFFFFFFF,
    // so s >> 32 is at most 1.
    code = "{ const uint64_t s = uint64_t{" + rn + "} + " + rm + " + (cpu.sr & 1u); " + rn +
           " = static_cast<uint32_t>(s); " + SetT("s >> 32") + " }";
    return true;
  case Op::ADDV_Rm_Rn:
    // Signed overflow happens when both operands differ in sign from the sum: 0x7FFFFFFF + 1 gives
    // 0x80000000 and T = 1.
    code = "{ const uint32_t a = " + rn + ", b = " + rm + ", s = a + b; " + rn + " = s; " +
           SetT("((a ^ s) & (b ^ s)) >> 31") + " }";
    return true;
  case Op::NEG_Rm_Rn: code = rn + " = 0u - " + rm + ";"; return true;
  // The borrow of 0 - Rm - T is set unless both Rm and T are zero.
  case Op::NEGC_Rm_Rn:
    code = "{ const uint32_t v = " + rm + ", t = cpu.sr & 1u; " + rn + " = 0u - v - t; " + SetT("t | (v != 0u)") +
           " }";
    return true;
  case Op::SUB_Rm_Rn: code = rn + " -= " + rm + ";"; return true;
  case Op::SUBC_Rm_Rn:
    // A borrow wraps the 64-bit difference and sets all upper bits, so one bit is masked out for
    // SetT: 0 - 1 gives d >> 32 = 0xFFFFFFFF and T = 1.
    code = "{ const uint64_t d = uint64_t{" + rn + "} - " + rm + " - (cpu.sr & 1u); " + rn +
           " = static_cast<uint32_t>(d); " + SetT("d >> 32 & 1u") + " }";
    return true;
  case Op::SUBV_Rm_Rn:
    // Overflow needs operands of different signs and a result whose sign differs from a:
    // 0x80000000 - 1 gives 0x7FFFFFFF and T = 1.
    code = "{ const uint32_t a = " + rn + ", b = " + rm + ", d = a - b; " + rn + " = d; " +
           SetT("((a ^ b) & (a ^ d)) >> 31") + " }";
    return true;
  // T tests the decremented value: 1 becomes 0 and sets T, while 0 wraps to 0xFFFFFFFF and clears
  // it.
  case Op::DT_Rn: code = rn + " -= 1u; " + SetT(rn + " == 0u"); return true;
  // Comparisons and tests.
  case Op::CMPEQ_Imm_R0: code = SetT(R(0) + " == " + Hex(simm)); return true;
  case Op::CMPEQ_Rm_Rn: code = SetT(rn + " == " + rm); return true;
  case Op::CMPGE_Rm_Rn: code = SetT(Signed(rn) + " >= " + Signed(rm)); return true;
  case Op::CMPGT_Rm_Rn: code = SetT(Signed(rn) + " > " + Signed(rm)); return true;
  // HI and HS compare unsigned, GT and GE signed: 0xFFFFFFFF is above 1 here but below it for
  // CMPGT.
  case Op::CMPHI_Rm_Rn: code = SetT(rn + " > " + rm); return true;
  case Op::CMPHS_Rm_Rn: code = SetT(rn + " >= " + rm); return true;
  case Op::CMPPL_Rn: code = SetT(Signed(rn) + " > 0"); return true;
  case Op::CMPPZ_Rn: code = SetT(Signed(rn) + " >= 0"); return true;
  case Op::CMPSTR_Rm_Rn:
    // A zero byte in the XOR marks equal bytes at that position, and one such byte is enough:
    // 0x41424344 and 0x00420000 set T through the second byte.
    code = "{ const uint32_t x = " + rn + " ^ " + rm + "; " +
           SetT("(x & 0xFF000000u) == 0u || (x & 0xFF0000u) == 0u || (x & 0xFF00u) == 0u || (x & 0xFFu) == 0u") + " }";
    return true;
  case Op::TST_Rm_Rn: code = SetT("(" + rn + " & " + rm + ") == 0u"); return true;
  case Op::TST_Imm_R0: code = SetT("(" + R(0) + " & " + Hex(imm) + ") == 0u"); return true;
  // Logic.
  case Op::AND_Rm_Rn: code = rn + " &= " + rm + ";"; return true;
  case Op::AND_Imm_R0: code = R(0) + " &= " + Hex(imm) + ";"; return true;
  case Op::NOT_Rm_Rn: code = rn + " = ~" + rm + ";"; return true;
  case Op::OR_Rm_Rn: code = rn + " |= " + rm + ";"; return true;
  case Op::OR_Imm_R0: code = R(0) + " |= " + Hex(imm) + ";"; return true;
  case Op::XOR_Rm_Rn: code = rn + " ^= " + rm + ";"; return true;
  case Op::XOR_Imm_R0: code = R(0) + " ^= " + Hex(imm) + ";"; return true;
  // Shifts and rotations.
  case Op::ROTCL_Rn: code = Shift(n, "v << 1 | (cpu.sr & 1u)", "v >> 31"); return true;
  case Op::ROTCR_Rn: code = Shift(n, "(cpu.sr & 1u) << 31 | v >> 1", "v & 1u"); return true;
  case Op::ROTL_Rn: code = Shift(n, "v << 1 | v >> 31", "v >> 31"); return true;
  case Op::ROTR_Rn: code = Shift(n, "v >> 1 | v << 31", "v & 1u"); return true;
  // The signed shift copies the sign bit: 0x80000001 becomes 0xC0000000 with T = 1.
  case Op::SHAR_Rn: code = Shift(n, "static_cast<uint32_t>(static_cast<int32_t>(v) >> 1)", "v & 1u"); return true;
  case Op::SHAL_Rn: // the same operation as SHLL
  case Op::SHLL_Rn: code = Shift(n, "v << 1", "v >> 31"); return true;
  case Op::SHLR_Rn: code = Shift(n, "v >> 1", "v & 1u"); return true;
  // The shifts by 2, 8 and 16 leave T alone, so they do not go through Shift.
  case Op::SHLL2_Rn: code = rn + " <<= 2;"; return true;
  case Op::SHLL8_Rn: code = rn + " <<= 8;"; return true;
  case Op::SHLL16_Rn: code = rn + " <<= 16;"; return true;
  case Op::SHLR2_Rn: code = rn + " >>= 2;"; return true;
  case Op::SHLR8_Rn: code = rn + " >>= 8;"; return true;
  case Op::SHLR16_Rn: code = rn + " >>= 16;"; return true;
  // Multiplication: only DMULS.L and DMULU.L write MACH.
  case Op::CLRMAC: code = "cpu.mach = 0u; cpu.macl = 0u;"; return true;
  // The low 32 bits of a product are the same for signed and unsigned operands, so no cast is
  // needed.
  case Op::MUL_L_Rm_Rn: code = "cpu.macl = " + rn + " * " + rm + ";"; return true;
  case Op::MULS_W_Rm_Rn:
    code = "cpu.macl = static_cast<uint32_t>(int32_t{static_cast<int16_t>(" + rn + ")} * int32_t{static_cast<int16_t>(" +
           rm + ")});";
    return true;
  case Op::MULU_W_Rm_Rn: code = "cpu.macl = (" + rn + " & 0xFFFFu) * (" + rm + " & 0xFFFFu);"; return true;
  case Op::DMULS_L_Rm_Rn:
    // Both operands are sign-extended before the 64-bit product: -1 times 2 leaves 0xFFFFFFFF in
    // MACH and 0xFFFFFFFE in MACL.
    code = "{ const uint64_t p = static_cast<uint64_t>(int64_t{" + Signed(rn) + "} * " + Signed(rm) +
           "); cpu.macl = static_cast<uint32_t>(p); cpu.mach = static_cast<uint32_t>(p >> 32); }";
    return true;
  case Op::DMULU_L_Rm_Rn:
    code = "{ const uint64_t p = uint64_t{" + rn + "} * " + rm +
           "; cpu.macl = static_cast<uint32_t>(p); cpu.mach = static_cast<uint32_t>(p >> 32); }";
    return true;
  // Division steps: Q is bit 8, M bit 9.
  case Op::DIV0S_Rm_Rn:
    // Both sign bits are read before SR is rewritten. T becomes their XOR, 1 when the signs
    // differ; 0x301 covers T, Q and M together.
    code = "{ const uint32_t q = " + rn + " >> 31, mb = " + rm +
           " >> 31; cpu.sr = (cpu.sr & ~0x301u) | q << 8 | mb << 9 | (q ^ mb); }";
    return true;
  case Op::DIV0U: code = "cpu.sr &= ~0x301u;"; return true;
  // One step of a non-restoring division: it subtracts when Q equals M and adds otherwise, and M
  // is kept. With Q, M and T zero, Rn = 5 and Rm = 3 give 10 - 3 = 7 and T = 1. Rn = 1 gives 2 - 3
  // = 0xFFFFFFFF, carry 1, Q = 1 and T = 0, so the next step adds.
  case Op::DIV1_Rm_Rn:
    // Rn shifts before Rm is added or subtracted, so DIV1 Rn,Rn uses the
    // shifted value.
    code = "{ const uint32_t oldQ = cpu.sr >> 8 & 1u, mb = cpu.sr >> 9 & 1u, top = " + rn +
           " >> 31; const uint32_t shifted = " + rn + " << 1 | (cpu.sr & 1u); const uint32_t divisor = " +
           (n == m ? std::string("shifted") : rm) + "; uint32_t carry; if (oldQ == mb) { " + rn +
           " = shifted - divisor; carry = shifted < divisor; } else { " + rn + " = shifted + divisor; carry = " + rn +
           " < shifted; } const uint32_t q = mb ^ top ^ carry; cpu.sr = (cpu.sr & ~0x101u) | q << 8 | "
           "static_cast<uint32_t>(q == mb); }";
    return true;
  default:
    return false;
  }
}

} // namespace translator
