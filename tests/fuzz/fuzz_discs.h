#pragma once
// The test discs of the fuzz targets, made by the test disc maker from our
// own guest programs: the disc targets open their inputs beside the track
// files of one of them, and the seed maker writes its seeds from the same
// discs.

#include <string>
#include <vector>

#include "frontend/disc_files.h"
#include "tools/test_disc.h"

namespace fuzz {

// fuzz_discs.cpp
// A guest program of the build, by stem ("front_pattern"); the process
// stops when it is missing.
std::vector<uint8_t> GuestBytes(const std::string& stem);
// The contents of test disc n (0, 1, 2): the start-up program, files in the
// root and in folders, and for discs 1 and 2 two short audio tracks.
constexpr int kFuzzDiscs = 3;
test_disc::DiscContents FuzzDiscContents(int n);
// Writes disc n as "disc<n>" (.iso, .cue with its track files, .img) into
// folder; the process stops when it can't.
test_disc::DiscPaths MakeFuzzDisc(int n, const std::string& folder);

// Opens path as the game program opens a disc and, when it opens, reads
// every file it lists and the start-up program.
bool OpenAndReadFiles(port::DiscFiles& disc, const std::string& path);

} // namespace fuzz
