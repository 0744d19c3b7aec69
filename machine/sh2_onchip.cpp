/*
 * Maps register offsets to the SH2's timer, interrupt, DMA and divider state and sets off what a
 * write implies. ReadRegister and WriteRegister split on kLongArea: below it they loop over single
 * bytes, above it they handle one whole register. Accesses have side effects: timer reads can
 * advance the timer and fill timerTemp, and writes can start a division or a DMA run. Writes to
 * enable bits, flags or priorities end in RecalcInterrupts, so the pending interrupt follows them.
 */
#include "machine/sh2.h"

// The on-chip register area at 0xFFFFFE00-0xFFFFFFFF. The lower half is a
// byte bus (wider accesses are split into bytes, most significant first);
// the upper half holds 32-bit registers.

namespace vantor::machine {

namespace {

constexpr uint32_t kLongArea = 0x100;

uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v); }
void SetHigh(uint16_t& reg, uint8_t v) { reg = static_cast<uint16_t>((reg & 0x00FF) | v << 8); }
void SetLow(uint16_t& reg, uint8_t v) { reg = static_cast<uint16_t>((reg & 0xFF00) | v); }

// The output-compare register that TOCR's OCRS bit selects.
uint16_t& SelectedOcr(SH2& cpu) { return (cpu.TOCR & 0x10) ? cpu.OCRB : cpu.OCRA; }

uint8_t ReadByteRegister(SH2& cpu, uint32_t offset) {
  switch (offset) {
  case 0x10: return cpu.TIER;
  case 0x11:
    // The timer is only brought up to date on demand, so flags raised since the last catch-up
    // would otherwise be missed.
    cpu.SyncTimer();
    return cpu.FTCSR;
  case 0x12:
    // The low byte is latched so a high-then-low read sees one count.
    cpu.SyncTimer();
    cpu.timerTemp = Low(cpu.FRC);
    return High(cpu.FRC);
  case 0x13: return cpu.timerTemp;
  case 0x14: return High(SelectedOcr(cpu));
  case 0x15: return Low(SelectedOcr(cpu));
  case 0x16: return cpu.TCR;
  case 0x17: return cpu.TOCR;
  case 0x18:
    // FICR changes on an input capture and not with the count, so no catch-up is needed. The latch
    // is the same timerTemp that FRC uses, so the two bytes of one register should be read without
    // another timer access between them.
    cpu.timerTemp = Low(cpu.FICR);
    return High(cpu.FICR);
  case 0x19: return cpu.timerTemp;
  case 0x60: return High(cpu.IPRB);
  case 0x61: return Low(cpu.IPRB);
  case 0x62: return High(cpu.VCRA);
  case 0x63: return Low(cpu.VCRA);
  case 0x64: return High(cpu.VCRB);
  case 0x65: return Low(cpu.VCRB);
  case 0x66: return High(cpu.VCRC);
  case 0x67: return Low(cpu.VCRC);
  case 0x68: return High(cpu.VCRD);
  case 0x69: return Low(cpu.VCRD);
  case 0x71: return cpu.dma[0].DRCR;
  case 0x72: return cpu.dma[1].DRCR;
  case 0x92: return cpu.CCR;
  case 0xE0: return High(cpu.ICR);
  case 0xE1: return Low(cpu.ICR);
  case 0xE2: return High(cpu.IPRA);
  case 0xE3: return Low(cpu.IPRA);
  case 0xE4: return High(cpu.VCRWDT);
  case 0xE5: return Low(cpu.VCRWDT);
  default: return 0;
  }
}

