#pragma once
// A machine with guest programs running on both SH-2 processors and the
// 68000, and the machine section's stream as a list of items with their
// offsets, for the save-state tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/state.h"
#include "support/guest.h"

namespace mstate_rig {

using vantor::Archive;
using vantor::machine::Machine;
using Stream = std::vector<unsigned char>;

inline std::unique_ptr<Machine> Fresh() {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  return m;
}

// Puts the busy programs in place and starts all three processors.
inline void StartGuests(Machine& m) {
  const testing_support::GuestProgram pair = testing_support::LoadGuest("mstate_pair");
  pair.PlaceIn(m);
  m.master.pc = pair.Symbol("_start");
  m.slave.pc = pair.Symbol("slave_start");
  m.slaveOn = true;
  const testing_support::GuestProgram sound = testing_support::LoadGuest("mstate_sound");
  sound.PlaceIn(m);
  m.m68k.Reset(true);
  m.soundOn = true;
}

inline void RunFrames(Machine& m, int frames) {
  for (int i = 0; i < frames; ++i)
    m.RunFrame();
}

inline Stream Save(Machine& m) {
  Stream stream;
  Archive archive{&stream, 0, true, true};
  m.Serialize(archive);
  return stream;
}

// The archive after loading: ok and position tell how it went.
inline Archive Load(Machine& m, Stream& stream, bool okBefore = true) {
  Archive archive{&stream, 0, false, okBefore};
  m.Serialize(archive);
  return archive;
}

// One item of the machine section as it lies in the stream.
struct Item {
  std::string name;
  uint64_t offset;
  uint64_t size;
  enum Kind { kTag, kVector, kValue, kSection } kind;
  uint32_t tag = 0; // the tag of a tag item, or the first field of a section
};

template <typename Component>
uint64_t SectionSize(Component& component) {
  Stream stream;
  Archive archive{&stream, 0, true, true};
  component.Serialize(archive);
  return stream.size();
}

// The items in stream order; the sub-sections' sizes are measured on m.
inline std::vector<Item> Layout(Machine& m) {
  std::vector<Item> items;
  uint64_t at = 0;
  auto add = [&](std::string name, uint64_t size, Item::Kind kind, uint32_t tag = 0) {
    items.push_back({std::move(name), at, size, kind, tag});
    at += size;
  };
  add("MACH", 4, Item::kTag, vantor::kTagMachine);
  const std::pair<const char*, uint64_t> memories[] = {
      {"highRam", 1048576}, {"lowRam", 1048576},       {"soundRam", 524288},      {"vdp1Ram", 524288},
      {"framebuffer 0", 262144}, {"framebuffer 1", 262144}, {"vdp2Ram", 524288}, {"colorRam", 4096}};
  for (const auto& [name, size] : memories)
    add(name, 8 + size, Item::kVector);
  const std::pair<const char*, uint64_t> values[] = {
      {"now", 8},     {"masterCarry", 8}, {"slaveOffset", 8},         {"interleave", 8},
      {"clockRate", 4}, {"clock352", 1},  {"slaveOn", 1},             {"SCU record", 440},
      {"SMPC record", 112}, {"video record", 664}, {"CD record", sizeof(m.cd)}, {"soundOn", 1},
      {"soundDebt", 8}, {"nextSample", 8}, {"sampleRemainder", 8}};
  for (const auto& [name, size] : values)
    add(name, size, Item::kValue);
  add("master", SectionSize(m.master), Item::kSection, vantor::kTagSh2);
  add("slave", SectionSize(m.slave), Item::kSection, vantor::kTagSh2);
  add("m68k", SectionSize(m.m68k), Item::kSection, vantor::kTagM68k);
  add("chip", SectionSize(*m.chip), Item::kSection, vantor::kTagSound);
  add("renderer", SectionSize(*m.renderer), Item::kSection, vantor::kTagVideo);
  add("ENDM", 4, Item::kTag, vantor::kTagMachineEnd);
  return items;
}

inline uint64_t Get(const Stream& stream, uint64_t offset, unsigned size) {
  uint64_t value = 0;
  std::memcpy(&value, stream.data() + offset, size);
  return value;
}

// Where two streams first differ, named by the item, for failure messages.
inline std::string FirstDifference(const Stream& a, const Stream& b, const std::vector<Item>& items) {
  if (a == b)
    return "none";
  uint64_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at])
    ++at;
  for (const Item& item : items) {
    if (at >= item.offset && at < item.offset + item.size)
      return item.name + " +" + std::to_string(at - item.offset);
  }
  return "offset " + std::to_string(at) + " (sizes " + std::to_string(a.size()) + ", " +
         std::to_string(b.size()) + ")";
}

} // namespace mstate_rig
