// The frame every translated block shares: base address and running cycle
// count read once at entry, the interrupt test after memory accesses, the
// stop after an SR write, branches with their delay slots, loops to the
// block's own start and the field writes at every exit.

#include "tools/recomp/block_emitter.h"

#include <cstdio>
#include <vector>

#include "tools/recomp/instruction_text.h"
#include "tools/recomp/translatable.h"

namespace translator {

namespace {

class BlockEmitter {
public:
  BlockEmitter(const DecodeTable& table, const GuestBlock& block) : table_(table), block_(block) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < block.InstructionCount(); ++i) {
      total += table.cycles[block.Opcode(i)];
      through_.push_back(total);
    }
  }

  std::string Emit(const std::string& name) {
    const uint32_t n = block_.InstructionCount();
    bool leaves = false;
    for (uint32_t i = 0; i < n;) {
      const uint16_t kind = Kind(i);
      if (IsDelayedBranch(kind)) {
        leaves = DelayedBranch(i);
        i += 2;
      } else if (kind == kBt || kind == kBf) {
        ConditionalBranch(i);
        ++i;
      } else {
        Instruction(i, false);
        ++i;
      }
    }
    // A block that does not end in an unconditional branch runs off its end.
    if (!leaves)
      Exit(Address(2 * n), n - 1, LoadedRegister(Kind(n - 1), Opcode(n - 1)), Acceptable(n - 1));

    std::string text = "  static void " + name + "(machine::SH2& cpu, uint64_t" +
                       (usesLimit_ ? " cycleLimit" : "") + ", uint32_t) {\n";
    text += "    [[maybe_unused]] const uint32_t base = cpu.pc;\n";
    text += "    uint64_t c = cpu.cycles;\n";
    if (loops_)
      text += "  pass:\n";
    text += body_;
    text += "  }\n";
    return text;
  }

private:
  uint16_t Opcode(uint32_t i) const { return block_.Opcode(i); }
  uint16_t Kind(uint32_t i) const { return table_.kinds[Opcode(i)]; }
  bool Acceptable(uint32_t i) const { return !ClearsAcceptance(Kind(i)); }

  void Line(const std::string& text) { body_ += std::string(4 + 2 * depth_, ' ') + text + "\n"; }

  // Guest address base + offset (offset may be negative), wrapping.
  static std::string Address(int64_t offset) {
    if (offset == 0)
      return "base";
    return offset > 0 ? "(base + " + Hex(static_cast<uint32_t>(offset)) + ")"
                      : "(base - " + Hex(static_cast<uint32_t>(-offset)) + ")";
  }

  static std::string Loaded(uint8_t reg) { return reg == 0xFF ? "0xFF" : std::to_string(reg); }

  // Running count through instruction i; i = -1 is the count at the pass's start.
  std::string Through(int64_t i) const {
    if (i < 0 || through_[i] == 0)
      return "c";
    return "c + " + std::to_string(through_[i]);
  }

  std::string ExitText(const std::string& pc, int64_t through, uint8_t loaded, bool acceptable) const {
    return "cpu.pc = " + pc + "; cpu.cycles = " + Through(through) + "; cpu.loadedRegister = " + Loaded(loaded) +
           "; cpu.interruptAcceptable = " + (acceptable ? "1" : "0") + "; return;";
  }

  void Exit(const std::string& pc, int64_t through, uint8_t loaded, bool acceptable) {
    Line(ExitText(pc, through, loaded, acceptable));
  }

  // Back to the block's start: another pass while time is left and nothing
  // is pending, else stop there and have the runtime resume the block.
  void Loop(uint32_t through, const std::string& acceptable) {
    loops_ = true;
    usesLimit_ = true;
    Line("c += " + std::to_string(through_[through]) + ";");
    Line("if (c < cycleLimit && !cpu.interruptPending) goto pass;");
    Line("cpu.cycles = c; cpu.pc = base; cpu.resumeBlock = 1;" + acceptable + " return;");
  }

  // A data instruction, load or store at i. In the slot of a taken branch
  // the PC-relative base is the target + 2 and no interrupt test follows.
  void Instruction(uint32_t i, bool takenSlot) {
    const uint16_t op = Opcode(i), kind = Kind(i);
    const int64_t offset = 2 * int64_t{i};
    char comment[48];
    std::snprintf(comment, sizeof comment, "// +%02X %04X", static_cast<unsigned>(offset), op);
    Line(comment);
    const InstructionSite site{takenSlot ? "(target + 2u)" : Address(offset + 4), Through(int64_t{i} - 1)};
    std::string code;
    if (AccessesMemory(kind)) {
      MemoryStatement(kind, op, site, code);
      Line(code);
      if (!takenSlot)
        Line("if (cpu.interruptPending) { " + ExitText(Address(offset + 2), i, LoadedRegister(kind, op), Acceptable(i)) +
             " }");
      return;
    }
    if (kind == kLdcSr) {
      // Lowering the mask may let a pending interrupt in: stop after the LDC.
      Line("cpu.sr = cpu.r[" + std::to_string(op >> 8 & 15) + "] & 0x3F3u;");
      Line("cpu.interruptPending = translated::Pending(cpu);");
      if (!takenSlot)
        Line("if (cpu.interruptPending) { " + ExitText(Address(offset + 2), i, 0xFF, false) + " }");
      return;
    }
    DataStatement(kind, op, site, code);
    if (!code.empty())
      Line(code);
  }

