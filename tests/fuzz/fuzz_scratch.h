#pragma once
// Scratch files of a fuzz target. Most readers take a path, so a target
// writes its input to a file in one folder of its own (in memory under
// /dev/shm where the system has it) named skyrend-fuzz-<process id>,
// removed when the process ends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// fuzz_scratch.cpp
// The folder, made on first use; the process stops when it can't be made.
const std::string& ScratchFolder();
// Writes size bytes to name in the folder and returns the file's path.
std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size);

} // namespace fuzz
