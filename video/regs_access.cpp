// The VRAM access-cycle rules: from the cycle patterns of the four banks,
// which layer may read pattern names and character data in which bank, and
// which reads arrive a cell late or eight dots late.

#include <bit>

#include "video/regs.h"

namespace vantor::video {

namespace {

constexpr uint32_t kCycleA0L = 0x10;
constexpr uint8_t kCpuAccess = 14; // a CPU slot serves a bitmap layer's dot reads

int FirstSlot(uint32_t slots) { return std::countr_zero(slots); }

} // namespace

void Vdp2Regs::AccessCycle(const uint16_t* reg) {
  for (LayerRegs& l : layers)
    for (int bank = 0; bank < 4; ++bank) {
      l.nameAccess[bank] = l.charAccess[bank] = l.nameLate[bank] = 0;
      l.charDelay[bank] = 0;
    }

  const bool high = (horizontalRes & 6) != 0;
  const int slotCount = high ? 4 : 8;
  const bool scanned[4] = {true, partitionA != 0, true, partitionB != 0};
  const bool r0on = layerEnable[4], r1on = layerEnable[5];

  // Slot sets (bit n = Tn) of each NBG's pattern-name and character reads,
  // per bank and over all scanned banks.
  uint8_t bankNames[4][4] = {}, bankChars[4][4] = {};
  uint8_t nameSlots[4] = {}, charSlots[4] = {};
  for (int bank = 0; bank < 4; ++bank) {
    if (!scanned[bank])
      continue;
    const uint32_t pattern = static_cast<uint32_t>(reg[(kCycleA0L + 4 * bank) / 2]) << 16 |
                             reg[(kCycleA0L + 4 * bank + 2) / 2];
    for (int slot = 0; slot < slotCount; ++slot) {
      const uint8_t code = pattern >> (28 - 4 * slot) & 0xF;
      for (int k = 0; k < 4; ++k) {
        if (code == k)
          bankNames[k][bank] |= 1 << slot;
        if (code == 4 + k || (code == kCpuAccess && layers[1 + k].bitmap))
          bankChars[k][bank] |= 1 << slot;
      }
    }
  }
  for (int k = 0; k < 4; ++k)
    for (int bank = 0; bank < 4; ++bank) {
      nameSlots[k] |= bankNames[k][bank];
      charSlots[k] |= bankChars[k][bank];
    }

  // High-resolution bitmaps: a bank of the other group whose first dot read
  // comes after the layer's first one delivers its dots late.
  if (high)
    for (int k = 0; k < 4; ++k) {
      LayerRegs& l = layers[1 + k];
      if (!l.bitmap || !charSlots[k])
        continue;
      int first = 8, group = 0;
      for (int bank = 0; bank < 4; ++bank)
        if (bankChars[k][bank] && FirstSlot(bankChars[k][bank]) < first) {
          first = FirstSlot(bankChars[k][bank]);
          group = bank >> 1;
        }
      for (int bank = 0; bank < 4; ++bank)
        if ((bank >> 1) != group && bankChars[k][bank] && FirstSlot(bankChars[k][bank]) > first)
          l.charDelay[bank] = 8;
    }

  // Rotation data roles, with an unpartitioned bank following its first half.
  uint8_t role[4] = {bankRole[0], bankRole[1], bankRole[2], bankRole[3]};
  if (!partitionA)
    role[1] = role[0];
  if (!partitionB)
    role[3] = role[2];
  if (r0on)
    for (int bank = 0; bank < 4; ++bank) {
      if (bank >= 2 && r1on)
        continue;
      layers[0].nameAccess[bank] |= role[bank] == 2;
      layers[0].charAccess[bank] |= role[bank] == 3;
    }
  if (r1on) { // RBG1 takes NBG0's record: names from B1, characters from B0
    layers[1].nameAccess[3] = 1;
    layers[1].charAccess[2] = 1;
  }

  for (int k = 0; k < 4; ++k) {
    LayerRegs& l = layers[1 + k];
    if (!layerEnable[k] || (k == 0 && r1on))
      continue;
    if (static_cast<uint32_t>(std::popcount(charSlots[k])) < kNeeded[l.colors])
      continue; // too few character reads: the layer reads nothing at all
    for (int bank = 0; bank < 4; ++bank) {
      if (!scanned[bank] || (r0on && role[bank] != 0) || (r1on && bank >= 2))
        continue;
      l.nameAccess[bank] |= bankNames[k][bank] != 0;
      l.charAccess[bank] |= bankChars[k][bank] != 0;
    }
  }

  // Pattern names that come too late for their character reads.
  for (int k = 0; k < 4; ++k) {
    LayerRegs& l = layers[1 + k];
    if (l.bitmap || !nameSlots[k] || !charSlots[k] || (k < 2 && (nameSlots[k] & 1)))
      continue;
    const int first = FirstSlot(nameSlots[k]);
    const uint8_t chars = charSlots[k];
    auto allLate = [&l] {
      for (uint8_t& late : l.nameLate)
        late = 1;
    };
    if (high) {
      if (first < 4 && (nameSlots[k] > chars || (chars & kInTime[1][l.charSize * 4 + first]) == 0))
        allLate();
      continue;
    }
    const uint8_t inTime = kInTime[0][first];
    const bool fewInTime = static_cast<uint32_t>(std::popcount(static_cast<uint8_t>(chars & inTime))) < kNeeded[l.colors];
    for (int bank = 0; bank < 4; ++bank) {
      const uint8_t bankChar = bankChars[k][bank];
      if (!bankChar || (bankChar & inTime) || !(fewInTime || bankNames[k][bank]))
        continue;
      if (bankChar & 0xF0 & ~inTime) {
        if (!l.charSize)
          allLate();
      } else if (first >= FirstSlot(chars)) {
        allLate();
      } else {
        const uint8_t ownNames = bankNames[k][bank];
        if (!ownNames || !(bankChar & kInTime[0][FirstSlot(ownNames)]))
          for (uint32_t& delay : l.charDelay)
            delay = 8;
      }
    }
  }

  // An unpartitioned bank is one bank: its second half shares the results.
  auto follow = [this](int from, int to) {
    for (LayerRegs& l : layers) {
      l.nameAccess[to] = l.nameAccess[from];
      l.charAccess[to] = l.charAccess[from];
      l.nameLate[to] = l.nameLate[from];
      l.charDelay[to] = l.charDelay[from];
    }
  };
  if (!partitionA)
    follow(0, 1);
  if (!partitionB)
    follow(2, 3);
  for (int bank = 0; bank < 4; ++bank)
    coefficientBank[bank] = role[bank] == 1;
}

} // namespace vantor::video