  // BT and BF: taken, they loop to the start or leave at the target.
  void ConditionalBranch(uint32_t i) {
    const uint16_t op = Opcode(i);
    const int64_t offset = 2 * int64_t{i};
    const int64_t target = offset + 4 + 2 * int64_t{static_cast<int8_t>(op & 0xFF)};
    const std::string condition = Kind(i) == kBt ? "cpu.sr & 1u" : "!(cpu.sr & 1u)";
    char comment[48];
    std::snprintf(comment, sizeof comment, "// +%02X %04X", static_cast<unsigned>(offset), op);
    Line(comment);
    if (target != 0) {
      Line("if (" + condition + ") { " + ExitText(Address(target), i, 0xFF, true) + " }");
      return;
    }
    Line("if (" + condition + ") {");
    ++depth_;
    Line("cpu.loadedRegister = 0xFF;");
    Loop(i, " cpu.interruptAcceptable = 1;");
    --depth_;
    Line("}");
  }

  // A delayed branch and its slot; true when the block always leaves here.
  bool DelayedBranch(uint32_t i) {
    const uint16_t op = Opcode(i), kind = Kind(i);
    const uint32_t reg = op >> 8 & 15;
    const int64_t offset = 2 * int64_t{i};
    const int64_t disp = kind == kBra || kind == kBsr ? int64_t{static_cast<int16_t>(op << 4) >> 4}
                                                      : int64_t{static_cast<int8_t>(op & 0xFF)};
    const bool constantTarget = kind == kBts || kind == kBfs || kind == kBra || kind == kBsr;
    const int64_t targetOffset = offset + 4 + 2 * disp;
    char comment[48];
    std::snprintf(comment, sizeof comment, "// +%02X %04X", static_cast<unsigned>(offset), op);
    Line(comment);
    Line("{");
    ++depth_;
    // The target and the condition come from the state at the branch.
    std::string target;
    if (constantTarget)
      target = Address(targetOffset);
    else if (kind == kBraf)
      target = Address(offset + 4) + " + cpu.r[" + std::to_string(reg) + "]";
    else if (kind == kRts)
      target = "cpu.pr";
    else
      target = "cpu.r[" + std::to_string(reg) + "]";
    Line("const uint32_t target = " + target + ";");
    const bool call = kind == kBsr || kind == kJsr;
    if (call)
      Line("cpu.pr = " + Address(offset + 4) + ";");
    const bool conditional = IsConditionalDelayed(kind);
    if (conditional) {
      Line(std::string("if (") + (kind == kBts ? "cpu.sr & 1u" : "!(cpu.sr & 1u)") + ") {");
      ++depth_;
    }
    const uint32_t slot = i + 1;
    if (AccessesMemory(Kind(slot)))
      Line("cpu.delaySlot = 1; cpu.delayTarget = target;");
    Instruction(slot, true);
    const std::string acceptable = Acceptable(slot) ? "1" : "0";
    Line("cpu.delayTarget = target; cpu.delaySlot = 0; cpu.interruptPending = translated::Pending(cpu);");
    Line("cpu.loadedRegister = " + Loaded(LoadedRegister(Kind(slot), Opcode(slot))) +
         "; cpu.interruptAcceptable = " + acceptable + ";");
    if (constantTarget && !call && targetOffset == 0) {
      Loop(slot, "");
    } else {
      Line("cpu.pc = target; cpu.cycles = " + Through(slot) + ";");
      if (call) {
        usesLimit_ = true;
        Line("Call(cpu, cycleLimit, -1, " + Address(offset + 4) + ");");
      }
      Line("return;");
    }
    if (conditional) {
      --depth_;
      Line("}");
      // Not taken: the slot runs as an ordinary instruction.
      Instruction(slot, false);
    }
    --depth_;
    Line("}");
    return !conditional;
  }

  const DecodeTable& table_;
  const GuestBlock& block_;
  std::vector<uint64_t> through_;
  std::string body_;
  int depth_ = 0;
  bool loops_ = false;
  bool usesLimit_ = false;
};

} // namespace

std::string EmitBlock(const DecodeTable& table, const GuestBlock& block, const std::string& name) {
  return BlockEmitter(table, block).Emit(name);
}

} // namespace translator
