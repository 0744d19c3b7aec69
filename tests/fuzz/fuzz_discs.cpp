/*
 * Turns the built guest programs into numbered test discs and gives the disc targets one shared
 * way to open and read a disc. A missing guest program or a disc that can't be written ends the
 * process, but an input that doesn't open is a normal outcome and only returns false.
 */
#include "fuzz_discs.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fuzz {

std::vector<uint8_t> GuestBytes(const std::string& stem) {
  const std::string path = std::string(SKYREND_GUEST_DIR) + "/" + stem + ".bin";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fuzz: the guest program %s is not built\n", path.c_str());
    std::exit(1);
  }
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

test_disc::DiscContents FuzzDiscContents(int n) {
  test_disc::DiscContents contents;
  contents.program = GuestBytes(n == 2 ? "cd_read" : "front_pattern");
  // 5000 bytes fill two 2048-byte sectors and 904 bytes of a third, so a read has to stop inside a
  // sector.
  contents.files.push_back({"DATA.BIN", std::vector<uint8_t>(5000, 0x77)});
  if (n >= 1) {
    contents.files.push_back({"STAGE/MAP01.BIN", std::vector<uint8_t>(2048 * 3 + 17, 0x5A)});
    contents.files.push_back({"STAGE/DEEP/TEXT.TXT", std::vector<uint8_t>(300, 'a')});
    // Two tracks of a few sectors of a ramp in both channels.
    for (int track = 0; track < 2; ++track) {
      std::vector<uint8_t> pcm(2352 * (2 + track));
      // The byte value wraps at 256; the step is 3 in the first track and 4 in the second, so
      // their data differs.
      for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(i * (3 + track));
      contents.audioTracks.push_back(std::move(pcm));
    }
  }
  if (n == 2)
    contents.files.push_back({"EMPTY.DAT", {}});
  return contents;
}

test_disc::DiscPaths MakeFuzzDisc(int n, const std::string& folder) {
  test_disc::DiscPaths paths;
  std::string error;
  if (!test_disc::MakeTestDisc(FuzzDiscContents(n), folder, "disc" + std::to_string(n), paths, error)) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::exit(1);
  }
  return paths;
}

bool OpenAndReadFiles(port::DiscFiles& disc, const std::string& path) {
  if (!disc.Open(path))
    return false;
  std::vector<uint8_t> bytes;
  // Read results are ignored: a damaged entry may fail without ending the pass over the others.
  for (const auto& [name, file] : disc.files)
    disc.Read(name, bytes);
  disc.ReadFirstFile(bytes);
  return true;
}

} // namespace fuzz
