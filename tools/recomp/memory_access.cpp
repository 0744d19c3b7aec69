// Loads and stores: the addressing forms and the order of register updates
// around the access. The access itself is one of the inline forms of
// generated/translated.h; its size comes from the kind's row.

#include "tools/recomp/instruction_text.h"

#include <cstdio>

namespace translator {

namespace {

namespace machine = vantor::machine;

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

// The system register an LDC.L, LDS.L, STC.L or STS.L moves.
const char* ControlRegister(Op kind) {
  switch (kind) {
  case Op::LDC_L_AtRmInc_GBR: case Op::STC_L_GBR_AtDecRn: return "cpu.gbr";
  case Op::LDC_L_AtRmInc_SR: case Op::STC_L_SR_AtDecRn: return "cpu.sr";
  case Op::LDC_L_AtRmInc_VBR: case Op::STC_L_VBR_AtDecRn: return "cpu.vbr";
  case Op::LDS_L_AtRmInc_MACH: case Op::STS_L_MACH_AtDecRn: return "cpu.mach";
  case Op::LDS_L_AtRmInc_MACL: case Op::STS_L_MACL_AtDecRn: return "cpu.macl";
  default: return "cpu.pr";
  }
}

// The byte at GBR + R0 read, combined with the immediate and written back;
// both accesses see the count through the previous instruction.
std::string ModifyGbrByte(const std::string& combine, uint32_t imm, const InstructionSite& site) {
  return Load(1, "cpu.gbr + " + R(0), site) + " " + StoreFn(1) + "(cpu, a, v " + combine + " " + Hex(imm) + ", " +
         site.slowCycles + ");";
}

// MAC.W and MAC.L: @Rn is read and Rn stepped before @Rm is read, so with
// n = m the two reads are of consecutive units.
std::string MultiplyAccumulate(Op kind, uint32_t n, uint32_t m, const InstructionSite& site) {
  const uint32_t size = machine::kOps[kind].size;
  const std::string sign = size == 2 ? "int16_t" : "int32_t";
  auto read = [&](const char* name, uint32_t reg) {
    return std::string("const int64_t ") + name + " = static_cast<" + sign + ">(" + LoadFn(size) + "(cpu, " + R(reg) +
           ", " + site.slowCycles + ")); " + R(reg) + " += " + Hex(size) + ";";
  };
  return read("a", n) + " " + read("b", m) + " translated::" + (size == 2 ? "MacWord" : "MacLong") + "(cpu, a * b);";
}

} // namespace

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%Xu", value);
  return text;
}

