// Writes the translator's two inputs for the test suite's guest programs:
// the decode table, and a block database with one block for every label
// named blk_..., cut by the runtime's block rules.
//
//   recomp-test-inputs <decode table> <block database> <load address> <program.bin> <program.sym> ...

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/block_database.h"
#include "runtime/block_rules.h"
#include "runtime/recomp.h"

// Writes the decode table before reading any program, but opens the database only after all of
// them have been scanned, so a bad program leaves an existing database as it was.
int main(int argc, char** argv) {
  // The program name, three fixed arguments and at least one pair give 6, 8, 10 and so on; 7 would
  // leave a program without its symbols.
  if (argc < 6 || (argc - 4) % 2 != 0) {
    std::fputs("usage: recomp-test-inputs <decode table> <block database> <load address> <bin> <sym> ...\n", stderr);
    return 2;
  }
  if (!vantor::DumpDecodeTable(argv[1])) {
    std::fprintf(stderr, "recomp-test-inputs: cannot write %s\n", argv[1]);
    return 1;
  }
  const uint32_t load = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 16));
  // The set sorts the lines and merges equal ones from different programs; with eight hex digits
  // in front, text order is address order.
  std::set<std::string> lines;
  for (int arg = 4; arg + 1 < argc; arg += 2) {
    std::ifstream bin(argv[arg], std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(bin)), std::istreambuf_iterator<char>());
    std::ifstream sym(argv[arg + 1]);
    if (!bin || !sym) {
      std::fprintf(stderr, "recomp-test-inputs: cannot read %s or %s\n", argv[arg], argv[arg + 1]);
      return 1;
    }
    std::string line;
    while (std::getline(sym, line)) {
      std::istringstream fields(line);
      std::string address, type, name;
      if (!(fields >> address >> type >> name) || name.rfind("blk_", 0) != 0)
        continue;
      // A label below the load address wraps round: 06003FFE less 06004000 gives FFFFFFFE, which
      // fails the size test below and counts as no block.
      const uint32_t offset = static_cast<uint32_t>(std::strtoul(address.c_str(), nullptr, 16)) - load;
      uint64_t slots = 0;
      const uint32_t count = offset < image.size()
                                 ? vantor::ScanBlock(image.data() + offset, static_cast<uint32_t>(image.size() - offset),
                                                     slots, load + offset, nullptr)
                                 : 0;
      if (count < 2) {
        std::fprintf(stderr, "recomp-test-inputs: %s holds no block\n", name.c_str());
        return 1;
      }
      char head[16];
      std::snprintf(head, sizeof head, "%08X ", load + offset);
      // The count is in 16-bit instructions, so a block of 6 puts 12 bytes on its line.
      lines.insert(head + vantor::HexBytes(image.data() + offset, 2 * count));
    }
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << vantor::kBlockDatabaseHeader << "\n";
  for (const std::string& line : lines)
    out << line << "\n";
  return out ? 0 : 1;
}
