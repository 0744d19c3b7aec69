// The machine's save-state section against itself: a state saved and loaded
// runs on exactly like the machine that was never saved; saving is stable;
// the stream has the fixed layout other sections and files rely on; a load
// makes translated code look at memory again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/hle_bios.h"
#include "machine/music.h"
#include "machine_state_rig.h"

using namespace mstate_rig;
using vantor::machine::g_activity;
using vantor::machine::g_codeEpoch;

namespace {

constexpr int kLeadFrames = 5;  // before the save
constexpr int kAfterFrames = 3; // after the save, on both sides

uint32_t BigLong(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

class MachineState : public ::testing::Test {
protected:
  void SetUp() override {
    machine = Fresh();
    StartGuests(*machine);
    RunFrames(*machine, kLeadFrames);
    // Then into the frame, to where the master's signal to the slave has
    // opened a close-interleave window: the save falls between two run
    // steps with every kind of pending work.
    for (int step = 0; step < 10000 && machine->interleave == 0; ++step)
      machine->Run();
    ASSERT_NE(machine->interleave, 0u) << "the master never signalled the slave";
    for (int step = 0; step < 3; ++step)
      machine->Run();
  }
  std::unique_ptr<Machine> machine;
};

TEST_F(MachineState, ALoadedStateRunsOnLikeTheStateNeverSaved) {
  Machine& m = *machine;
  const testing_support::GuestProgram pair = testing_support::LoadGuest("mstate_pair");
  const testing_support::GuestProgram sound = testing_support::LoadGuest("mstate_sound");
  const uint32_t timer0Before = BigLong(m.ramHigh + (pair.Symbol("timer0_count") & 0xFFFFF));
  const uint32_t passesBefore = BigLong(m.soundRam.data() + sound.Symbol("passes"));
  Stream saved = Save(m);
  RunFrames(m, kAfterFrames);
  const Stream never = Save(m);

  // The guests really moved on, so equal streams below say something.
  ASSERT_GT(timer0Before, 0u) << "the master never took its timer interrupt";
  EXPECT_GT(BigLong(m.ramHigh + (pair.Symbol("timer0_count") & 0xFFFFF)), timer0Before);
  EXPECT_GT(BigLong(m.soundRam.data() + sound.Symbol("passes")), passesBefore);
  ASSERT_NE(saved, never);

  const std::vector<Item> items = Layout(m);
  struct Case {
    const char* name;
    bool freshMachine; // else load over the machine that already ran further
  };
  for (const Case& c : {Case{"into a fresh machine", true}, Case{"over the machine that ran on", false}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Machine> fresh;
    Machine& target = c.freshMachine ? *(fresh = Fresh()) : m;
    const Archive archive = Load(target, saved);
    ASSERT_TRUE(archive.ok);
    EXPECT_EQ(archive.position, saved.size());
    RunFrames(target, kAfterFrames);
    const Stream loaded = Save(target);
    EXPECT_TRUE(loaded == never) << "first difference: " << FirstDifference(never, loaded, items);
  }
}

TEST_F(MachineState, SavingAndReloadingGivesTheSameBytes) {
  Stream first = Save(*machine);
  EXPECT_EQ(Save(*machine), first) << "saving twice in a row";
  std::unique_ptr<Machine> other = Fresh();
  ASSERT_TRUE(Load(*other, first).ok);
  EXPECT_EQ(Save(*other), first) << "saved again after loading";
}

TEST_F(MachineState, TheStreamHasTheFixedLayout) {
  Machine& m = *machine;
  const Stream stream = Save(m);
  const std::vector<Item> items = Layout(m);
  ASSERT_EQ(stream.size(), items.back().offset + items.back().size);
  // Tags are stored as little-endian 32-bit values: MACH reads H, C, A, M.
  EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "HCAM");
  EXPECT_EQ(std::string(stream.end() - 4, stream.end()), "MDNE");
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    if (item.kind == Item::kTag || item.kind == Item::kSection) {
      EXPECT_EQ(Get(stream, item.offset, 4), item.tag);
    } else if (item.kind == Item::kVector) {
      EXPECT_EQ(Get(stream, item.offset, 8), item.size - 8);
    }
  }
  auto at = [&](const char* name) {
    for (const Item& item : items) {
      if (item.name == name)
        return item.offset;
    }
    ADD_FAILURE() << name;
    return uint64_t{0};
  };
  EXPECT_EQ(0, std::memcmp(stream.data() + at("highRam") + 8, m.highRam.data(), m.highRam.size()));
  EXPECT_EQ(0, std::memcmp(stream.data() + at("colorRam") + 8, m.colorRam.data(), m.colorRam.size()));
  EXPECT_EQ(Get(stream, at("now"), 8), m.now);
  EXPECT_EQ(Get(stream, at("clockRate"), 4), m.clockRate);
  EXPECT_EQ(Get(stream, at("slaveOn"), 1), 1u);
  EXPECT_EQ(0, std::memcmp(stream.data() + at("SCU record"), &m.scu, sizeof m.scu));
  EXPECT_EQ(0, std::memcmp(stream.data() + at("video record"), &m.vdp, sizeof m.vdp));
  EXPECT_EQ(Get(stream, at("nextSample"), 8), m.nextSample);
}

TEST_F(MachineState, EveryLoadMakesTranslatedCodeLookAgain) {
  Machine& m = *machine;
  Stream same = Save(m);
  const uint64_t epoch = g_codeEpoch, activity = g_activity;
  ASSERT_TRUE(Load(m, same).ok);
  EXPECT_NE(g_codeEpoch, epoch) << "even a state equal to the current one";
  EXPECT_NE(g_activity, activity);
  EXPECT_EQ(m.ramHigh, m.highRam.data());
  EXPECT_EQ(m.ramLow, m.lowRam.data());
}

// The 68000 takes level 7 once per rise, and its note of a level already
// taken is no part of the state: a load derives it from the pending level
// and the mask. States saved while level 7 is pending, inside its handler or
// risen and not yet taken, and between two interrupts, run on exactly like
// the machine that was never saved.
TEST(MachineStateSoundCpu, LevelSevenIsTakenOnceAcrossALoad) {
  std::unique_ptr<Machine> machine = Fresh();
  Machine& m = *machine;
  StartGuests(m);
  const testing_support::GuestProgram level7 = testing_support::LoadGuest("mstate_level7");
  std::fill(m.soundRam.begin(), m.soundRam.end(), 0);
  level7.PlaceIn(m);
  m.m68k.Reset(true);
  RunFrames(m, 2);
  auto entries = [&](const Machine& of) { return BigLong(of.soundRam.data() + level7.Symbol("entries")); };
  ASSERT_GT(entries(m), 3u) << "the timer's interrupt comes";

  struct Point {
    const char* name;
    bool (*reached)(const Machine&);
  } const points[] = {
      {"inside the handler, level 7 still pending",
       [](const Machine& at) { return at.m68k.pendingLevel == 7 && at.m68k.mask == 7; }},
      {"level 7 risen, not taken yet",
       [](const Machine& at) { return at.m68k.pendingLevel == 7 && at.m68k.levelSevenTaken == 0; }},
      {"between two interrupts", [](const Machine& at) { return at.m68k.pendingLevel == 0; }},
  };
  const std::vector<Item> items = Layout(m);
  for (const Point& p : points) {
    SCOPED_TRACE(p.name);
    for (int steps = 0; !p.reached(m); ++steps) {
      ASSERT_LT(steps, 100000);
      m.Run();
    }
    Stream saved = Save(m);
    const uint32_t entriesBefore = entries(m);
    RunFrames(m, 2);
    const Stream never = Save(m);
    ASSERT_GT(entries(m), entriesBefore);

    std::unique_ptr<Machine> loaded = Fresh();
    ASSERT_TRUE(Load(*loaded, saved).ok);
    RunFrames(*loaded, 2);
    EXPECT_EQ(entries(*loaded), entries(m));
    EXPECT_TRUE(Save(*loaded) == never) << "first difference: " << FirstDifference(never, Save(*loaded), items);
  }
}

// The front end writes the BIOS and CD-audio player sections right after the
// machine's; they read back in the same order and meet exactly.
TEST_F(MachineState, TheBiosAndPlayerSectionsFollowTheMachineSection) {
  Stream stream;
  Archive save{&stream, 0, true, true};
  machine->Serialize(save);
  const uint64_t machineEnd = stream.size();
  vantor::hle::Serialize(save);
  vantor::music::Serialize(save);
  std::unique_ptr<Machine> other = Fresh();
  Archive load{&stream, 0, false, true};
  other->Serialize(load);
  EXPECT_EQ(load.position, machineEnd);
  vantor::hle::Serialize(load);
  vantor::music::Serialize(load);
  EXPECT_TRUE(load.ok);
  EXPECT_EQ(load.position, stream.size());
}

} // namespace
