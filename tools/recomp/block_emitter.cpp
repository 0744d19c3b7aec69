// The frame every translated block and function shares: base address and
// running cycle count read once at entry, the interrupt test after memory
// accesses, the stop after an SR write, branches with their delay slots,
// edges to block starts with their stops and the field writes at every
// exit. A function adds the entry switch and calls that come back into it.

#include "tools/recomp/block_emitter.h"

#include <cstdio>
#include <vector>

#include "tools/recomp/instruction_text.h"
#include "tools/recomp/translatable.h"

namespace translator {

namespace {

namespace machine = vantor::machine;

// One block of the code being emitted; a lone block is a function of one
// block at offset 0.
struct Body {
  const GuestBlock* block;
  int64_t offset; // from the entry, in bytes
};

class CodeEmitter {
public:
  CodeEmitter(const DecodeTable& table, std::vector<Body> bodies, bool function)
      : table_(table), bodies_(std::move(bodies)), function_(function), edgeTo_(bodies_.size(), false) {}

  std::string Emit(const std::string& name) {
    std::vector<std::string> texts;
    for (size_t k = 0; k < bodies_.size(); ++k) {
      EmitBody(k);
      texts.push_back(std::move(body_));
      body_.clear();
    }
    std::string text = "  static void " + name + "(machine::SH2& cpu, uint64_t" +
                       (usesLimit_ ? " cycleLimit" : "") + ", uint32_t" + (function_ ? " startIndex" : "") +
                       ") {\n";
    if (function_) {
      // The base address is the entry's wherever the run starts, so every
      // code-relative address comes out the same in each block.
      text += "    static constexpr int32_t kBlockAt[] = {";
      for (size_t k = 0; k < bodies_.size(); ++k)
        text += (k ? ", " : "") + std::to_string(bodies_[k].offset);
      text += "};\n";
      text += "    [[maybe_unused]] const uint32_t base = cpu.pc - static_cast<uint32_t>(kBlockAt[startIndex]);\n";
      text += "    uint64_t c = cpu.cycles;\n";
      text += "    switch (startIndex) {\n";
      for (size_t k = 1; k < bodies_.size(); ++k)
        text += "    case " + std::to_string(k) + ": goto b" + std::to_string(k) + ";\n";
      text += "    default: break;\n    }\n";
    } else {
      text += "    [[maybe_unused]] const uint32_t base = cpu.pc;\n";
      text += "    uint64_t c = cpu.cycles;\n";
    }
    for (size_t k = 0; k < bodies_.size(); ++k) {
      if (edgeTo_[k] || (function_ && k > 0))
        text += "  b" + std::to_string(k) + ":;\n";
      text += texts[k];
    }
    text += "  }\n";
    return text;
  }

private:
  const GuestBlock& Block() const { return *bodies_[current_].block; }
  uint16_t Opcode(uint32_t i) const { return Block().Opcode(i); }
  Op Kind(uint32_t i) const { return table_.kinds[Opcode(i)]; }
  bool Acceptable(uint32_t i) const { return !machine::HoldsInterrupts(Kind(i)); }
  // Offset of instruction i of the current block from the entry.
  int64_t Insn(uint32_t i) const { return bodies_[current_].offset + 2 * int64_t{i}; }

  // The block of this code that starts at offset, or -1.
  int FindBody(int64_t offset) const {
    for (size_t k = 0; k < bodies_.size(); ++k)
      if (bodies_[k].offset == offset)
        return static_cast<int>(k);
    return -1;
  }

  void Line(const std::string& text) { body_ += std::string(4 + 2 * depth_, ' ') + text + "\n"; }

  void Comment(uint32_t i) {
    const int64_t offset = Insn(i);
    char comment[48];
    std::snprintf(comment, sizeof comment, "// %c%02X %04X", offset < 0 ? '-' : '+',
                  static_cast<unsigned>(offset < 0 ? -offset : offset), Opcode(i));
    Line(comment);
  }

  // Guest address base + offset (offset may be negative), wrapping.
  static std::string Address(int64_t offset) {
    if (offset == 0)
      return "base";
    return offset > 0 ? "(base + " + Hex(static_cast<uint32_t>(offset)) + ")"
                      : "(base - " + Hex(static_cast<uint32_t>(-offset)) + ")";
  }

  static std::string Loaded(uint8_t reg) { return reg == 0xFF ? "0xFF" : std::to_string(reg); }

  // Running count through instruction i of the current block; i = -1 is the
  // count at the body's start.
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

