#pragma once
// The SCU record of the machine: the interrupt controller in front of the
// master processor, the two timers counted on the video lines, the three DMA
// channels and the raw register file behind them.
//
// The record is saved as its raw little-endian image, so its layout is part
// of the save-state format (pinned by the static_asserts below).

#include <cstddef>
#include <cstdint>

namespace vantor::machine {

// Interrupt sources: bit n of IST and IMS, delivered with vector 0x40 + n.
enum ScuSource : uint8_t {
  kScuVblankIn = 0,
  kScuVblankOut = 1,
  kScuHblankIn = 2,
  kScuTimer0 = 3,
  kScuTimer1 = 4,
  kScuDspEnd = 5,
  kScuSoundRequest = 6,
  kScuSystemManager = 7,
  kScuPad = 8,
  kScuDma2End = 9,
  kScuDma1End = 10,
  kScuDma0End = 11,
  kScuDmaIllegal = 12,
  kScuSpriteDrawEnd = 13,
};

// What starts a DMA channel besides the program (DxMD bits 0-2).
enum ScuDmaFactor : uint8_t {
  kDmaVblankIn = 0,
  kDmaVblankOut = 1,
  kDmaHblankIn = 2,
  kDmaTimer0 = 3,
  kDmaTimer1 = 4,
  kDmaSoundRequest = 5,
  kDmaSpriteDrawEnd = 6,
  kDmaRegisterOnly = 7,
};

struct ScuDmaChannel {
  uint32_t readAddress;  // source (27 bits)
  uint32_t writeAddress; // destination (27 bits); in indirect mode the transfer table
  uint32_t count;        // bytes; 0 = the channel's maximum
  uint32_t readStep;     // 0 or 4
  uint32_t writeStep;    // 0 or 2 to 128
  bool enabled;
  bool indirect;
  bool readUpdate;
  bool writeUpdate;
  uint8_t startFactor;
  uint8_t reserved[27]; // stays zero: pads a channel to its saved size
};

struct ScuState {
  uint32_t ist; // interrupt status: bit n = source n raised, not yet delivered
  uint32_t ims; // interrupt mask
  uint8_t deliveredLevel; // handed to the master and not yet taken; 0 = none
  ScuDmaChannel dma[3];
  bool timerEnable;
  bool timer1Mode; // timer 1 fires only on lines where timer 0 matches
  uint16_t timer0Count;
  uint16_t timer0Compare;
  uint16_t timer1Reload;
  uint64_t timer1Due; // 0 = timer 1 not armed
  uint32_t registers[64]; // raw register file, the last value written at offset / 4
};

static_assert(sizeof(ScuDmaChannel) == 52);
static_assert(offsetof(ScuDmaChannel, startFactor) == 24);
static_assert(offsetof(ScuState, dma) == 12);
static_assert(offsetof(ScuState, timerEnable) == 168);
static_assert(offsetof(ScuState, timer0Count) == 170);
static_assert(offsetof(ScuState, timer1Due) == 176);
static_assert(offsetof(ScuState, registers) == 184);
static_assert(sizeof(ScuState) == 440);

} // namespace vantor::machine
