#include "machine/machine.h"

// The SCU's register view and timers. Interrupt delivery to the master and
// DMA are not modelled yet: raised sources only collect in IST, and
// register writes other than IMS and IST are stored and counted.

namespace vantor::machine {

namespace {

constexpr uint32_t kDsta = 0x7C;
constexpr uint32_t kIms = 0xA0, kIst = 0xA4, kVersion = 0xC8;

} // namespace

ScuState ScuInitial() {
  ScuState scu = {};
  scu.ims = 0xBFFF;
  for (ScuDmaChannel& channel : scu.dma) {
    channel.readStep = 4;
    channel.writeStep = 2;
    channel.startFactor = 7;
  }
  return scu;
}

void Machine::ScuReset() {
  scu = ScuInitial();
  master.SetExternalInterrupt(0, 0);
  slave.SetExternalInterrupt(0, 0);
}

void Machine::ScuRaise(uint32_t bit) { scu.ist |= 1u << (bit & 31); }

void Machine::ScuUpdateInterrupt() {}

void Machine::AcknowledgeExternalInterrupt(SH2& cpu) { cpu.SetExternalInterrupt(0, 0); }

void Machine::ScuSoundRequest(bool raised) {
  if (raised)
    scu.ist |= 1u << 6;
  else
    scu.ist &= ~(1u << 6);
}

void Machine::ScuTriggerDma(uint8_t) {}

void Machine::ScuHblankTimers() {
  if (!scu.timerEnable)
    return;
  scu.timer0Count = (scu.timer0Count + 1) & 0x1FF;
  if (scu.timer0Count == scu.timer0Compare) {
    ScuRaise(3);
    ScuTriggerDma(3);
  }
  if (scu.timer1Due == 0)
    scu.timer1Due = now + scu.timer1Reload * 4u + 4;
}

void Machine::ScuVblankOutTimers() {
  scu.timer0Count = 0;
  if (scu.timerEnable && scu.timer0Compare == 0)
    ScuRaise(3);
}

void Machine::ScuTimer1() {
  scu.timer1Due = 0;
  if (!scu.timer1Mode || scu.timer0Count == scu.timer0Compare) {
    ScuRaise(4);
    ScuTriggerDma(4);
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
  switch (offset) {
  case kIms:
    scu.ims = value & 0xBFFF;
    break;
  case kIst:
    scu.ist &= value;
    break;
  default:
    ++standInAccesses[kStandInScu];
    break;
  }
}

} // namespace vantor::machine