  void EmitBody(size_t k) {
    current_ = k;
    const GuestBlock& block = Block();
    const uint32_t n = block.InstructionCount();
    through_.clear();
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
      total += table_.cycles[block.Opcode(i)];
      through_.push_back(total);
    }
    bool leaves = false;
    for (uint32_t i = 0; i < n;) {
      const Op kind = Kind(i);
      if (machine::HasDelaySlot(kind)) {
        leaves = DelayedBranch(i);
        i += 2;
      } else if (machine::kOps[kind].flow == machine::OpFlow::kBranch) {
        ConditionalBranch(i);
        ++i;
      } else {
        Instruction(i, false);
        ++i;
      }
    }
    // A block that does not end in an unconditional branch runs off its end,
    // into the next block of the function where one starts there.
    if (leaves)
      return;
    const uint8_t loaded = LoadedRegister(Kind(n - 1), Opcode(n - 1));
    const int next = FindBody(Insn(n));
    if (next >= 0)
      Edge(next, n - 1, StopWrites(loaded, Acceptable(n - 1)));
    else
      Exit(Address(Insn(n)), n - 1, loaded, Acceptable(n - 1));
  }

  static std::string StopWrites(uint8_t loaded, bool acceptable) {
    return " cpu.loadedRegister = " + Loaded(loaded) + "; cpu.interruptAcceptable = " + (acceptable ? "1" : "0") +
           ";";
  }

  // A taken transfer to the start of block k of this code. Going back
  // (k's offset not above the current block's) it goes on only while time
  // is left and nothing is pending, going forward only while nothing is
  // pending; else it stops there and has the runtime resume at block k.
  void Edge(int k, uint32_t through, const std::string& stopWrites) {
    edgeTo_[k] = true;
    const bool backward = bodies_[k].offset <= bodies_[current_].offset;
    if (through_[through] != 0)
      Line("c += " + std::to_string(through_[through]) + ";");
    if (backward) {
      usesLimit_ = true;
      Line("if (c < cycleLimit && !cpu.interruptPending) goto b" + std::to_string(k) + ";");
    } else {
      Line("if (!cpu.interruptPending) goto b" + std::to_string(k) + ";");
    }
    Line("cpu.cycles = c; cpu.pc = " + Address(bodies_[k].offset) + "; cpu.resumeBlock = " + std::to_string(k + 1) +
         ";" + stopWrites + " return;");
  }

  // A data instruction, load or store at i. In the slot of a taken branch
  // the PC-relative base is the target + 2 and no interrupt test follows.
  void Instruction(uint32_t i, bool takenSlot) {
    const uint16_t op = Opcode(i);
    const Op kind = Kind(i);
    const int64_t offset = Insn(i);
    Comment(i);
    const InstructionSite site{takenSlot ? "(target + 2u)" : Address(offset + 4), Through(int64_t{i} - 1)};
    std::string code;
    if (machine::AccessesMemory(kind)) {
      if (!MemoryStatement(kind, op, site, code))
        Missing(i);
      Line(code);
      if (!takenSlot)
        Line("if (cpu.interruptPending) { " + ExitText(Address(offset + 2), i, LoadedRegister(kind, op), Acceptable(i)) +
             " }");
      return;
    }
    if (machine::WritesSr(kind)) {
      // LDC Rm,SR. Lowering the mask may let a pending interrupt in: stop
      // after the LDC.
      Line("cpu.sr = cpu.r[" + std::to_string(op >> 8 & 15) + "] & 0x3F3u;");
      Line("cpu.interruptPending = translated::Pending(cpu);");
      if (!takenSlot)
        Line("if (cpu.interruptPending) { " + ExitText(Address(offset + 2), i, 0xFF, false) + " }");
      return;
    }
    if (!DataStatement(kind, op, site, code))
      Missing(i);
    if (!code.empty())
      Line(code);
  }

  // An instruction without a translation reached the emitter: the block
  // cannot be emitted whole, and a block with a hole would run wrong.
  [[noreturn]] void Missing(uint32_t i) const {
    char text[160];
    std::snprintf(text, sizeof text, "block %08X: instruction %u, %04X (%s), has no translation", Block().address, i,
                  Opcode(i), machine::kOps[Kind(i)].mnemonic);
    throw MissingTranslation(text);
  }

  // BT and BF: taken, they go on at a block of this code or leave at the
  // target.
  void ConditionalBranch(uint32_t i) {
    const uint16_t op = Opcode(i);
    const int64_t target = Insn(i) + 4 + 2 * int64_t{static_cast<int8_t>(op & 0xFF)};
    const std::string condition = Kind(i) == Op::BT_disp ? "cpu.sr & 1u" : "!(cpu.sr & 1u)";
    Comment(i);
    const int k = FindBody(target);
    if (k < 0) {
      Line("if (" + condition + ") { " + ExitText(Address(target), i, 0xFF, true) + " }");
      return;
    }
    Line("if (" + condition + ") {");
    ++depth_;
    Edge(k, i, StopWrites(0xFF, true));
    --depth_;
    Line("}");
  }