bool MemoryStatement(Op kind, uint16_t op, const InstructionSite& site, std::string& code) {
  const uint32_t n = op >> 8 & 15, m = op >> 4 & 15, disp4 = op & 15, disp8 = op & 0xFF;
  const uint32_t size = machine::kOps[kind].size;
  std::string body;
  switch (kind) {
  case Op::MOV_B_AtRm_Rn: case Op::MOV_W_AtRm_Rn: case Op::MOV_L_AtRm_Rn:
    body = Load(size, R(m), site) + " " + R(n) + " = v;";
    break;
  case Op::MOV_B_R0Rm_Rn: case Op::MOV_W_R0Rm_Rn: case Op::MOV_L_R0Rm_Rn:
    body = Load(size, R(0) + " + " + R(m), site) + " " + R(n) + " = v;";
    break;
  case Op::MOV_B_DispRm_R0: case Op::MOV_W_DispRm_R0: // register in bits 4-7
    body = Load(size, R(m) + " + " + Hex(disp4 * size), site) + " " + R(0) + " = v;";
    break;
  case Op::MOV_L_DispRm_Rn:
    body = Load(size, R(m) + " + " + Hex(disp4 * size), site) + " " + R(n) + " = v;";
    break;
  case Op::MOV_B_Rm_AtDecRn: case Op::MOV_W_Rm_AtDecRn: case Op::MOV_L_Rm_AtDecRn:
    // The value from before the decrement.
    body = "const uint32_t value = " + R(m) + "; " + Store(size, R(n) + " - " + Hex(size), "value", site) + " " +
           R(n) + " = a;";
    break;
  case Op::MOV_B_AtRmInc_Rn: case Op::MOV_W_AtRmInc_Rn: case Op::MOV_L_AtRmInc_Rn:
    // With n = m the loaded value stays.
    body = Load(size, R(m), site);
    if (n != m)
      body += " " + R(m) + " += " + Hex(size) + ";";
    body += " " + R(n) + " = v;";
    break;
  case Op::MOV_B_Rm_AtRn: case Op::MOV_W_Rm_AtRn: case Op::MOV_L_Rm_AtRn:
    body = Store(size, R(n), R(m), site);
    break;
  case Op::MOV_B_Rm_R0Rn: case Op::MOV_W_Rm_R0Rn: case Op::MOV_L_Rm_R0Rn:
    body = Store(size, R(0) + " + " + R(n), R(m), site);
    break;
  case Op::MOV_B_R0_DispRn: case Op::MOV_W_R0_DispRn: // register in bits 4-7
    body = Store(size, R(m) + " + " + Hex(disp4 * size), R(0), site);
    break;
  case Op::MOV_L_Rm_DispRn:
    body = Store(size, R(n) + " + " + Hex(disp4 * size), R(m), site);
    break;
  case Op::MOV_B_DispGbr_R0: case Op::MOV_W_DispGbr_R0: case Op::MOV_L_DispGbr_R0:
    body = Load(size, "cpu.gbr + " + Hex(disp8 * size), site) + " " + R(0) + " = v;";
    break;
  case Op::MOV_B_R0_DispGbr: case Op::MOV_W_R0_DispGbr: case Op::MOV_L_R0_DispGbr:
    body = Store(size, "cpu.gbr + " + Hex(disp8 * size), R(0), site);
    break;
  case Op::MOV_W_DispPc_Rn: // read at run time, never folded
    body = Load(size, site.pcBase + " + " + Hex(disp8 * 2), site) + " " + R(n) + " = v;";
    break;
  case Op::MOV_L_DispPc_Rn:
    body = Load(size, "(" + site.pcBase + " & ~3u) + " + Hex(disp8 * 4), site) + " " + R(n) + " = v;";
    break;
  case Op::LDC_L_AtRmInc_GBR: case Op::LDC_L_AtRmInc_VBR: // register in bits 8-11
  case Op::LDS_L_AtRmInc_MACH: case Op::LDS_L_AtRmInc_MACL: case Op::LDS_L_AtRmInc_PR:
    body = Load(size, R(n), site) + " " + R(n) + " += 4u; " + ControlRegister(kind) + " = v;";
    break;
  case Op::LDC_L_AtRmInc_SR:
    // The new mask may let a pending request in: the interrupt test after
    // the access then leaves at the next instruction.
    body = Load(size, R(n), site) + " " + R(n) + " += 4u; cpu.sr = v & 0x3F3u; cpu.interruptPending = "
                                                     "translated::Pending(cpu);";
    break;
  case Op::STC_L_GBR_AtDecRn: case Op::STC_L_SR_AtDecRn: case Op::STC_L_VBR_AtDecRn:
  case Op::STS_L_MACH_AtDecRn: case Op::STS_L_MACL_AtDecRn: case Op::STS_L_PR_AtDecRn:
    body = Store(size, R(n) + " - 4u", ControlRegister(kind), site) + " " + R(n) + " = a;";
    break;
  case Op::AND_B_Imm_R0Gbr:
    body = ModifyGbrByte("&", disp8, site);
    break;
  case Op::OR_B_Imm_R0Gbr:
    body = ModifyGbrByte("|", disp8, site);
    break;
  case Op::XOR_B_Imm_R0Gbr:
    body = ModifyGbrByte("^", disp8, site);
    break;
  case Op::TST_B_Imm_R0Gbr:
    body = Load(1, "cpu.gbr + " + R(0), site) + " cpu.sr = (cpu.sr & ~1u) | static_cast<uint32_t>((v & " +
           Hex(disp8) + ") == 0u);";
    break;
  case Op::TAS_B_AtRn: // T from the byte as read, bit 7 set in memory
    body = Load(1, R(n), site) + " cpu.sr = (cpu.sr & ~1u) | static_cast<uint32_t>((v & 0xFFu) == 0u); " +
           StoreFn(1) + "(cpu, a, v | 0x80u, " + site.slowCycles + ");";
    break;
  case Op::MAC_W_AtRmInc_AtRnInc: case Op::MAC_L_AtRmInc_AtRnInc:
    body = MultiplyAccumulate(kind, n, m, site);
    break;
  default:
    return false;
  }
  code = "{ " + body + " }";
  return true;
}

} // namespace translator
