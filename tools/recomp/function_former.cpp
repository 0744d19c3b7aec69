/*
 * Derives control flow from the decoded blocks and gathers connected ones into functions.
 * Successors lists the addresses a block may continue at; FormFunctions turns these into a graph,
 * picks the entries and walks from each one. A block joins at most one function, so the order of
 * the entries decides who gets a block that several could reach. The results are indices into the
 * caller's block list and hold only while that list keeps its order.
 */
#include "tools/recomp/function_former.h"

#include <algorithm>
#include <map>
#include <set>

namespace translator {

using vantor::machine::SImm12;
using vantor::machine::SImm8;

namespace {

// Target of a BSR at instruction i of the block.
uint32_t CallTarget(const GuestBlock& block, uint32_t i) {
  // Displacements count 2-byte units from the instruction's address plus 4: a BSR at 0x1000 with
  // displacement 3 calls 0x100A.
  return block.address + 2 * i + 4 + 2 * SImm12(block.Opcode(i));
}

} // namespace

std::vector<uint32_t> Successors(const DecodeTable& table, const GuestBlock& block) {
  std::vector<uint32_t> successors;
  const uint32_t n = block.InstructionCount();
  bool endsInBranch = false;
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t op = block.Opcode(i);
    const Op kind = table.kinds[op];
    // This is both the base of branch displacements and the return address of a call, which lies
    // past the delay slot.
    const uint32_t next = block.address + 2 * i + 4; // wraps like the guest's addresses
    switch (kind) {
    case Op::BT_disp: case Op::BF_disp: case Op::BTS_disp: case Op::BFS_disp:
      successors.push_back(next + 2 * SImm8(op));
      break;
    case Op::BRA_disp:
      successors.push_back(next + 2 * SImm12(op));
      break;
    case Op::BSR_disp: case Op::BSRF_Rm: case Op::JSR_AtRm:
      successors.push_back(next);
      break;
    default:
      break;
    }
    // The slot instruction is stepped over, so it adds no successor of its own.
    if (vantor::machine::HasDelaySlot(kind)) {
      endsInBranch = vantor::machine::AlwaysBranches(kind);
      ++i; // the slot
    }
  }
  if (!endsInBranch)
    successors.push_back(block.address + 2 * n);
  return successors;
}

std::vector<GuestFunction> FormFunctions(const DecodeTable& table, const std::vector<GuestBlock>& blocks) {
  // Addresses with one version only; versions of an address lie next to one
  // another in table order.
  std::map<uint32_t, size_t> single;
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Comparing with both neighbours leaves out every version of a repeated address, the first
    // included. This relies on the table order.
    const bool shared = (i > 0 && blocks[i - 1].address == blocks[i].address) ||
                        (i + 1 < blocks.size() && blocks[i + 1].address == blocks[i].address);
    if (!shared)
      single.emplace(blocks[i].address, i);
  }

  std::map<size_t, std::vector<uint32_t>> successors;
  std::set<uint32_t> reached, called;
  // Self-loops do not count as reaching, so a block that only branches to itself can still be an
  // entry.
  for (const auto& [address, index] : single) {
    auto& next = successors[index] = Successors(table, blocks[index]);
    for (uint32_t target : next)
      if (target != address)
        reached.insert(target);
  }
  for (const GuestBlock& block : blocks)
    for (uint32_t i = 0; i < block.InstructionCount(); ++i)
      if (table.kinds[block.Opcode(i)] == Op::BSR_disp)
        called.insert(CallTarget(block, i));

  // Entries that nothing reaches first, then the called ones that some
  // block also reaches; each group in ascending address order (map order).
  std::vector<size_t> entries;
  // Blocks that only reach one another in a loop, with no BSR to them, become no entry and start
  // no function.
  for (const auto& [address, index] : single)
    if (!reached.count(address))
      entries.push_back(index);
  for (const auto& [address, index] : single)
    if (reached.count(address) && called.count(address))
      entries.push_back(index);
  std::set<size_t> isEntry(entries.begin(), entries.end());

  std::vector<bool> joined(blocks.size(), false);
  std::vector<GuestFunction> functions;
  for (size_t entry : entries) {
    GuestFunction function;
    function.blocks.push_back(entry);
    // Depth first: the most recently gathered block is examined next.
    std::vector<size_t> pending{entry};
    while (!pending.empty()) {
      const size_t current = pending.back();
      pending.pop_back();
      for (uint32_t target : successors[current]) {
        const auto found = single.find(target);
        // Other entries are not absorbed, and a full function takes no more blocks. Those left
        // over stay unjoined, so a later entry may take them.
        if (found == single.end() || isEntry.count(found->second) || joined[found->second] ||
            function.blocks.size() >= kMaxFunctionBlocks)
          continue;
        joined[found->second] = true;
        function.blocks.push_back(found->second);
        pending.push_back(found->second);
      }
    }
    // A lone entry has joined no block, so dropping it takes nothing from other functions.
    if (function.blocks.size() < 2)
      continue;
    // The sort starts after the entry, which must stay first even when other blocks have lower
    // addresses.
    std::sort(function.blocks.begin() + 1, function.blocks.end(),
              [&](size_t a, size_t b) { return blocks[a].address < blocks[b].address; });
    functions.push_back(std::move(function));
  }
  std::sort(functions.begin(), functions.end(), [&](const GuestFunction& a, const GuestFunction& b) {
    return blocks[a.blocks[0]].address < blocks[b.blocks[0]].address;
  });
  return functions;
}

} // namespace translator
