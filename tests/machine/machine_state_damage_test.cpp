// Loading damaged, cut or foreign machine sections: each load fails with the
// archive's ok false and a message, and leaves the machine exactly as it was
// before the load, memories at their sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <functional>
#include <random>
#include <tuple>

#include "machine/hle_bios.h"
#include "machine_state_rig.h"

using namespace mstate_rig;
using vantor::machine::g_codeEpoch;

namespace {

struct Damage {
  std::string name;
  std::function<void(Stream&)> apply; // turns a good stream into the bad one
  std::string mentions;               // part of the message, when it matters
  bool okBefore = true;               // the archive's ok as the load starts
};

void PutLength(Stream& stream, uint64_t offset, uint64_t length) {
  std::memcpy(stream.data() + offset, &length, sizeof length);
}

std::vector<Damage> DamagedStreams(const std::vector<Item>& items, uint64_t size) {
  std::vector<Damage> cases;
  auto add = [&cases](std::string name, std::function<void(Stream&)> apply, std::string mentions = "") {
    cases.push_back({std::move(name), std::move(apply), std::move(mentions)});
  };
  auto cutAt = [](uint64_t at) { return [at](Stream& s) { s.resize(at); }; };
  add("empty", cutAt(0), "section tag");
  for (const Item& item : items) {
    add("cut at the start of " + item.name, cutAt(item.offset));
    if (item.size > 1)
      add("cut one byte into " + item.name, cutAt(item.offset + 1));
    add("cut one byte before the end of " + item.name, cutAt(item.offset + item.size - 1));
    if (item.name == "CD record")
      add("cut in the middle of the CD record", cutAt(item.offset + item.size / 2), "device records");
  }

  for (const Item& item : items) {
    if (item.kind == Item::kTag || item.kind == Item::kSection)
      add("wrong tag of " + item.name, [at = item.offset](Stream& s) { s[at] ^= 0x20; });
  }

  for (const Item& item : items) {
    if (item.name != "highRam" && item.name != "framebuffer 1" && item.name != "colorRam")
      continue;
    const uint64_t length = item.size - 8;
    const std::pair<const char*, uint64_t> lengths[] = {
        {"one byte short", length - 1}, {"one byte long", length + 1}, {"empty", 0},
        {"huge", uint64_t{1} << 63},   {"all ones", ~uint64_t{0}}};
    for (const auto& [what, stored] : lengths)
      add(item.name + " length " + what, [at = item.offset, stored](Stream& s) { PutLength(s, at, stored); },
          "memories");
  }
  // Video fields that index the frame table: no machine ever holds these
  // values, and running on with them would read past the table.
  for (const Item& item : items) {
    if (item.name != "video record")
      continue;
    const std::tuple<const char*, uint64_t, unsigned, uint32_t> fields[] = {
        {"video row 2", 588, 4, 2}, {"video row all ones", 588, 4, ~uint32_t{0}},
        {"video field 2", 518, 1, 2}, {"video event 6", 520, 1, 6},
        {"video phase 4", offsetof(vantor::machine::VdpState, phase), 1, 4},
        {"video first phase of no length", offsetof(vantor::machine::VdpState, phaseCycles), 4, 0},
        {"video last phase of no length", offsetof(vantor::machine::VdpState, phaseCycles) + 12, 4, 0}};
    for (const auto& [what, offset, size, value] : fields)
      add(what, [at = item.offset + offset, size, value](Stream& s) { std::memcpy(s.data() + at, &value, size); },
          "device records");
  }
  // Clock rates no machine holds: 0 would stop time, others disagree with
  // the clock flag the devices read.
  for (const Item& item : items) {
    if (item.name != "clockRate")
      continue;
    for (const uint32_t rate : {0u, 1u, vantor::machine::kClock352})
      add("clock rate " + std::to_string(rate),
          [at = item.offset, rate](Stream& s) { std::memcpy(s.data() + at, &rate, sizeof rate); }, "the clock");
  }
  // Flag bytes that are neither 0 nor 1.
  for (const Item& item : items) {
    const char* mentions = item.name == "soundOn" ? "sound timing" : "the clock";
    if (item.name == "clock352" || item.name == "slaveOn" || item.name == "soundOn")
      add(item.name + " byte 2", [at = item.offset](Stream& s) { s[at] = 2; }, mentions);
  }
  // A memory of another size, stored consistently: a state of some other
  // system, which must not resize the buffers the devices point into.
  add("highRam one byte longer throughout",
      [at = items[1].offset, length = items[1].size - 8](Stream& s) {
        PutLength(s, at, length + 1);
        s.insert(s.begin() + at + 8, 0x5A);
      },
      "memories");

  add("random bytes",
      [size](Stream& s) {
        std::mt19937 random(1234);
        for (uint64_t i = 0; i < size; ++i)
          s[i] = static_cast<unsigned char>(random());
      },
      "section tag");
  add("one byte slipped in after the tag", [](Stream& s) { s.insert(s.begin() + 4, 0); });
  add("the BIOS section instead",
      [](Stream& s) {
        s.clear();
        vantor::Archive bios{&s, 0, true, true};
        vantor::hle::Serialize(bios);
      },
      "section tag");
  cases.push_back({"a section before it already failed", [](Stream&) {}, "before", false});
  return cases;
}

TEST(MachineStateDamage, ABadStreamFailsAndLeavesTheMachineAsItWas) {
  std::unique_ptr<Machine> machine = Fresh();
  Machine& m = *machine;
  StartGuests(m);
  RunFrames(m, 3);
  const Stream good = Save(m);
  const std::vector<Item> items = Layout(m);
  // The machine moves on, so a load that wrote anything would show.
  RunFrames(m, 2);
  const Stream before = Save(m);
  ASSERT_NE(before, good);

  for (const Damage& c : DamagedStreams(items, good.size())) {
    SCOPED_TRACE(c.name);
    Stream bad = good;
    c.apply(bad);
    const uint64_t epoch = g_codeEpoch;
    testing::internal::CaptureStderr();
    const Archive archive = Load(m, bad, c.okBefore);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(archive.ok);
    EXPECT_NE(message.find("vantor: machine state not loaded"), std::string::npos) << message;
    EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(g_codeEpoch, epoch) << "a failed load still drops cached code checks";
    const Stream after = Save(m);
    ASSERT_TRUE(after == before) << "machine changed at " << FirstDifference(before, after, items);
    EXPECT_EQ(m.ramHigh, m.highRam.data());
  }

  // Still whole: the good stream loads and the machine runs on from it.
  ASSERT_TRUE(Load(m, const_cast<Stream&>(good)).ok);
  EXPECT_EQ(Save(m), good);
}

} // namespace
