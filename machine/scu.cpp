#include <bit>

#include "machine/machine.h"

// The SCU's interrupt controller, its two timers and its register view. The
// controller hands the master one interrupt at a time and masks everything
// once the master has taken it, until the program writes IMS again.

namespace vantor::machine {

namespace {

constexpr uint32_t kDmaRegistersEnd = 0x60;
constexpr uint32_t kDsta = 0x7C;
constexpr uint32_t kT0c = 0x90, kT1s = 0x94, kT1md = 0x98;
constexpr uint32_t kIms = 0xA0, kIst = 0xA4, kVersion = 0xC8;

constexpr uint32_t kImsWritable = 0xBFFF;
constexpr uint32_t kDeliverable = 0x3FFF; // sources 0-13
constexpr uint32_t kFirstVector = 0x40;

} // namespace

ScuState ScuInitial() {
  ScuState scu = {};
  scu.ims = kImsWritable;
  for (ScuDmaChannel& channel : scu.dma) {
    channel.readStep = 4;
    channel.writeStep = 2;
    channel.startFactor = kDmaRegisterOnly;
  }
  return scu;
}

void Machine::ScuReset() {
  scu = ScuInitial();
  master.SetExternalInterrupt(0, 0);
  slave.SetExternalInterrupt(0, 0);
}

void Machine::ScuRaise(uint32_t bit) {
  const uint32_t flag = 1u << (bit & 31);
  if (scu.ist & flag)
    return; // raised twice before delivery: delivered once
  scu.ist |= flag;
  ScuUpdateInterrupt();
}

void Machine::ScuUpdateInterrupt() {
  static constexpr uint8_t kLevels[14] = {15, 14, 13, 12, 11, 10, 9, 8, 8, 6, 6, 5, 3, 2};
  if (scu.deliveredLevel != 0)
    return;
  const uint32_t pending = scu.ist & ~scu.ims & kDeliverable;
  if (pending == 0)
    return;
  // The lower the bit, the more urgent: no two sources share a bit order.
  const unsigned n = static_cast<unsigned>(std::countr_zero(pending));
  scu.ist &= ~(1u << n);
  scu.deliveredLevel = kLevels[n];
  master.SetExternalInterrupt(kLevels[n], static_cast<uint8_t>(kFirstVector + n));
}

void Machine::AcknowledgeExternalInterrupt(SH2& cpu) {
  if (cpu.master && scu.deliveredLevel != 0) {
    scu.deliveredLevel = 0;
    scu.ims = kImsWritable;
  }
  cpu.SetExternalInterrupt(0, 0);
}

// The sound chip's main-CPU interrupt line. A line that falls before its
// interrupt was delivered withdraws the request.
void Machine::ScuSoundRequest(bool raised) {
  const uint32_t flag = 1u << kScuSoundRequest;
  if (raised == ((scu.ist & flag) != 0))
    return;
  if (raised)
    scu.ist |= flag;
  else
    scu.ist &= ~flag;
  ScuUpdateInterrupt();
  if (raised)
    ScuTriggerDma(kDmaSoundRequest);
}

void Machine::ScuHblankTimers() {
  if (!scu.timerEnable)
    return;
  scu.timer0Count = (scu.timer0Count + 1) & 0x1FF;
  if (scu.timer0Count == scu.timer0Compare) {
    ScuRaise(kScuTimer0);
    ScuTriggerDma(kDmaTimer0);
  }
  if (scu.timer1Due == 0)
    scu.timer1Due = now + scu.timer1Reload * 4u + 4;
}

void Machine::ScuVblankOutTimers() {
  scu.timer0Count = 0;
  if (scu.timerEnable && scu.timer0Compare == 0)
    ScuRaise(kScuTimer0);
}

void Machine::ScuTimer1() {
  scu.timer1Due = 0;
  if (!scu.timer1Mode || scu.timer0Count == scu.timer0Compare) {
    ScuRaise(kScuTimer1);
    ScuTriggerDma(kDmaTimer1);
  }
}

uint32_t Machine::ScuRead(uint32_t offset) {
  offset &= 0xFC;
  switch (offset) {
  case kDsta: return 0;
  case kIms: return scu.ims;
  case kIst: return scu.ist;
  case kVersion: return 4;
  default: return scu.registers[offset / 4];
  }
}

void Machine::ScuWrite(uint32_t offset, uint32_t value) {
  offset &= 0xFC;
  scu.registers[offset / 4] = value;
  if (offset < kDmaRegistersEnd) {
    ScuDmaWrite(offset, value);
    return;
  }
  switch (offset) {
  case kT0c:
    scu.timer0Compare = static_cast<uint16_t>(value & 0x3FF);
    break;
  case kT1s:
    scu.timer1Reload = static_cast<uint16_t>(value & 0x1FF);
    break;
  case kT1md:
    scu.timerEnable = (value & 1) != 0;
    scu.timer1Mode = (value & 0x100) != 0;
    break;
  case kIms:
    scu.ims = value & kImsWritable;
    ScuUpdateInterrupt();
    break;
  case kIst:
    scu.ist &= value;
    break;
  default: // DSP, A-bus and the rest: kept in the register file only
    break;
  }
}

} // namespace vantor::machine
