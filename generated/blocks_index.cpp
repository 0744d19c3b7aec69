// The top-level table of the translated code: one row per block set.
//
// Which sets exist is up to the translator; the build lists the block-set
// units it compiles in block_sets.h as VANTOR_BLOCK_SETS(X), which applies X
// to each set number in ascending order. No sets at all is a valid build:
// the table then has no rows and the runtime interprets everything.

#include "generated/blocks.h"

#include "block_sets.h"

namespace vantor {

#define VANTOR_DECLARE_SET(N)                    \
  extern const BlockRecord g_blocks_##N[];       \
  extern const size_t g_blocks_##N##_count;      \
  extern const FunctionRecord g_functions_##N[]; \
  extern const size_t g_functions_##N##_count;
VANTOR_BLOCK_SETS(VANTOR_DECLARE_SET)
#undef VANTOR_DECLARE_SET

namespace {
#define VANTOR_COUNT_SET(N) +1
constexpr size_t kSetCount = 0 VANTOR_BLOCK_SETS(VANTOR_COUNT_SET);
#undef VANTOR_COUNT_SET
} // namespace

// The counts start at 0: they live in the set units, so they are filled in
// by the initialiser below rather than as constant initial values.
#define VANTOR_SET_ROW(N) {g_blocks_##N, 0, g_functions_##N, 0},
BlockTable g_blockTables[kSetCount > 0 ? kSetCount : 1] = {VANTOR_BLOCK_SETS(VANTOR_SET_ROW)};
#undef VANTOR_SET_ROW

const size_t g_blockTableCount = kSetCount;

namespace {

// The counts are constant-initialised in their own units, so they are
// already in place when this runs before main.
[[maybe_unused]] const bool g_countsFilled = [] {
  size_t row = 0;
#define VANTOR_FILL_ROW(N)                                    \
  g_blockTables[row].blockCount = g_blocks_##N##_count;       \
  g_blockTables[row].functionCount = g_functions_##N##_count; \
  ++row;
  VANTOR_BLOCK_SETS(VANTOR_FILL_ROW)
#undef VANTOR_FILL_ROW
  return row == kSetCount;
}();

} // namespace

} // namespace vantor
