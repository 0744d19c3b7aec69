// Writes the translator's inputs for the random differential test: the
// decode table and a block database of random blocks, all versions of one
// address. Every kind the block rules admit stands in the blocks' bodies
// many times, and each one once in the delay slot of each delayed branch;
// registers are chosen so that accesses stay on the test's data areas.
//
//   recomp-random-blocks <decode table> <block database>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine/sh2_decode.h"
#include "runtime/block_database.h"
#include "runtime/block_rules.h"
#include "runtime/recomp.h"
#include "tests/tools/random_blocks/random_blocks.h"

namespace {

namespace machine = vantor::machine;
using machine::Op;
using machine::OpFlow;

constexpr uint32_t kMaxInstructions = 48;

// How an operand register of a kind is used.
enum class Role { kAddress, kWritten, kRead };

bool Mentions(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The role of the register the mnemonic calls name (Rn or Rm).
Role RoleOf(std::string_view mnemonic, std::string_view name) {
  for (const std::string prefix : {"@", "@-", "@(disp,", "@(R0,"})
    if (Mentions(mnemonic, prefix + std::string(name)))
      return Role::kAddress;
  return name == "Rn" ? Role::kWritten : Role::kRead;
}

class Generator {
public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  // Fresh state at a block's start: R0 and GBR as the test sets them.
  void StartBlock() {
    code_.clear();
    r0Near_ = true;
    gbrOnData_ = true;
  }

  size_t Size() const { return code_.size(); }
  const std::vector<uint16_t>& Code() const { return code_; }

  // Appends one instruction of kind, with the fix-ups it needs before it
  // (R0 near zero, GBR on its data area) unless that would split a branch
  // from its slot, in which case the caller placed them before the branch.
  void Emit(Op kind, bool fixUps = true) {
    if (fixUps)
      Prepare(kind);
    code_.push_back(Encode(kind));
    Track(kind);
  }

  // The fix-ups kind needs, emitted now.
  void Prepare(Op kind) {
    const std::string_view mnemonic = machine::kOps[kind].mnemonic;
    if (Mentions(mnemonic, "(R0,") && !r0Near_) {
      code_.push_back(static_cast<uint16_t>(0xE000 | Pick(256))); // mov #imm,r0
      r0Near_ = true;
    }
    if (Mentions(mnemonic, "GBR)") && !gbrOnData_) {
      code_.push_back(static_cast<uint16_t>(0x401E | AddressRegister() << 8)); // ldc rA,gbr
      gbrOnData_ = true;
    }
  }

  // A branch whose target is the block's start now and then.
  void EmitBranch(Op kind) {
    const uint32_t at = static_cast<uint32_t>(code_.size());
    uint16_t op = machine::kOps[kind].match;
    const bool toStart = Pick(4) == 0;
    if (kind == Op::BRA_disp || kind == Op::BSR_disp) {
      const int32_t disp = toStart ? -static_cast<int32_t>(at) - 2 : static_cast<int32_t>(Pick(4096)) - 2048;
      op |= static_cast<uint16_t>(disp & 0xFFF);
    } else if (machine::kOps[kind].mask == 0xFF00) {
      int32_t disp = toStart ? -static_cast<int32_t>(at) - 2 : static_cast<int32_t>(Pick(256)) - 128;
      // BT and BF taken to the next instruction would look like not taken
      // to the test's interpreter loop.
      if (disp == -1)
        disp = 5;
      if (disp < -128)
        disp = static_cast<int32_t>(Pick(100));
      op |= static_cast<uint16_t>(disp & 0xFF);
    } else {
      op = Encode(kind);
    }
    code_.push_back(op);
  }

  uint32_t Pick(uint32_t count) { return static_cast<uint32_t>(random_() % count); }

private:
  uint32_t AddressRegister() {
    return random_blocks::kAddressRegisters[Pick(std::size(random_blocks::kAddressRegisters))];
  }
  uint32_t DataRegister() { return random_blocks::kDataRegisters[Pick(std::size(random_blocks::kDataRegisters))]; }
  uint32_t AnyRegister() { return Pick(16); }

  uint32_t RegisterFor(Op kind, Role role) {
    // LDC Rm,GBR keeps GBR on a data area.
    if (kind == Op::LDC_Rm_GBR)
      return AddressRegister();
    switch (role) {
    case Role::kAddress: return AddressRegister();
    case Role::kWritten: return DataRegister();
    case Role::kRead: return AnyRegister();
    }
    return 0;
  }

  // The kind's pattern with random free bits and its registers by role: the
  // one register of a form with bits 8-11 free lives there, else in bits
  // 4-7; with two, Rn is in bits 8-11 and Rm in bits 4-7.
  uint16_t Encode(Op kind) {
    const machine::OpRow& row = machine::kOps[kind];
    uint16_t op = static_cast<uint16_t>(row.match | (random_() & ~row.mask & 0xFFFF));
    const std::string_view mnemonic = row.mnemonic;
    const bool hasN = Mentions(mnemonic, "Rn"), hasM = Mentions(mnemonic, "Rm");
    const bool highFree = (row.mask & 0x0F00) == 0;
    auto put = [&](int shift, uint32_t reg) { op = static_cast<uint16_t>((op & ~(0xF << shift)) | reg << shift); };
    if (hasN && hasM) {
      put(8, RegisterFor(kind, RoleOf(mnemonic, "Rn")));
      put(4, RegisterFor(kind, RoleOf(mnemonic, "Rm")));
    } else if (hasN || hasM) {
      put(highFree ? 8 : 4, RegisterFor(kind, RoleOf(mnemonic, hasN ? "Rn" : "Rm")));
    }
    return op;
  }

  // What the instruction leaves of R0 and GBR: the loads into R0 and MOVA
  // take it far from zero, LDC.L takes GBR off its area. (The immediate
  // logic on R0 keeps a value near zero near zero.)
  void Track(Op kind) {
    if (machine::kOps[kind].loads == machine::OpLoads::kR0 || kind == Op::MOVA_DispPc_R0)
      r0Near_ = false;
    if (kind == Op::LDC_L_AtRmInc_GBR)
      gbrOnData_ = false;
  }

  std::mt19937 random_;
  std::vector<uint16_t> code_;
  bool r0Near_ = true;
  bool gbrOnData_ = true;
};

// The kinds by their place in a block.
struct Pools {
  std::vector<Op> plain;   // go on with the next instruction: bodies and slots
  std::vector<Op> delayed; // have a delay slot
  std::vector<Op> ending;  // always branch after their slot
};

Pools KindPools() {
  Pools pools;
  for (int k = 0; k < machine::kOpKindCount; ++k) {
    const Op kind = static_cast<Op>(k);
    const OpFlow flow = machine::kOps[kind].flow;
    if (flow == OpFlow::kNext)
      pools.plain.push_back(kind);
    if (machine::HasDelaySlot(kind))
      pools.delayed.push_back(kind);
    if (machine::AlwaysBranches(kind))
      pools.ending.push_back(kind);
  }
  return pools;
}

// A body instruction: mostly plain kinds, now and then BT or BF, or BT/S or
// BF/S with a slot.
void EmitBody(Generator& g, const Pools& pools, uint32_t count) {
  for (uint32_t i = 0; i < count && g.Size() + 4 < kMaxInstructions; ++i) {
    const uint32_t choice = g.Pick(20);
    if (choice == 0) {
      g.EmitBranch(g.Pick(2) ? Op::BT_disp : Op::BF_disp);
    } else if (choice == 1) {
      const Op slot = pools.plain[g.Pick(static_cast<uint32_t>(pools.plain.size()))];
      g.Prepare(slot);
      g.EmitBranch(g.Pick(2) ? Op::BTS_disp : Op::BFS_disp);
      g.Emit(slot, false);
    } else {
      g.Emit(pools.plain[g.Pick(static_cast<uint32_t>(pools.plain.size()))]);
    }
  }
}

// Ends a block with a random unconditional branch and slot, or with nothing
// (the block then ends at its last instruction).
void EmitEnd(Generator& g, const Pools& pools) {
  if (g.Pick(6) == 0 || g.Size() + 4 > kMaxInstructions)
    return;
  const Op slot = pools.plain[g.Pick(static_cast<uint32_t>(pools.plain.size()))];
  g.Prepare(slot);
  g.EmitBranch(pools.ending[g.Pick(static_cast<uint32_t>(pools.ending.size()))]);
  g.Emit(slot, false);
}

std::string Bytes(const std::vector<uint16_t>& code) {
  std::string bytes;
  for (uint16_t op : code) {
    bytes.push_back(static_cast<char>(op >> 8));
    bytes.push_back(static_cast<char>(op));
  }
  return bytes;
}

// The block as the runtime's rules cut it must be the whole code.
bool FollowsTheRules(const std::string& bytes) {
  uint64_t slots = 0;
  const auto* code = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint32_t length = static_cast<uint32_t>(bytes.size());
  return length >= 4 && vantor::ScanBlock(code, length, slots, random_blocks::kBlockAddress, nullptr) == length / 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: recomp-random-blocks <decode table> <block database>\n", stderr);
    return 2;
  }
  if (!vantor::DumpDecodeTable(argv[1])) {
    std::fprintf(stderr, "recomp-random-blocks: cannot write %s\n", argv[1]);
    return 1;
  }
  const Pools pools = KindPools();
  Generator g(random_blocks::kSeed);
  std::set<std::string> blocks;
  auto keep = [&] {
    const std::string bytes = Bytes(g.Code());
    if (g.Size() < 2)
      return false;
    if (!FollowsTheRules(bytes)) {
      std::fprintf(stderr, "recomp-random-blocks: a generated block breaks the block rules\n");
      std::exit(1);
    }
    return blocks.insert(bytes).second;
  };
  // Each plain kind in the slot of each delayed branch, after a short body;
  // the slot of BT/S and BF/S goes on into more body and an end.
  for (Op branch : pools.delayed) {
    for (Op slot : pools.plain) {
      do {
        g.StartBlock();
        EmitBody(g, pools, g.Pick(6));
        g.Prepare(slot);
        g.EmitBranch(branch);
        g.Emit(slot, false);
        if (!machine::AlwaysBranches(branch)) {
          EmitBody(g, pools, g.Pick(8));
          EmitEnd(g, pools);
        }
      } while (!keep());
    }
  }
  // The rest: random bodies of every length up to the limit.
  while (blocks.size() < random_blocks::kBlockCount) {
    g.StartBlock();
    EmitBody(g, pools, g.Pick(4) == 0 ? kMaxInstructions : g.Pick(24));
    EmitEnd(g, pools);
    keep();
  }
  if (blocks.size() != random_blocks::kBlockCount) {
    std::fprintf(stderr, "recomp-random-blocks: %zu blocks, not %u\n", blocks.size(), random_blocks::kBlockCount);
    return 1;
  }

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << vantor::kBlockDatabaseHeader << "\n";
  char head[16];
  std::snprintf(head, sizeof head, "%08X ", random_blocks::kBlockAddress);
  for (const std::string& bytes : blocks)
    out << head << vantor::HexBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) << "\n";
  return out ? 0 : 1;
}
