#pragma once
// A sound chip over its own 512 KiB of sound RAM, for the chip tests.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "machine/state.h"
#include "sound/chip.h"
#include "sound/slot_stages.h"

namespace chip_test {

using vantor::sound::Chip;
using vantor::sound::Slot;

// One DSP microprogram step by field.
struct DspOp {
  uint64_t TRA = 0, TWT = 0, TWA = 0, XSEL = 0, YSEL = 0, IRA = 0, IWT = 0, IWA = 0, TABLE = 0, MWT = 0,
           MRD = 0, EWT = 0, EWA = 0, ADRL = 0, FRCL = 0, SHIFT = 0, YRL = 0, NEGB = 0, ZERO = 0, BSEL = 0,
           COEF = 0, NOFL = 0, MASA = 0, ADREB = 0, NXADR = 0;

  uint64_t Encode() const {
    return TRA << 56 | TWT << 55 | TWA << 48 | XSEL << 47 | YSEL << 45 | IRA << 38 | IWT << 37 | IWA << 32 |
           TABLE << 31 | MWT << 30 | MRD << 29 | EWT << 28 | EWA << 24 | ADRL << 23 | FRCL << 22 | SHIFT << 20 |
           YRL << 19 | NEGB << 18 | ZERO << 17 | BSEL << 16 | COEF << 9 | NOFL << 8 | MASA << 2 | ADREB << 1 |
           NXADR;
  }
};

struct ChipRig {
  std::vector<uint8_t> ram = std::vector<uint8_t>(512 << 10, 0);
  std::unique_ptr<Chip> chip = std::make_unique<Chip>(ram.data());
  std::vector<std::pair<int16_t, int16_t>> out; // what the sample sink received

  ChipRig() {
    chip->sampleSink = [this](int16_t l, int16_t r) { out.emplace_back(l, r); };
  }

  void Reg(uint32_t address, uint16_t value) { chip->Write(address, value, true); }
  void Byte(uint32_t address, uint8_t value) { chip->Write(address, value, false); }
  uint16_t Get(uint32_t address) { return chip->Read(address, true); }
  void SlotReg(uint32_t slot, uint32_t word, uint16_t value) { Reg(slot * 32 + word * 2, value); }

  // Uploads DSP steps from step 0 through the register map, as a driver does.
  void LoadProgram(const std::vector<DspOp>& program) {
    for (uint32_t s = 0; s < program.size(); ++s) {
      const uint64_t word = program[s].Encode();
      for (uint32_t w = 0; w < 4; ++w)
        Reg(0x800 + 8 * s + 2 * w, static_cast<uint16_t>(word >> (48 - 16 * w)));
    }
  }

  void Sample() {
    for (uint32_t i = 0; i < 32; ++i)
      chip->Step(i);
  }
  void Samples(int n) {
    for (int k = 0; k < n; ++k)
      Sample();
  }

  void Put16(uint32_t address, uint16_t value) {
    ram[address] = static_cast<uint8_t>(value >> 8);
    ram[address + 1] = static_cast<uint8_t>(value);
  }
  uint16_t Get16(uint32_t address) const { return static_cast<uint16_t>(ram[address] << 8 | ram[address + 1]); }

  // The left channel of what the sink received.
  std::vector<int> Left() const {
    std::vector<int> left;
    for (const auto& [l, r] : out)
      left.push_back(l);
    return left;
  }