void WriteByteRegister(SH2& cpu, uint32_t offset, uint8_t v) {
  switch (offset) {
  case 0x10:
    // Bit 0 always reads as 1 and the unused bits as 0. A newly enabled flag that is already set
    // can raise an interrupt at once.
    cpu.TIER = static_cast<uint8_t>((v & 0x8E) | 1);
    cpu.RecalcInterrupts();
    break;
  case 0x11:
    // Flags only clear (by writing 0); CCLRA takes the written bit.
    cpu.SyncTimer();
    // With FTCSR = 0x8A, writing 0x08 leaves 0x08: bits 7 and 1 clear and bit 3 survives. Writing
    // 1 to a flag that is clear does not set it.
    cpu.FTCSR = static_cast<uint8_t>((v & 1) | (cpu.FTCSR & v & 0x8E));
    cpu.RecalcInterrupts();
    break;
  case 0x12:
  case 0x14:
    // The high byte only waits here; the register changes when the low byte arrives. A 16-bit
    // write of 0x1234 to FRC latches 0x12 and then stores 0x12 << 8 | 0x34.
    cpu.timerTemp = v;
    break;
  case 0x13:
    // The cycles run so far belong to the old count. Without this they would be added to the new
    // one at the next catch-up.
    cpu.SyncTimer();
    cpu.FRC = static_cast<uint16_t>(cpu.timerTemp << 8 | v);
    break;
  case 0x15:
    SelectedOcr(cpu) = static_cast<uint16_t>(cpu.timerTemp << 8 | v);
    break;
  case 0x16:
    // Elapsed cycles have to be counted with the old clock select before it changes.
    cpu.SyncTimer();
    cpu.TCR = v & 0x83;
    break;
  case 0x17:
    cpu.TOCR = static_cast<uint8_t>((v & 0x13) | 0xE0);
    break;
  case 0x60:
    SetHigh(cpu.IPRB, v);
    cpu.RecalcInterrupts();
    break;
  case 0x62: SetHigh(cpu.VCRA, v); break;
  case 0x63: SetLow(cpu.VCRA, v); break;
  case 0x64: SetHigh(cpu.VCRB, v); break;
  case 0x65: SetLow(cpu.VCRB, v); break;
  case 0x66: SetHigh(cpu.VCRC, v); break;
  case 0x67: SetLow(cpu.VCRC, v); break;
  case 0x68: SetHigh(cpu.VCRD, v); break;
  case 0x71: cpu.dma[0].DRCR = v & 3; break;
  case 0x72: cpu.dma[1].DRCR = v & 3; break;
  case 0x92: cpu.CCR = v & 0xCF; break; // the purge bit always reads 0
  case 0xE0: SetHigh(cpu.ICR, v); break;
  case 0xE1: SetLow(cpu.ICR, v); break;
  case 0xE2:
    SetHigh(cpu.IPRA, v);
    cpu.RecalcInterrupts();
    break;
  case 0xE3:
    SetLow(cpu.IPRA, v);
    cpu.RecalcInterrupts();
    break;
  case 0xE4: SetHigh(cpu.VCRWDT, v); break;
  case 0xE5: SetLow(cpu.VCRWDT, v); break;
  default: break; // FICR and the unlisted bytes ignore writes
  }
}

// Long-word register offset, with the divider's mirror folded in.
uint32_t LongRegister(uint32_t offset) {
  offset &= 0x1FC;
  // Offsets 0x120-0x13F repeat 0x100-0x11F, so 0x124 becomes 0x104.
  if ((offset & 0x1C0) == 0x100)
    offset &= ~0x20u;
  return offset;
}

uint32_t ReadLongRegister(SH2& cpu, uint32_t reg) {
  switch (reg) {
  case 0x100: return cpu.DVSR;
  case 0x104: return cpu.DVDNT;
  case 0x108: return cpu.DVCR;
  case 0x10C: return cpu.VCRDIV;
  case 0x110: return cpu.DVDNTH;
  case 0x114: return cpu.DVDNTL;
  case 0x118: return cpu.DVDNTUH;
  case 0x11C: return cpu.DVDNTUL;
  case 0x180: return cpu.dma[0].SAR;
  case 0x184: return cpu.dma[0].DAR;
  case 0x188: return cpu.dma[0].TCR;
  case 0x18C: return cpu.dma[0].CHCR;
  case 0x190: return cpu.dma[1].SAR;
  case 0x194: return cpu.dma[1].DAR;
  case 0x198: return cpu.dma[1].TCR;
  case 0x19C: return cpu.dma[1].CHCR;
  case 0x1A0: return cpu.VCRDMA0;
  case 0x1A8: return cpu.VCRDMA1;
  case 0x1B0: return cpu.DMAOR;
  case 0x1E0: return cpu.master ? 0x03F0 : 0x83F0; // BCR1 tells master from slave
  default: return 0;
  }
}

