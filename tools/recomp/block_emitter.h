#pragma once
// One translated block: the native function that runs a guest block with
// the interpreter's results, cycles and exits.

#include <string>

#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"

namespace translator {

// block_emitter.cpp
// The definition of the static member function `name` (signature of
// TranslatedFn) that runs the block; the block must have passed CheckBlock.
std::string EmitBlock(const DecodeTable& table, const GuestBlock& block, const std::string& name);

} // namespace translator
