// The per-frame state hash: the same run gives the same hash, in this
// process and in the game program's hash log; each piece of state it
// covers changes it; the picture can be left out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frontend_running.h"

namespace {

using front_test::AppResult;
using front_test::Running;
using front_test::RunApp;

uint64_t HashAfter(int frames) {
  Running run;
  for (int i = 0; i < frames; ++i)
    run.port.RunFrame();
  return run.port.StateHash();
}

TEST(FrontendStateHash, TheSameRunGivesTheSameHash) {
  EXPECT_EQ(HashAfter(3), HashAfter(3));
  EXPECT_NE(HashAfter(3), HashAfter(4)) << "the program's counter goes on";
}

TEST(FrontendStateHash, EveryPieceOfStateChangesIt) {
  Running run;
  run.port.RunFrame();
  // An odd number of pixels leaves four bytes that are hashed one by one.
  run.Show(3, 3);
  vantor::machine::Machine& m = *run.port.machine;
  struct Case {
    const char* name;
    std::function<void(int)> change; // adds the step to one value
  };
  const Case cases[] = {
      {"high RAM first byte", [&](int d) { m.ramHigh[0] += d; }},
      {"high RAM last byte", [&](int d) { m.ramHigh[(1 << 20) - 1] += d; }},
      {"low RAM byte", [&](int d) { m.ramLow[0x12345] += d; }},
      {"master R0", [&](int d) { m.master.r[0] += d; }},
      {"master R15", [&](int d) { m.master.r[15] += d; }},
      {"master PC", [&](int d) { m.master.pc += d; }},
      {"master PR", [&](int d) { m.master.pr += d; }},
      {"slave R7", [&](int d) { m.slave.r[7] += d; }},
      {"slave PR", [&](int d) { m.slave.pr += d; }},
      {"first pixel", [&](int d) { run.port.picture[0] += d; }},
      {"last pixel's top byte", [&](int d) { run.port.picture.back() += uint32_t(d) << 24; }},
      {"audio hash", [&](int d) { run.port.audioHash += d; }},
  };
  const uint64_t before = run.port.StateHash();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(1);
    EXPECT_NE(run.port.StateHash(), before);
    c.change(-1);
    EXPECT_EQ(run.port.StateHash(), before) << "nothing else went into the hash";
  }
}

TEST(FrontendStateHash, TwoPixelsSwappedChangeIt) {
  Running run;
  run.Show(2, 1);
  run.port.picture[0] = 0x00112233;
  run.port.picture[1] = 0x00445566;
  const uint64_t before = run.port.StateHash();
  std::swap(run.port.picture[0], run.port.picture[1]);
  EXPECT_NE(run.port.StateHash(), before);
}

// The last line of the game program's hash log after three frames.
uint64_t LoggedHash(const std::vector<std::string>& env) {
  front_test::PatternDisc disc;
  const std::string log = disc.folder.File("hashes.txt");
  const AppResult app =
      RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", "3", "--hash-log", log}, env);
  EXPECT_EQ(app.status, 0) << app.err;
  const std::string text = front_test::ReadText(log);
  const size_t last = text.rfind("\n3 ");
  EXPECT_NE(last, std::string::npos) << text;
  return last == std::string::npos ? 0 : std::strtoull(text.c_str() + last + 3, nullptr, 16);
}

TEST(FrontendStateHash, TheHashLogMatchesThisProcessWithOrWithoutThePicture) {
  Running run;
  for (int i = 0; i < 3; ++i)
    run.port.RunFrame();
  const uint64_t withPicture = run.port.StateHash();
  run.port.picture.clear();
  const uint64_t withoutPicture = run.port.StateHash();
  EXPECT_EQ(LoggedHash({}), withPicture);
  EXPECT_EQ(LoggedHash({"VANTOR_HASH_NO_PICTURE=1"}), withoutPicture);
}

} // namespace
