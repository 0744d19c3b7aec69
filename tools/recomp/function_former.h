#pragma once
// Groups translated blocks into translated functions: an entry block and
// the blocks its guest code reaches through branches, fall-throughs and
// calls that come back, so that they run as one native function.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"

namespace translator {

// A function has at least two and at most this many blocks.
constexpr size_t kMaxFunctionBlocks = 64;

// One function: indices into the block list it was formed from, the entry
// first, then the other blocks by ascending address.
struct GuestFunction {
  std::vector<size_t> blocks;
};

// function_former.cpp
// Where the guest code may go on after the block, in the order of its
// instructions: each taken target of BT, BF, BT/S, BF/S and BRA, each return
// address of BSR, BSRF and JSR, and last, for a block that does not end in
// an unconditional delayed branch, the address after it.
std::vector<uint32_t> Successors(const DecodeTable& table, const GuestBlock& block);
// The functions over blocks (table order), in ascending order of entry
// address. Only blocks whose address has one version take part. An entry is
// such a block that no other one reaches through its successors, or that a
// BSR calls; the entries that nothing reaches gather their blocks first.
std::vector<GuestFunction> FormFunctions(const DecodeTable& table, const std::vector<GuestBlock>& blocks);

} // namespace translator