void WriteChcr(SH2& cpu, uint32_t channel, uint32_t v) {
  Sh2DmaChannel& ch = cpu.dma[channel];
  // If TE is set, writing 7 keeps it and writing 5 clears it; if it is clear, writing 7 stores 5.
  ch.CHCR = (v & 0xFFFD) | (v & ch.CHCR & 2); // TE only clears
  cpu.RunDma(channel);
  // This follows RunDma so that the interrupt choice sees CHCR as the run left it.
  cpu.RecalcInterrupts();
}

void WriteLongRegister(SH2& cpu, uint32_t reg, uint32_t v) {
  switch (reg) {
  case 0x100: cpu.DVSR = v; break;
  case 0x104:
    cpu.DVDNT = v;
    // Writing the dividend is what starts the division, so the divisor in DVSR has to be in place
    // first.
    cpu.Divide32();
    break;
  case 0x108:
    cpu.DVCR = v & 3;
    cpu.RecalcInterrupts();
    break;
  case 0x10C: cpu.VCRDIV = static_cast<uint16_t>(v); break;
  case 0x110: cpu.DVDNTH = v; break;
  case 0x114:
    cpu.DVDNTL = v;
    // The low half starts the 64-bit division, so DVDNTH has to be written before it.
    cpu.Divide64();
    break;
  case 0x118: cpu.DVDNTUH = v; break;
  case 0x11C: cpu.DVDNTUL = v; break;
  case 0x180: cpu.dma[0].SAR = v; break;
  case 0x184: cpu.dma[0].DAR = v; break;
  case 0x188: cpu.dma[0].TCR = v & 0xFFFFFF; break;
  case 0x18C: WriteChcr(cpu, 0, v); break;
  case 0x190: cpu.dma[1].SAR = v; break;
  case 0x194: cpu.dma[1].DAR = v; break;
  case 0x198: cpu.dma[1].TCR = v & 0xFFFFFF; break;
  case 0x19C: WriteChcr(cpu, 1, v); break;
  case 0x1A0: cpu.VCRDMA0 = v & 0xFF; break;
  case 0x1A8: cpu.VCRDMA1 = v & 0xFF; break;
  case 0x1B0:
    // DME and PR are written; NMIF and AE only clear.
    cpu.DMAOR = (v & 9) | (v & cpu.DMAOR & 6);
    // DMAOR is shared by both channels, so each gets a chance to run, channel 0 first.
    cpu.RunDma(0);
    cpu.RunDma(1);
    cpu.RecalcInterrupts();
    break;
  default: break; // BCR1 and the unlisted registers ignore writes
  }
}

} // namespace

uint32_t SH2::ReadRegister(uint32_t offset, uint32_t size) {
  offset &= 0x1FF;
  if (offset < kLongArea) {
    uint32_t value = 0;
    // Rising offsets make a 16-bit read of FRC fetch the high byte first, which fills the latch
    // that the low byte then comes from.
    for (uint32_t i = 0; i < size; ++i)
      value = value << 8 | ReadByteRegister(*this, (offset + i) & 0xFF);
    return value;
  }
  const uint32_t value = ReadLongRegister(*this, LongRegister(offset));
  switch (size) {
  // Bytes are numbered from the most significant: offset 0x18C returns bits 24-31 of the register
  // and 0x18F bits 0-7.
  case 1: return value >> (8 * (3 - (offset & 3))) & 0xFF;
  case 2: return (offset & 2) ? value & 0xFFFF : value >> 16;
  default: return value;
  }
}

void SH2::WriteRegister(uint32_t offset, uint32_t size, uint32_t value) {
  offset &= 0x1FF;
  if (offset < kLongArea) {
    for (uint32_t i = 0; i < size; ++i)
      WriteByteRegister(*this, (offset + i) & 0xFF,
                        static_cast<uint8_t>(value >> (8 * (size - 1 - i))));
    return;
  }
  // Any width stores the zero-extended value into the whole register.
  if (size == 1)
    value &= 0xFF;
  else if (size == 2)
    value &= 0xFFFF;
  WriteLongRegister(*this, LongRegister(offset), value);
}

} // namespace vantor::machine
