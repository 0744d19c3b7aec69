// The call-graph recorder reads its path when the program starts and writes
// at exit, so the test runs itself again as a child with the path set.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "interp_rig.h"

using namespace interp_test;

namespace {

constexpr char kChildTest[] = "InterpCallGraph.DISABLED_ChildRunsCallsOnBothProcessors";

std::string Line(char cpu, uint32_t site, uint32_t target, int count) {
  char text[64];
  std::snprintf(text, sizeof text, "%c %08X %08X %d\n", cpu, site, target, count);
  return text;
}

} // namespace

// Run only in the child: the branch program makes one BSR, one JSR and one
// BSRF call on the master and twice that on the slave.
TEST(InterpCallGraph, DISABLED_ChildRunsCallsOnBothProcessors) {
  GuestRig rig("interp_branch");
  ASSERT_TRUE(rig.RunTo("end"));
  rig.Start(rig.machine->slave, kStackTop - 0x1000);
  ASSERT_TRUE(rig.RunTo(rig.machine->slave, "end"));
  rig.Start(rig.machine->slave, kStackTop - 0x1000);
  ASSERT_TRUE(rig.RunTo(rig.machine->slave, "end"));
}

TEST(InterpCallGraph, RecordsInterpretedCallsAtExit) {
  if (std::getenv("VANTOR_CALL_GRAPH"))
    GTEST_SKIP() << "the child only runs the calls";
  const std::string path =
      testing::TempDir() + "interp_call_graph_" + std::to_string(getpid()) + ".txt";
  std::remove(path.c_str());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("VANTOR_CALL_GRAPH", path.c_str(), 1);
    const std::string filter = std::string("--gtest_filter=") + kChildTest;
    execl("/proc/self/exe", "interp_call_graph_child", filter.c_str(),
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed";

  std::ifstream in(path);
  ASSERT_TRUE(in) << "no call graph written to " << path;
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());

  const testing_support::GuestProgram program = testing_support::LoadGuest("interp_branch");
  const uint32_t sub = program.Symbol("sub_add");
  const uint32_t bsr = program.Symbol("bsr_return") - 4;
  const uint32_t jsr = program.Symbol("jsr_return") - 4;
  const uint32_t bsrf = program.Symbol("bsrf_base") - 4;
  // Slave entries first, each processor's in call-site order.
  const std::string expected = Line('S', bsr, sub, 2) + Line('S', jsr, sub, 2) +
                               Line('S', bsrf, sub, 2) + Line('M', bsr, sub, 1) +
                               Line('M', jsr, sub, 1) + Line('M', bsrf, sub, 1);
  EXPECT_EQ(text.str(), expected);
}
