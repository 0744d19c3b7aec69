// The block database: the input is a database file. The game program reads
// it to merge a recording run into it, and the translator reads it with the
// game program's decode table, forms its functions and writes the block-set
// units (into the scratch folder).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "runtime/block_database.h"
#include "runtime/recomp.h"
#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"
#include "tools/recomp/set_writer.h"

namespace {

translator::DecodeTable g_table;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string path = fuzz::ScratchFolder() + "/decode.bin";
  std::string error;
  if (!vantor::DumpDecodeTable(path) || !translator::ReadDecodeTable(path, g_table, error)) {
    std::fprintf(stderr, "fuzz: no decode table at %s %s\n", path.c_str(), error.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteScratch("blocks.txt", data, size);
  std::set<std::string> lines;
  vantor::ReadBlockDatabase(path, lines);

  std::vector<translator::GuestBlock> blocks;
  if (!translator::ReadBlockList(path, g_table, blocks))
    return 0;
  size_t sets = 0, functions = 0;
  std::string error;
  if (!translator::WriteSets(g_table, blocks, fuzz::ScratchFolder() + "/sets", sets, functions, error)) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