  // Slot 0 plays from `start` straight to the output: no envelope or level
  // (SDIR), full direct send, centred, master volume 15, so the sink
  // receives the interpolated samples unchanged. `word0` adds the loop mode,
  // 8-bit samples and the sample XOR to the key-on word.
  void PlayRaw(uint32_t start, uint16_t lsa, uint16_t lea, uint16_t word0, uint16_t pitchWord) {
    Reg(0x400, 0x000F);
    SlotReg(0, 1, static_cast<uint16_t>(start));
    SlotReg(0, 2, lsa);
    SlotReg(0, 3, lea);
    SlotReg(0, 5, 0x001F);         // fastest release, KRS 0
    SlotReg(0, 6, 0x0100);         // SDIR
    SlotReg(0, 8, pitchWord);
    SlotReg(0, 11, 0xE000);        // DISDL 7, DIPAN 0
    SlotReg(0, 0, static_cast<uint16_t>(0x1800 | word0 | (start >> 16 & 15))); // KYONEX, KYONB
  }
};

// Slots with every source, loop mode, both LFOs and modulation, a DSP
// program using the delay memory, and the timers running.
inline void Busy(ChipRig& rig) {
  uint32_t seed = 12345;
  for (uint32_t a = 0x1000; a < 0x9000; a += 2) {
    seed = seed * 1103515245 + 12345;
    rig.Put16(a, static_cast<uint16_t>(seed >> 16));
  }
  rig.Reg(0x400, 15);
  // Slot 0: 16-bit, forward loop, envelope and both LFOs, into the DSP.
  rig.SlotReg(0, 1, 0x1000);
  rig.SlotReg(0, 2, 10);
  rig.SlotReg(0, 3, 3000);
  rig.SlotReg(0, 4, static_cast<uint16_t>(28 | 5 << 6 | 3 << 11));
  rig.SlotReg(0, 5, static_cast<uint16_t>(20 | 10 << 5 | 15 << 10));
  rig.SlotReg(0, 6, 8);
  rig.SlotReg(0, 8, 0x0123);
  rig.SlotReg(0, 9, static_cast<uint16_t>(20 << 10 | 2 << 8 | 4 << 5 | 0 << 3 | 3));
  rig.SlotReg(0, 10, static_cast<uint16_t>(1 << 3 | 5));
  rig.SlotReg(0, 11, static_cast<uint16_t>(7 << 13 | 3 << 8 | 5 << 5 | 2));
  rig.SlotReg(0, 0, 1 << 5 | 0x0800);
  // Slot 1: noise.
  rig.SlotReg(1, 6, 40);
  rig.SlotReg(1, 11, static_cast<uint16_t>(5 << 13 | 0x13 << 8 | 4 << 5 | 0x11));
  rig.SlotReg(1, 0, 1 << 7 | 0x0800);
  // Slot 2: 8-bit, alternating loop, modulated by the two slots before it.
  rig.SlotReg(2, 1, 0x5000);
  rig.SlotReg(2, 2, 100);
  rig.SlotReg(2, 3, 900);
  rig.SlotReg(2, 7, static_cast<uint16_t>(10 << 12 | 31 << 6 | 30));
  rig.SlotReg(2, 8, static_cast<uint16_t>(1 << 11 | 0x200));
  rig.SlotReg(2, 11, static_cast<uint16_t>(6 << 13 | 0x18 << 8));
  rig.SlotReg(2, 0, 3 << 5 | 1 << 4 | 0x1800);

  // DSP: half of send 1 into a ring buffer, read back as float and as
  // integer words, out through EFREG 0 and 1, which slots 0 and 1 send.
  rig.LoadProgram({
      {.XSEL = 1, .YSEL = 1, .IRA = 33, .ZERO = 1},
      {.IRA = 63, .MWT = 1, .EWT = 1, .EWA = 0},
      {.IRA = 63, .MRD = 1, .ZERO = 1, .MASA = 1},
      {.IRA = 63, .ZERO = 1},
      {.IRA = 63, .IWT = 1, .IWA = 0, .MRD = 1, .ZERO = 1, .NOFL = 1, .MASA = 2},
      {.XSEL = 1, .YSEL = 1, .IRA = 0, .EWT = 1, .EWA = 1, .BSEL = 1, .COEF = 1},
      {.TWT = 1, .TWA = 3, .ADRL = 1, .FRCL = 1, .SHIFT = 3},
  });
  rig.Reg(0x700, 0x0800 << 3);
  rig.Reg(0x702, 0x0C00 << 3);
  rig.Reg(0x780, 0x0010);
  rig.Reg(0x782, 0x0200);
  rig.Reg(0x784, 0x0300);
  rig.Reg(0x402, 0x0008);

  rig.Reg(0x418, 0x01F0);
  rig.Reg(0x41A, 0x0380);
  rig.Reg(0x41E, 0x07FF);
  rig.Reg(0x424, 0xC0);
}

inline std::vector<unsigned char> Save(Chip& chip) {
  std::vector<unsigned char> bytes;
  vantor::Archive archive;
  archive.buffer = &bytes;
  archive.writing = true;
  chip.Serialize(archive);
  return bytes;
}

inline bool Load(Chip& chip, std::vector<unsigned char>& bytes) {
  vantor::Archive archive;
  archive.buffer = &bytes;
  archive.writing = false;
  chip.Serialize(archive);
  return archive.ok;
}

} // namespace chip_test
