#pragma once
// Translated blocks and functions: the native functions that run guest
// blocks with the interpreter's results, cycles and exits.

#include <string>
#include <vector>

#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"

namespace translator {

// block_emitter.cpp
// The definition of the static member function `name` (signature of
// TranslatedFn) that runs the block; the block must have passed CheckBlock.
std::string EmitBlock(const DecodeTable& table, const GuestBlock& block, const std::string& name);
// The definition of the translated function `name` over blocks: the entry
// first, then the others by ascending address, each having passed
// CheckBlock. It may start at any of its blocks (startIndex).
std::string EmitFunction(const DecodeTable& table, const std::vector<const GuestBlock*>& blocks,
                         const std::string& name);

} // namespace translator
