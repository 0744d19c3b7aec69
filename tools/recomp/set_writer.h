#pragma once
// Lays the translated blocks and functions out as block-set units: sets of
// 400 records in table order, each unit with its class BlockSet<N>, its
// guest code arrays, its functions' block lists and its two tables.

#include <cstddef>
#include <string>
#include <vector>

#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"
#include "tools/recomp/function_former.h"

namespace translator {

constexpr size_t kRecordsPerSet = 400;

// set_writer.cpp
// The text of unit `set`: records first to first + count - 1 of blocks
// (table order) and the functions whose entry record lies among them.
std::string SetUnit(const DecodeTable& table, int set, const std::vector<GuestBlock>& blocks, size_t first,
                    size_t count, const std::vector<GuestFunction>& functions);
// Forms the functions and writes blocks_000.cpp, blocks_001.cpp, ... into
// folder, and removes set units left there from a larger earlier run, so
// that the build finds exactly these sets. False with the reason when a
// file cannot be written or a block holds an instruction without a
// translation (an internal error).
bool WriteSets(const DecodeTable& table, const std::vector<GuestBlock>& blocks, const std::string& folder,
               size_t& setCount, size_t& functionCount, std::string& error);

} // namespace translator
