// The program's own table library: one row per block set that the build
// found in generated/, none at all when the translator has written none.

#include <gtest/gtest.h>

#include "generated/blocks.h"

namespace {

TEST(ProgramBlockTables, OneRowPerSetFound) {
  EXPECT_EQ(vantor::g_blockTableCount, size_t{SKYREND_PROGRAM_BLOCK_SETS});
  for (size_t n = 0; n < vantor::g_blockTableCount; ++n) {
    EXPECT_NE(vantor::g_blockTables[n].blocks, nullptr) << n;
    EXPECT_NE(vantor::g_blockTables[n].functions, nullptr) << n;
  }
}

} // namespace
