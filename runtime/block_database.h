#pragma once
// The block database: a text file of the guest blocks reached while playing
// (and those found by static discovery), which the build-time translator
// reads. Each recording run merges its blocks into the file.
//
// Format: the header line, then one line per block in ascending string
// order: "%08X " of the block's address followed by its guest bytes as
// upper-case hex, two digits per byte in memory order.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "runtime/runtime_state.h"

namespace vantor {

constexpr const char* kBlockDatabaseHeader = "# vantor block database: address, code bytes";

// block_database.cpp
// Upper-case hex, high digit first; empty for count 0.
std::string HexBytes(const uint8_t* data, size_t count);
// Reads the block lines of an existing database into lines (duplicates
// collapse); comments and empty lines are dropped, every other line is kept
// as it stands. A missing file adds nothing; one that is there but can't be
// read (or is no regular file) adds nothing and gives false with the reason.
bool ReadBlockDatabase(const std::string& path, std::set<std::string>& lines, std::string& message);
// At start-up of a recording run: whether the database at path could be
// written at its end (ReplaceFile's check).
bool CanWriteBlockDatabase(const std::string& path, std::string& message);
// At shut-down of a recording run: merges the blocks that ran and the
// statically discovered ones into the database at rt.recordBlocksPath and
// puts the result in its place (ReplaceFile), so that a failed write keeps
// the earlier recording. An earlier database that can't be read is left
// alone. Does nothing when not recording.
void SaveBlockDatabase(const Runtime& rt);

} // namespace vantor
