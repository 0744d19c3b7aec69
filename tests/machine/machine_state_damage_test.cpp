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

const Item& Named(const std::vector<Item>& items, const std::string& name) {
  for (const Item& item : items)
    if (item.name == name)
      return item;
  ADD_FAILURE() << "no item " << name;
  return items.front();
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
  // Flag bytes that are neither 0 nor 1: the machine's own and every flag
  // of the device records, at their offsets in the record images.
  for (const Item& item : items) {
    const char* mentions = item.name == "soundOn" ? "sound timing" : "the clock";
    if (item.name == "clock352" || item.name == "slaveOn" || item.name == "soundOn")
      add(item.name + " byte 2", [at = item.offset](Stream& s) { s[at] = 2; }, mentions);
  }
  const std::pair<const char*, std::vector<uint64_t>> recordFlags[] = {
      {"SCU record", {12 + 20, 12 + 21, 12 + 22, 12 + 23, 64 + 20, 64 + 21, 64 + 22, 64 + 23, 116 + 20, 116 + 21,
                      116 + 22, 116 + 23, 168, 169}},
      {"SMPC record", {56, 57, 58, 59}},
      {"video record", {516, 517, 600, 634, 635, 636, 637, 638, 639, 640, 641}},
      {"CD record", {44, 45, 410100}},
  };
  for (const auto& [record, offsets] : recordFlags) {
    const Item& item = Named(items, record);
    for (const uint64_t offset : offsets)
      for (const uint8_t byte : {uint8_t{2}, uint8_t{56}})
        add(std::string(record) + " flag at +" + std::to_string(offset) + " byte " + std::to_string(byte),
            [at = item.offset + offset, byte](Stream& s) { s[at] = byte; }, "device records");
  }

  // Times that would stop the clock or keep a frame from ever ending: due
  // times behind now or far ahead of it, now near the counter's end, a frame
  // table or line phases of no display mode, and the sample clock.
  const Item& now = Named(items, "now");
  const Item& scu = Named(items, "SCU record");
  const Item& smpc = Named(items, "SMPC record");
  const Item& video = Named(items, "video record");
  const Item& cd = Named(items, "CD record");
  auto set = [](uint64_t at, unsigned size, uint64_t value) {
    return [at, size, value](Stream& s) { std::memcpy(s.data() + at, &value, size); };
  };
  // Moves a 64-bit time by delta from now's value in the stream.
  auto fromNow = [at = now.offset](uint64_t timeAt, int64_t delta) {
    return [at, timeAt, delta](Stream& s) {
      const uint64_t value = Get(s, at, 8) + static_cast<uint64_t>(delta);
      std::memcpy(s.data() + timeAt, &value, 8);
    };
  };
  const std::tuple<std::string, std::function<void(Stream&)>, std::string> times[] = {
      {"masterCarry 1", set(Named(items, "masterCarry").offset, 8, 1), "scheduler values"},
      {"interleave past its window", set(Named(items, "interleave").offset, 8, 20001), "scheduler values"},
      {"high bit of now flipped", [at = now.offset](Stream& s) { s[at + 7] ^= 0x80; }, "scheduler values"},
      {"now near the counter's end, due times with it",
       [=](Stream& s) {
         for (const uint64_t at : {now.offset, video.offset + 608, Named(items, "nextSample").offset,
                                   cd.offset + 464}) {
           const uint64_t value = Get(s, at, 8) + (uint64_t{3} << 62);
           std::memcpy(s.data() + at, &value, 8);
         }
       },
       "scheduler values"},
      {"next phase far ahead", fromNow(video.offset + 608, int64_t{1} << 40), "device records"},
      {"next phase one more than its phase ahead", fromNow(video.offset + 608, 1409), "device records"},
      {"next phase behind now", fromNow(video.offset + 608, -1), "device records"},
      {"SMPC command due far ahead", fromNow(smpc.offset + 48, int64_t{1} << 40), "device records"},
      {"SMPC command due behind now", fromNow(smpc.offset + 48, -1000), "device records"},
      {"SCU timer 1 due far ahead", fromNow(scu.offset + 176, int64_t{1} << 32), "device records"},
      {"VDP1 draw end far ahead", fromNow(video.offset + 656, int64_t{1} << 22), "device records"},
      {"CD period far ahead", fromNow(cd.offset + 464, int64_t{1} << 50), "device records"},
      {"CD period behind now", fromNow(cd.offset + 464, -(int64_t{1} << 30)), "device records"},
      {"frame end line changed", set(video.offset + 540 + 4 * 5, 4, 0xFFFF), "device records"},
      {"frame-done line changed", set(video.offset + 540 + 4 * 1, 4, 233), "device records"},
      {"second row's V-blank out changed", set(video.offset + 540 + 4 * 10, 4, 262), "device records"},
      {"rows of another mode than TVMD's", set(video.offset + 540, 4, 240), "device records"},
      {"a line phase of another length", set(video.offset + 524 + 4, 4, 217), "device records"},
      {"next sample far ahead", fromNow(Named(items, "nextSample").offset, int64_t{1} << 40), "sound timing"},
      {"next sample behind now", fromNow(Named(items, "nextSample").offset, -1), "sound timing"},
      {"sample remainder 44,100", set(Named(items, "sampleRemainder").offset, 8, 44100), "sound timing"},
  };
  for (const auto& [what, apply, mentions] : times)
    add(what, apply, mentions);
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

namespace {

// The other side of the checks above: a state saved between any two run
// steps of a busy machine loads, through display-mode changes (the frame
// table taken at the latch line), clock changes, a VDP1 list, SMPC commands
// and the SCU timers; and a frame table of another mode is taken only while TVMD was
// written since the last latch.
TEST(MachineStateDamage, AStateSavedBetweenAnyTwoRunStepsLoads) {
  std::unique_ptr<Machine> machine = Fresh();
  Machine& m = *machine;
  StartGuests(m);
  std::unique_ptr<Machine> target = Fresh();
  int saved = 0;
  struct {
    bool exclusive = false, clock352 = false, drawEnd = false, command = false, timer1 = false;
  } seen;
  for (int step = 0; step < 9000; ++step) {
    if (step == 1000)
      m.Vdp2WriteRegister(0, 0x8004); // exclusive 320 x 480, latched at line 255
    if (step == 2500)
      m.Vdp2WriteRegister(0, 0x80D1); // 352 dots, 240 lines, double-density interlace
    if (step == 3000)
      m.Vdp1WriteRegister(4, 1); // draw now
    if (step == 4000)
      m.SmpcWrite(0x1F, 0x19); // a command, due later
    if (step == 5000) {
      m.scu.timerEnable = true;
      m.scu.timer1Reload = 0x1FF;
    }
    if (step == 5500)
      m.SmpcWrite(0x1F, 0x0E); // to the 352-dot clock
    if (step == 6500)
      m.SmpcWrite(0x1F, 0x0F); // and back: a sample the faster clock set is still due
    if (step == 7000)
      m.Vdp2WriteRegister(0, 0x8000);
    const bool clock352 = m.clock352;
    m.Run();
    seen.exclusive |= m.vdp.frameLines[0][5] == 525;
    seen.clock352 |= m.clock352;
    seen.drawEnd |= m.vdp.drawEnd != 0;
    seen.command |= m.smpc.commandDue != 0;
    seen.timer1 |= m.scu.timer1Due != 0;
    if (step % 101 != 0 && !(m.vdp.modeChanged && step % 41 == 0) && m.clock352 == clock352)
      continue;
    SCOPED_TRACE("after step " + std::to_string(step));
    Stream state = Save(m);
    testing::internal::CaptureStderr();
    const Archive archive = Load(*target, state);
    EXPECT_TRUE(archive.ok) << testing::internal::GetCapturedStderr();
    if (!archive.ok)
      return;
    testing::internal::GetCapturedStderr();
    ++saved;
  }
  EXPECT_GT(saved, 100);
  EXPECT_TRUE(seen.exclusive && seen.clock352 && seen.drawEnd && seen.command && seen.timer1)
      << seen.exclusive << seen.clock352 << seen.drawEnd << seen.command << seen.timer1;

  {
    SCOPED_TRACE("right after a change from the 352-dot clock to the 320-dot one");
    // The sample due was set by the faster clock, further ahead than the
    // slower one sets it.
    m.SetClock(true);
    m.nextSample = m.now;
    m.SoundSample();
    m.SmpcWrite(0x1F, 0x0F);
    m.smpc.commandDue = 0; // due now, as a run step finds it
    m.SmpcCommand();
    ASSERT_FALSE(m.clock352);
    ASSERT_GT(m.nextSample - m.now, m.clockRate / vantor::machine::kSampleRate + 1);
    Stream state = Save(m);
    testing::internal::CaptureStderr();
    const Archive archive = Load(*target, state);
    EXPECT_TRUE(archive.ok) << testing::internal::GetCapturedStderr();
    if (archive.ok)
      testing::internal::GetCapturedStderr();
  }

  const std::vector<Item> items = Layout(m);
  const uint64_t video = Named(items, "video record").offset;
  const uint32_t rows240[2][6] = {{240, 240, 245, 255, 262, 263}, {240, 240, 245, 255, 261, 262}};
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "TVMD written since the latch" : "TVMD as latched");
    Stream state = Save(m);
    ASSERT_EQ(Get(state, video, 2) & 0x14, 0u) << "a 224-line mode";
    std::memcpy(state.data() + video + 540, rows240, sizeof rows240);
    state[video + 600] = changed;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load(*target, state).ok, changed);
    testing::internal::GetCapturedStderr();
  }
}

} // namespace
