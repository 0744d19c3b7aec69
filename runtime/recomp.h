#pragma once
// The recompiled-code runtime as the rest of the game program sees it.

#include <string>

namespace vantor {

// decode_table.cpp
// Writes the decode table that the build-time translator reads: per opcode
// its instruction kind, its delay-slot handler number and its cycle count.
// False when the file cannot be opened or written.
bool DumpDecodeTable(const std::string& path);

} // namespace vantor
