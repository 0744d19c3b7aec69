#pragma once
// Lays the translated blocks out as block-set units: sets of 400 records in
// table order, each unit with its class BlockSet<N>, its guest code arrays
// and its tables.

#include <cstddef>
#include <string>
#include <vector>

#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"

namespace translator {

constexpr size_t kRecordsPerSet = 400;

// set_writer.cpp
// The text of unit `set` over its blocks (table order).
std::string SetUnit(const DecodeTable& table, int set, const std::vector<GuestBlock>& blocks);
// Writes blocks_000.cpp, blocks_001.cpp, ... into folder and removes set
// units left there from a larger earlier run, so that the build finds
// exactly these sets. False with the reason when a file cannot be written.
bool WriteSets(const DecodeTable& table, const std::vector<GuestBlock>& blocks, const std::string& folder,
               size_t& setCount, std::string& error);

} // namespace translator