  // A delayed branch and its slot; true when the block always leaves here.
  bool DelayedBranch(uint32_t i) {
    const uint16_t op = Opcode(i);
    const Op kind = Kind(i);
    const uint32_t reg = op >> 8 & 15;
    const int64_t offset = Insn(i);
    const int64_t disp = kind == Op::BRA_disp || kind == Op::BSR_disp ? int64_t{static_cast<int16_t>(op << 4) >> 4}
                                                      : int64_t{static_cast<int8_t>(op & 0xFF)};
    const bool constantTarget = kind == Op::BTS_disp || kind == Op::BFS_disp || kind == Op::BRA_disp || kind == Op::BSR_disp;
    const int64_t targetOffset = offset + 4 + 2 * disp;
    Comment(i);
    Line("{");
    ++depth_;
    // The target and the condition come from the state at the branch.
    std::string target;
    switch (kind) {
    case Op::BFS_disp: case Op::BTS_disp: case Op::BRA_disp: case Op::BSR_disp:
      target = Address(targetOffset);
      break;
    case Op::BRAF_Rm: case Op::BSRF_Rm:
      target = Address(offset + 4) + " + cpu.r[" + std::to_string(reg) + "]";
      break;
    case Op::RTS:
      target = "cpu.pr";
      break;
    case Op::JMP_AtRm: case Op::JSR_AtRm:
      target = "cpu.r[" + std::to_string(reg) + "]";
      break;
    case Op::RTE: {
      // The return address, then SR, off the stack before the slot runs, so
      // the slot runs under the restored SR; the reads see the count
      // through the previous instruction and no interrupt test follows them
      // (the epilogue makes it).
      const std::string cycles = Through(int64_t{i} - 1);
      Line("const uint32_t target = translated::Load<4>(cpu, cpu.r[15], " + cycles + ");");
      Line("cpu.r[15] += 4u;");
      Line("const uint32_t restored = translated::Load<4>(cpu, cpu.r[15], " + cycles + ");");
      Line("cpu.r[15] += 4u;");
      Line("cpu.sr = restored & 0x3F3u; cpu.interruptPending = translated::Pending(cpu);");
      break;
    }
    default:
      Missing(i);
    }
    if (!target.empty())
      Line("const uint32_t target = " + target + ";");
    const bool call = machine::kOps[kind].flow == machine::OpFlow::kCall;
    if (call)
      Line("cpu.pr = " + Address(offset + 4) + ";");
    const bool conditional = !machine::AlwaysBranches(kind);
    if (conditional) {
      Line(std::string("if (") + (kind == Op::BTS_disp ? "cpu.sr & 1u" : "!(cpu.sr & 1u)") + ") {");
      ++depth_;
    }
    const uint32_t slot = i + 1;
    if (machine::AccessesMemory(Kind(slot)))
      Line("cpu.delaySlot = 1; cpu.delayTarget = target;");
    Instruction(slot, true);
    const std::string acceptable = Acceptable(slot) ? "1" : "0";
    Line("cpu.delayTarget = target; cpu.delaySlot = 0; cpu.interruptPending = translated::Pending(cpu);");
    Line("cpu.loadedRegister = " + Loaded(LoadedRegister(Kind(slot), Opcode(slot))) +
         "; cpu.interruptAcceptable = " + acceptable + ";");
    // A call is never an edge, even to a block of this code; BRAF, JMP and
    // RTS always leave, whatever their target.
    const int edge = constantTarget && !call ? FindBody(targetOffset) : -1;
    if (edge >= 0) {
      Edge(edge, slot, "");
    } else {
      Line("cpu.pc = target; cpu.cycles = " + Through(slot) + ";");
      const int back = call ? FindBody(offset + 4) : -1;
      if (back >= 0) {
        // The callee came straight back: go on with the block at the return
        // address, counting from where the callee left the cycles.
        usesLimit_ = true;
        edgeTo_[back] = true;
        Line("if (!Call(cpu, cycleLimit, " + std::to_string(back) + ", " + Address(offset + 4) + ")) return;");
        Line("c = cpu.cycles;");
        Line("goto b" + std::to_string(back) + ";");
      } else {
        if (call) {
          usesLimit_ = true;
          Line("Call(cpu, cycleLimit, -1, " + Address(offset + 4) + ");");
        }
        Line("return;");
      }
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
  const std::vector<Body> bodies_;
  const bool function_;
  std::vector<bool> edgeTo_;
  size_t current_ = 0;
  std::vector<uint64_t> through_;
  std::string body_;
  int depth_ = 0;
  bool usesLimit_ = false;
};

} // namespace

std::string EmitBlock(const DecodeTable& table, const GuestBlock& block, const std::string& name) {
  return CodeEmitter(table, {{&block, 0}}, false).Emit(name);
}

std::string EmitFunction(const DecodeTable& table, const std::vector<const GuestBlock*>& blocks,
                         const std::string& name) {
  std::vector<Body> bodies;
  for (const GuestBlock* block : blocks)
    bodies.push_back({block, static_cast<int64_t>(static_cast<int32_t>(block->address - blocks[0]->address))});
  return CodeEmitter(table, std::move(bodies), true).Emit(name);
}

} // namespace translator
