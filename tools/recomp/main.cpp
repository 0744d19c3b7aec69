// skyrend-recomp: translates the blocks of a block database, and the
// functions grouped from them, into the block-set units of the generated
// guest code.
//
//   skyrend-recomp --decode <decode table> --blocks <block database> --output <folder>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"
#include "tools/recomp/set_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: skyrend-recomp --decode <decode table> --blocks <block database> --output <folder>\n";

} // namespace

// Returns 2 for a bad command line, 1 when reading or writing fails and 0 on success. Messages,
// the final summary included, go to stderr.
int main(int argc, char** argv) {
  std::string decodePath, blocksPath, output;
  for (int i = 1; i < argc; ++i) {
    std::string* value = nullptr;
    if (std::strcmp(argv[i], "--decode") == 0)
      value = &decodePath;
    else if (std::strcmp(argv[i], "--blocks") == 0)
      value = &blocksPath;
    else if (std::strcmp(argv[i], "--output") == 0)
      value = &output;
    // An unknown option and a known one without a value both end here, so argv[++i] below stays in
    // range. A repeated option keeps its last value.
    if (!value || i + 1 == argc) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    *value = argv[++i];
  }
  // An empty value counts the same as a missing option.
  if (decodePath.empty() || blocksPath.empty() || output.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  translator::DecodeTable table;
  std::string error;
  // The table must be loaded first, since reading the blocks and writing the sets both use it. Its
  // reasons are worded to follow the file path.
  if (!translator::ReadDecodeTable(decodePath, table, error)) {
    std::fprintf(stderr, "skyrend-recomp: decode table %s %s\n", decodePath.c_str(), error.c_str());
    return 1;
  }
  std::vector<translator::GuestBlock> blocks;
  if (!translator::ReadBlockList(blocksPath, table, blocks)) {
    std::fprintf(stderr, "skyrend-recomp: cannot read block database %s\n", blocksPath.c_str());
    return 1;
  }
  size_t sets = 0, functions = 0;
  if (!translator::WriteSets(table, blocks, output, sets, functions, error)) {
    std::fprintf(stderr, "skyrend-recomp: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "skyrend-recomp: %zu blocks and %zu functions in %zu sets\n", blocks.size(), functions, sets);
  return 0;
}
