// Data instructions: straight-line arithmetic on the processor record. All
// source operands, T included, are read before a result is written, so the
// forms with n = m use the old values.

#include "tools/recomp/instruction_text.h"

namespace translator {

namespace {

std::string R(uint32_t index) { return "cpu.r[" + std::to_string(index) + "]"; }

std::string SetT(const std::string& condition) {
  return "cpu.sr = (cpu.sr & ~1u) | static_cast<uint32_t>(" + condition + ");";
}

std::string Signed(const std::string& value) { return "static_cast<int32_t>(" + value + ")"; }

// A shift or rotation of Rn in place: the new value and the new T, both
// from the old value v.
std::string Shift(uint32_t n, const std::string& value, const std::string& t) {
  return "{ const uint32_t v = " + R(n) + "; " + R(n) + " = " + value + "; " + SetT(t) + " }";
}

} // namespace

bool DataStatement(uint16_t kind, uint16_t op, const InstructionSite& site, std::string& code) {
  const uint32_t n = op >> 8 & 15, m = op >> 4 & 15;
  const uint32_t imm = op & 0xFF;
  const uint32_t simm = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(imm)));
  const std::string rn = R(n), rm = R(m);
  switch (kind) {
  case 0: // NOP
    code = "";
    return true;
  // Moves, extensions and swaps.
  case 2: code = rn + " = " + rm + ";"; return true;
  case 33: code = rn + " = " + Hex(simm) + ";"; return true;
  case 36: code = R(0) + " = (" + site.pcBase + " & ~3u) + " + Hex(imm * 4) + ";"; return true;
  case 37: code = rn + " = cpu.sr & 1u;"; return true;
  case 40: code = rn + " = " + rm + " & 0xFFu;"; return true;
  case 41: code = rn + " = " + rm + " & 0xFFFFu;"; return true;
  case 42: code = rn + " = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(" + rm + ")));"; return true;
  case 43: code = rn + " = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(" + rm + ")));"; return true;
  case 44:
    code = "{ const uint32_t v = " + rm + "; " + rn + " = (v & 0xFFFF0000u) | (v & 0xFFu) << 8 | (v >> 8 & 0xFFu); }";
    return true;
  case 46: code = rn + " = " + rm + " << 16 | " + rn + " >> 16;"; return true;
  // System registers; the frame clears the acceptance flag after them.
  case 50: code = "cpu.mach = " + rn + ";"; return true;
  case 51: code = "cpu.macl = " + rn + ";"; return true;
  case 52: code = "cpu.pr = " + rn + ";"; return true;
  case 54: code = rn + " = cpu.sr;"; return true;
  case 56: code = rn + " = cpu.mach;"; return true;
  case 57: code = rn + " = cpu.macl;"; return true;
  case 58: code = rn + " = cpu.pr;"; return true;
  // Arithmetic.
  case 71: code = rn + " += " + rm + ";"; return true;
  case 72: code = rn + " += " + Hex(simm) + ";"; return true;
  case 73:
    code = "{ const uint64_t s = uint64_t{" + rn + "} + " + rm + " + (cpu.sr & 1u); " + rn +
           " = static_cast<uint32_t>(s); " + SetT("s >> 32") + " }";
    return true;
  case 78: code = rn + " = 0u - " + rm + ";"; return true;
  case 98: code = rn + " -= " + rm + ";"; return true;
  case 99:
    code = "{ const uint64_t d = uint64_t{" + rn + "} - " + rm + " - (cpu.sr & 1u); " + rn +
           " = static_cast<uint32_t>(d); " + SetT("d >> 32 & 1u") + " }";
    return true;
  case 104: code = rn + " -= 1u; " + SetT(rn + " == 0u"); return true;
  // Comparisons and tests.
  case 116: code = SetT(R(0) + " == " + Hex(simm)); return true;
  case 117: code = SetT(rn + " == " + rm); return true;
  case 118: code = SetT(Signed(rn) + " >= " + Signed(rm)); return true;
  case 119: code = SetT(Signed(rn) + " > " + Signed(rm)); return true;
  case 120: code = SetT(rn + " > " + rm); return true;
  case 121: code = SetT(rn + " >= " + rm); return true;
  case 122: code = SetT(Signed(rn) + " > 0"); return true;
  case 123: code = SetT(Signed(rn) + " >= 0"); return true;
  case 124:
    code = "{ const uint32_t x = " + rn + " ^ " + rm + "; " +
           SetT("(x & 0xFF000000u) == 0u || (x & 0xFF0000u) == 0u || (x & 0xFF00u) == 0u || (x & 0xFFu) == 0u") + " }";
    return true;
  case 126: code = SetT("(" + rn + " & " + rm + ") == 0u"); return true;
  case 127: code = SetT("(" + R(0) + " & " + Hex(imm) + ") == 0u"); return true;
  // Logic.
  case 75: code = rn + " &= " + rm + ";"; return true;
  case 76: code = R(0) + " &= " + Hex(imm) + ";"; return true;
  case 80: code = rn + " = ~" + rm + ";"; return true;
  case 81: code = rn + " |= " + rm + ";"; return true;
  case 82: code = R(0) + " |= " + Hex(imm) + ";"; return true;
  case 101: code = rn + " ^= " + rm + ";"; return true;
  case 102: code = R(0) + " ^= " + Hex(imm) + ";"; return true;
  // Shifts and rotations.
  case 84: code = Shift(n, "v << 1 | (cpu.sr & 1u)", "v >> 31"); return true;
  case 85: code = Shift(n, "(cpu.sr & 1u) << 31 | v >> 1", "v & 1u"); return true;
  case 86: code = Shift(n, "v << 1 | v >> 31", "v >> 31"); return true;
  case 87: code = Shift(n, "v >> 1 | v << 31", "v & 1u"); return true;
  case 89: code = Shift(n, "static_cast<uint32_t>(static_cast<int32_t>(v) >> 1)", "v & 1u"); return true;
  case 90: code = Shift(n, "v << 1", "v >> 31"); return true;
  case 94: code = Shift(n, "v >> 1", "v & 1u"); return true;
  case 91: code = rn + " <<= 2;"; return true;
  case 92: code = rn + " <<= 8;"; return true;
  case 93: code = rn + " <<= 16;"; return true;
  case 95: code = rn + " >>= 2;"; return true;
  case 96: code = rn + " >>= 8;"; return true;
  case 97: code = rn + " >>= 16;"; return true;
  // Multiplication: only DMULS.L writes MACH.
  case 108: code = "cpu.macl = " + rn + " * " + rm + ";"; return true;
  case 109:
    code = "cpu.macl = static_cast<uint32_t>(int32_t{static_cast<int16_t>(" + rn + ")} * int32_t{static_cast<int16_t>(" +
           rm + ")});";
    return true;
  case 110: code = "cpu.macl = (" + rn + " & 0xFFFFu) * (" + rm + " & 0xFFFFu);"; return true;
  case 111:
    code = "{ const uint64_t p = static_cast<uint64_t>(int64_t{" + Signed(rn) + "} * " + Signed(rm) +
           "); cpu.macl = static_cast<uint32_t>(p); cpu.mach = static_cast<uint32_t>(p >> 32); }";
    return true;
  // Division steps: Q is bit 8, M bit 9.
  case 113:
    code = "{ const uint32_t q = " + rn + " >> 31, mb = " + rm +
           " >> 31; cpu.sr = (cpu.sr & ~0x301u) | q << 8 | mb << 9 | (q ^ mb); }";
    return true;
  case 114: code = "cpu.sr &= ~0x301u;"; return true;
  case 115:
    code = "{ const uint32_t divisor = " + rm + ", oldQ = cpu.sr >> 8 & 1u, mb = cpu.sr >> 9 & 1u, top = " + rn +
           " >> 31; const uint32_t shifted = " + rn +
           " << 1 | (cpu.sr & 1u); uint32_t carry; if (oldQ == mb) { " + rn +
           " = shifted - divisor; carry = shifted < divisor; } else { " + rn + " = shifted + divisor; carry = " + rn +
           " < shifted; } const uint32_t q = mb ^ top ^ carry; cpu.sr = (cpu.sr & ~0x101u) | q << 8 | "
           "static_cast<uint32_t>(q == mb); }";
    return true;
  default:
    return false;
  }
}

} // namespace translator
