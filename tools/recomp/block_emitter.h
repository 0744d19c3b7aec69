#pragma once
// Translated blocks and functions: the native functions that run guest
// blocks with the interpreter's results, cycles and exits.

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"

namespace translator {

// Thrown when an instruction without a translation reaches the emitter: an
// internal error of the translator (CheckBlock lets no such block through),
// never a block emitted with a hole in it.
struct MissingTranslation : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// block_emitter.cpp
// The definition of the static member function `name` (signature of
// TranslatedFn) that runs the block; the block must have passed CheckBlock.
// Throws MissingTranslation otherwise.
std::string EmitBlock(const DecodeTable& table, const GuestBlock& block, const std::string& name);
// The definition of the translated function `name` over blocks: the entry
// first, then the others by ascending address, each having passed
// CheckBlock. It may start at any of its blocks (startIndex).
std::string EmitFunction(const DecodeTable& table, const std::vector<const GuestBlock*>& blocks,
                         const std::string& name);

} // namespace translator
