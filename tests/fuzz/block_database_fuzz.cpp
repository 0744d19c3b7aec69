// The block database: the input is a database file. The translator reads
// it with the game program's decode table, forms its functions and writes
// the block-set units (into the scratch folder); then the game program
// merges a recording run that ran no block into it, as at the end of a
// recording run, and the translator reads the result again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  std::vector<translator::GuestBlock> blocks;
  if (translator::ReadBlockList(path, g_table, blocks)) {
    size_t sets = 0, functions = 0;
    std::string error;
    if (!translator::WriteSets(g_table, blocks, fuzz::ScratchFolder() + "/sets", sets, functions, error)) {
      std::fprintf(stderr, "fuzz: %s\n", error.c_str());
      std::abort();
    }
  }

  vantor::Runtime recording;
  recording.recordBlocksPath = path;
  vantor::SaveBlockDatabase(recording);
  std::vector<translator::GuestBlock> merged;
  translator::ReadBlockList(path, g_table, merged);
  return 0;
}
