#pragma once
// Debugging switches are read once per process, so each test of one runs its
// body in a re-executed copy of the test program with the variable set.

#include <gtest/gtest.h>

#include <cstdlib>

// Runs body in a child process with one variable set and expects it to exit
// normally with standard error matching stderrPattern.
template <typename Body>
void ExpectOutput(const char* variable, const char* value, Body body, const char* stderrPattern) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv(variable, value, 1);
  EXPECT_EXIT(
      {
        body();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), stderrPattern);
  unsetenv(variable);
}
