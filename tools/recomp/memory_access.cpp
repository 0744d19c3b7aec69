// Loads and stores: the addressing forms and the order of register updates
// around the access. The access itself is one of the inline forms of
// generated/translated.h.

#include "tools/recomp/instruction_text.h"

#include <cstdio>

namespace translator {

namespace {

std::string R(uint32_t index) { return "cpu.r[" + std::to_string(index) + "]"; }

std::string LoadFn(uint32_t size) { return "translated::Load<" + std::to_string(size) + ">"; }
std::string StoreFn(uint32_t size) { return "translated::Store<" + std::to_string(size) + ">"; }

std::string Load(uint32_t size, const std::string& address, const InstructionSite& site) {
  return "const uint32_t a = " + address + "; const uint32_t v = " + LoadFn(size) + "(cpu, a, " +
         site.slowCycles + ");";
}

std::string Store(uint32_t size, const std::string& address, const std::string& value, const InstructionSite& site) {
  return "const uint32_t a = " + address + "; " + StoreFn(size) + "(cpu, a, " + value + ", " + site.slowCycles + ");";
}

// Size of kinds that come in byte, word and long triples.
uint32_t TripleSize(uint16_t kind, uint16_t first) { return 1u << (kind - first); }

const char* ControlRegister(uint16_t kind, uint16_t first) {
  static const char* const kNames[] = {"cpu.mach", "cpu.macl", "cpu.pr"};
  return kNames[kind - first];
}

} // namespace

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%Xu", value);
  return text;
}

bool AccessesMemory(uint16_t kind) {
  return (kind >= 3 && kind <= 11) || (kind >= 15 && kind <= 29) || kind == 34 || kind == 35 ||
         (kind >= 62 && kind <= 64) || (kind >= 68 && kind <= 70);
}

bool MemoryStatement(uint16_t kind, uint16_t op, const InstructionSite& site, std::string& code) {
  const uint32_t n = op >> 8 & 15, m = op >> 4 & 15, disp4 = op & 15, disp8 = op & 0xFF;
  std::string body;
  switch (kind) {
  case 3: case 4: case 5: // MOV.x @Rm,Rn
    body = Load(TripleSize(kind, 3), R(m), site) + " " + R(n) + " = v;";
    break;
  case 6: case 7: case 8: // MOV.x @(R0,Rm),Rn
    body = Load(TripleSize(kind, 6), R(0) + " + " + R(m), site) + " " + R(n) + " = v;";
    break;
  case 9: // MOV.B @(disp,Rm),R0
    body = Load(1, R(m) + " + " + Hex(disp4), site) + " " + R(0) + " = v;";
    break;
  case 10: // MOV.W @(disp,Rm),R0
    body = Load(2, R(m) + " + " + Hex(disp4 * 2), site) + " " + R(0) + " = v;";
    break;
  case 11: // MOV.L @(disp,Rm),Rn
    body = Load(4, R(m) + " + " + Hex(disp4 * 4), site) + " " + R(n) + " = v;";
    break;
  case 15: case 16: case 17: { // MOV.x Rm,@-Rn: the value from before the decrement
    const uint32_t size = TripleSize(kind, 15);
    body = "const uint32_t value = " + R(m) + "; " + Store(size, R(n) + " - " + Hex(size), "value", site) + " " +
           R(n) + " = a;";
    break;
  }
  case 18: case 19: case 20: { // MOV.x @Rm+,Rn: with n = m the loaded value stays
    const uint32_t size = TripleSize(kind, 18);
    body = Load(size, R(m), site);
    if (n != m)
      body += " " + R(m) + " += " + Hex(size) + ";";
    body += " " + R(n) + " = v;";
    break;
  }
  case 21: case 22: case 23: // MOV.x Rm,@Rn
    body = Store(TripleSize(kind, 21), R(n), R(m), site);
    break;
  case 24: case 25: case 26: // MOV.x Rm,@(R0,Rn)
    body = Store(TripleSize(kind, 24), R(0) + " + " + R(n), R(m), site);
    break;
  case 27: // MOV.B R0,@(disp,Rn), register in bits 4-7
    body = Store(1, R(m) + " + " + Hex(disp4), R(0), site);
    break;
  case 28: // MOV.W R0,@(disp,Rn)
    body = Store(2, R(m) + " + " + Hex(disp4 * 2), R(0), site);
    break;
  case 29: // MOV.L Rm,@(disp,Rn)
    body = Store(4, R(n) + " + " + Hex(disp4 * 4), R(m), site);
    break;
  case 34: // MOV.W @(disp,PC),Rn: read at run time, never folded
    body = Load(2, site.pcBase + " + " + Hex(disp8 * 2), site) + " " + R(n) + " = v;";
    break;
  case 35: // MOV.L @(disp,PC),Rn
    body = Load(4, "(" + site.pcBase + " & ~3u) + " + Hex(disp8 * 4), site) + " " + R(n) + " = v;";
    break;
  case 62: case 63: case 64: // LDS.L @Rm+,MACH/MACL/PR, register in bits 8-11
    body = Load(4, R(n), site) + " " + R(n) + " += 4u; " + ControlRegister(kind, 62) + " = v;";
    break;
  case 68: case 69: case 70: // STS.L MACH/MACL/PR,@-Rn
    body = Store(4, R(n) + " - 4u", ControlRegister(kind, 68), site) + " " + R(n) + " = a;";
    break;
  default:
    return false;
  }
  code = "{ " + body + " }";
  return true;
}

} // namespace translator
