// The chip's 4 KiB register map as both processors see it, the three
// timers, the interrupt registers of the 68000 and main-CPU sides, and the
// register/RAM DMA.

#include <algorithm>

#include "sound/chip.h"

namespace vantor::sound {

namespace {

// The longest transfer one start can ask for. A DMA that keeps rewriting
// its own length through 0x416 stops there with DEXE still set.
constexpr uint32_t kDmaRunLimit = 32768;

// Bit 23 is copied into bits 24-31, whatever they held before: 0x800000 becomes -8388608 and
// 0xFF000001 becomes 1.
int32_t SignExtend24(uint32_t value) { return static_cast<int32_t>(value << 8) >> 8; }

// The register word at an even address.
uint16_t ReadWord(const Chip& c, uint32_t a) {
  // A slot takes 32 bytes, so address 0x046 is word 3 of slot 2.
  if (a < 0x400)
    return c.slots[a >> 5].Read((a >> 1) & 15);
  switch (a) {
  case 0x404: return 0x0900;
  case 0x408: {
    const Slot& s = c.slots[c.MSLC & 31];
    return static_cast<uint16_t>((s.egOut >> 5) | (s.egState & 3) << 5 | ((s.position >> 12) & 15) << 7);
  }
  // Only the three flags read back; the length bits come back as zero. Addresses with no case and
  // no range below, such as 0x412 and 0x414, read as zero.
  case 0x416: return static_cast<uint16_t>(c.DEXE << 12 | c.DDIR << 13 | c.DGATE << 14);
  case 0x41E: return c.SCIEB;
  case 0x420: return c.SCIPD;
  case 0x424: return c.SCILV0;
  case 0x426: return c.SCILV1;
  case 0x428: return c.SCILV2;
  case 0x42A: return c.MCIEB;
  case 0x42C: return c.MCIPD;
  default: break;
  }
  const Dsp& d = c.dsp;
  if (a >= 0x600 && a < 0x680)
    return c.stack[(a >> 1) & 63];
  // The coefficient sits in bits 3-15 of its register word, so a stored 0x1FFF reads as 0xFFF8.
  if (a >= 0x700 && a < 0x780)
    return static_cast<uint16_t>(d.COEF[(a >> 1) & 63] << 3);
  if (a >= 0x780 && a < 0x7C0)
    return d.MADRS[(a >> 1) & 31];
  // A step is four words, most significant first: 0x80A is step 1, word 1, which the shift of 32
  // takes from bits 32-47.
  if (a >= 0x800 && a < 0xC00)
    return static_cast<uint16_t>(d.MPRO[(a >> 3) & 127] >> (48 - 16 * ((a >> 1) & 3)));
  if (a >= 0xC00 && a < 0xE80) {
    const int32_t v = a < 0xE00 ? d.TEMP[(a >> 2) & 127] : d.MEMS[(a >> 2) & 31];
    return static_cast<uint16_t>((a & 2) ? (v >> 8) & 0xFFFF : v & 0xFF);
  }
  if (a >= 0xE80 && a < 0xEC0) {
    // The XOR picks the bank that RunStep takes its inputs from during this sample. TurnSample
    // flips the bank after step 127, so the same address then names the other half.
    const int32_t v = d.MIXS[(((a >> 2) & 15) | d.bank) ^ 16];
    return static_cast<uint16_t>((a & 2) ? (v >> 4) & 0xFFFF : v & 0xF);
  }
  if (a >= 0xEC0 && a < 0xEE0)
    return static_cast<uint16_t>(d.EFREG[(a >> 1) & 15]);
  if (a >= 0xEE0 && a < 0xEE4)
    return static_cast<uint16_t>(d.EXTS[(a >> 1) & 1]);
  return 0;
}

// A 24-bit DSP register split into a low byte (address bit 1 clear) and
// bits 8-23 (bit 1 set).
void WriteSplit24(int32_t& reg, uint32_t a, uint16_t value, uint16_t lanes) {
  // The upper word is merged in its 16-bit form and sign-extended again, because the DSP
  // calculates with these registers as signed integers. A low-byte write leaves the sign bits
  // alone.
  if (a & 2) {
    const uint16_t old = static_cast<uint16_t>(reg >> 8);
    const uint16_t merged = static_cast<uint16_t>((old & ~lanes) | (value & lanes));
    reg = SignExtend24((static_cast<uint32_t>(reg) & 0xFF) | static_cast<uint32_t>(merged) << 8);
  } else if (lanes & 0x00FF) {
    reg = static_cast<int32_t>((static_cast<uint32_t>(reg) & ~0xFFu) | (value & 0xFF));
  }
}

} // namespace

uint16_t Chip::Read(uint32_t address, bool word) {
  const uint32_t a = address & 0xFFF;
  const uint16_t v = ReadWord(*this, a & 0xFFE);
  if (word)
    return v;
  // Bytes are in big-endian order: the even address gives bits 8-15, the odd one bits 0-7.
  return (a & 1) ? (v & 0xFF) : (v >> 8);
}

void Chip::Write(uint32_t address, uint16_t value, bool word) {
  CatchUpLfos();
  quietKnown = 0;
  const uint32_t a = address & 0xFFE;
  uint16_t v = value;
  uint16_t lanes = 0xFFFF;
  // A byte is moved to its place in the word and lanes marks the bits it covers. Byte 0x12 written
  // to an even address becomes v = 0x1200 with lanes = 0xFF00.
  if (!word) {
    if (address & 1) {
      v = value & 0xFF;
      lanes = 0x00FF;
    } else {
      v = static_cast<uint16_t>((value & 0xFF) << 8);
      lanes = 0xFF00;
    }
  }
  const bool low = lanes & 0x00FF;
  const bool high = lanes & 0xFF00;
  const auto merge = [&](uint16_t old) { return static_cast<uint16_t>((old & ~lanes) | (v & lanes)); };

  if (a < 0x400) {
    const uint32_t w = (a >> 1) & 15;
    // Words 12-15 of a slot ignore writes.
    if (w >= 12)
      return;
    Slot& s = slots[a >> 5];
    s.words[w] = merge(s.words[w]);
    s.Written(w, low, high);
    // This tests the value written, not the merged word, so a write to the low byte alone cannot
    // request a key-on through a bit stored earlier.
    if (w == 0 && high && (v & 0x1000))
      keyOnPending = 1;
    return;
  }

  switch (a) {
  case 0x400:
    if (low)
      MVOL = v & 15;
    if (high) {
      DAC18B = v >> 8 & 1;
      MEM4MB = v >> 9 & 1;
    }
    return;
  case 0x402:
    if (low) {
      dsp.RBP = v & 0x7F;
      dsp.RBL = static_cast<uint8_t>((dsp.RBL & 2) | (v >> 7 & 1));
    }
    if (high)
      dsp.RBL = static_cast<uint8_t>((dsp.RBL & 1) | (v >> 8 & 1) << 1);
    // RBL straddles the two bytes, so either half can change the mask. RunStep uses only the
    // derived base and mask, which must follow each write here.
    dsp.SetRingBuffer();
    return;
  case 0x408:
    if (high)
      MSLC = static_cast<uint8_t>(v >> 11);
    return;
  case 0x412:
    if (low)
      DMEA = (DMEA & ~0xFEu) | (v & 0xFE);
    if (high)
      DMEA = (DMEA & ~0xFF00u) | (v & 0xFF00);
    return;
  case 0x414:
    if (low)
      DRGA = static_cast<uint16_t>((DRGA & ~0xFE) | (v & 0xFE));
    if (high) {
      DRGA = static_cast<uint16_t>((DRGA & 0xFF) | (v & 0xF00));
      // The top four bits are bits 16-19 of the RAM address: 0x2000 in 0x412 and 0x1700 here give
      // DMEA 0x12000 and DRGA 0x700.
      DMEA = (DMEA & 0xFFFF) | static_cast<uint32_t>(v >> 12) << 16;
    }
    return;
  case 0x416:
    if (low)
      DTLG = static_cast<uint16_t>((DTLG & ~0xFE) | (v & 0xFE));
    if (high) {
      DTLG = static_cast<uint16_t>((DTLG & 0xFF) | (v & 0xF00));
      // A write can set DEXE but not clear it; only a finished transfer does that.
      if (!DEXE)
        DEXE = v >> 12 & 1;
      DDIR = v >> 13 & 1;
      DGATE = v >> 14 & 1;
      // The transfer runs inside this write, so the addresses and the low byte of the length must
      // be set beforehand.
      ExecuteDMA();
    }
    return;
  case 0x418:
  case 0x41A:
  case 0x41C: {
    Timer& t = timers[(a - 0x418) >> 1];
    if (low) {
      // The preset does not touch the counter yet; SampleEnd loads it at the timer's next tick.
      t.preset = static_cast<uint8_t>(v);
      t.reloadPending = 1;
    }
    if (high) {
      t.TxCTL = v >> 8 & 7;
      // The timer ticks when the masked bits of sampleCount are zero: TxCTL 3 gives mask 7, one
      // tick in 8 samples, and TxCTL 0 ticks on every sample.
      t.mask = (uint64_t{1} << t.TxCTL) - 1;
    }
    return;
  }
  case 0x41E:
    SCIEB = merge(SCIEB) & 0x7FF;
    DeliverLevel();
    return;
  case 0x420:
    // Software can set or clear only the kIrqCpu bit here; the other pending bits are cleared
    // through 0x422.
    if (low)
      SCIPD = static_cast<uint16_t>((SCIPD & ~kIrqCpu) | (v & kIrqCpu));
    DeliverLevel();
    return;
  case 0x422:
    // Writing a one clears that pending bit and a zero leaves it: 0x0040 clears bit 6 alone.
    SCIPD = static_cast<uint16_t>(SCIPD & ~(v & lanes));
    DeliverLevel();
    return;
  case 0x424:
  case 0x426:
  case 0x428:
    if (low)
      (a == 0x424 ? SCILV0 : a == 0x426 ? SCILV1 : SCILV2) = static_cast<uint8_t>(v);
    DeliverLevel();
    return;
  case 0x42A:
    MCIEB = merge(MCIEB) & 0x7FF;
    SignalMainCpu();
    return;
  case 0x42C:
    if (low)
      MCIPD = static_cast<uint16_t>((MCIPD & ~kIrqCpu) | (v & kIrqCpu));
    SignalMainCpu();
    return;
  case 0x42E:
    MCIPD = static_cast<uint16_t>(MCIPD & ~(v & lanes));
    SignalMainCpu();
    return;
  default: break;
  }

  Dsp& d = dsp;
  if (a >= 0x600 && a < 0x680) {
    uint16_t& e = stack[(a >> 1) & 63];
    e = merge(e);
  } else if (a >= 0x700 && a < 0x780) {
    uint16_t& e = d.COEF[(a >> 1) & 63];
    // The merge is done in the shifted register form, so that a byte write replaces the same bits
    // a read would show.
    e = static_cast<uint16_t>(merge(static_cast<uint16_t>(e << 3)) >> 3);
  } else if (a >= 0x780 && a < 0x7C0) {
    uint16_t& e = d.MADRS[(a >> 1) & 31];
    e = merge(e);
  } else if (a >= 0x800 && a < 0xC00) {
    const uint8_t step = (a >> 3) & 127;
    const uint32_t shift = 48 - 16 * ((a >> 1) & 3);
    uint64_t& e = d.MPRO[step];
    const uint16_t merged = merge(static_cast<uint16_t>(e >> shift));
    e = (e & ~(uint64_t{0xFFFF} << shift)) | uint64_t{merged} << shift;
    // The DSP runs the decoded copy, not MPRO, so the copy is renewed after each word. Until all
    // four words are in, it holds a mix of old and new fields.
    dspSteps[step] = DecodeDspStep(e);
    d.UpdateProgramLength(step);
  } else if (a >= 0xC00 && a < 0xE00) {
    WriteSplit24(d.TEMP[(a >> 2) & 127], a, v, lanes);
  } else if (a >= 0xE00 && a < 0xE80) {
    WriteSplit24(d.MEMS[(a >> 2) & 31], a, v, lanes);
  } else if (a >= 0xE80 && a < 0xEC0) {
    int32_t& e = d.MIXS[(((a >> 2) & 15) | d.bank) ^ 16];
    const uint32_t old = static_cast<uint32_t>(e);
    if (a & 2)
      e = static_cast<int32_t>((old & 0xF) | static_cast<uint32_t>(merge(static_cast<uint16_t>(old >> 4))) << 4);
    else if (low)
      e = static_cast<int32_t>((old & ~0xFu) | (v & 0xF));
  } else if (a >= 0xEC0 && a < 0xEE0) {
    int16_t& e = d.EFREG[(a >> 1) & 15];
    e = static_cast<int16_t>(merge(static_cast<uint16_t>(e)));
  } else if (a >= 0xEE0 && a < 0xEE4) {
    int16_t& e = d.EXTS[(a >> 1) & 1];
    e = static_cast<int16_t>(merge(static_cast<uint16_t>(e)));
  }
}

void Chip::DeliverLevel() {
  const uint32_t pending = SCIPD & SCIEB;
  // Bits 8 and up share the level of bit 7.
  const uint32_t candidates = (pending & 0xFF) | ((pending & 0xFF00) ? 0x80 : 0);
  uint8_t level = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    if (candidates & (1u << i)) {
      // The three registers hold one bit each of a source's level: set in SCILV2 and SCILV0 but
      // clear in SCILV1 gives 5. The highest level wins, and nothing pending gives 0.
      const uint8_t l = static_cast<uint8_t>((SCILV2 >> i & 1) << 2 | (SCILV1 >> i & 1) << 1 | (SCILV0 >> i & 1));
      level = std::max(level, l);
    }
  }
  m68kLevel = level;
  if (levelSink)
    levelSink(level);
}

void Chip::SignalMainCpu() {
  if (mainCpuLine)
    mainCpuLine((MCIPD & MCIEB) != 0);
}

// The main CPU is signalled only when an enabled bit was not pending before. The 68000 level is
// not updated here, so callers follow with DeliverLevel.
void Chip::Raise(uint16_t bits) {
  SCIPD |= bits;
  const uint16_t risen = bits & ~MCIPD;
  MCIPD |= bits;
  if (risen & MCIEB)
    SignalMainCpu();
}

void Chip::SampleEnd() {
  ++sampleCount;
  constexpr uint16_t kTimerBits[3] = {kIrqTimerA, kIrqTimerB, kIrqTimerC};
  for (uint32_t n = 0; n < 3; ++n) {
    Timer& t = timers[n];
    if ((sampleCount & t.mask) != 0)
      continue;
    // A reload takes the place of the increment. With preset 250 the loading tick leaves 250 and
    // the fifth tick after it reaches 255; a preset of 255 raises the interrupt on the loading
    // tick itself.
    if (t.reloadPending) {
      t.counter = t.preset;
      t.reloadPending = 0;
    } else {
      ++t.counter;
    }
    if (t.counter == 255)
      Raise(kTimerBits[n]);
  }
  Raise(kIrqSample);
  DeliverLevel();
}

void Chip::ExecuteDMA() {
  // A transfer into 0x416 updates the running DMA's registers; it starts no
  // second run, which would repeat the same transfer without end.
  if (dmaRunning)
    return;
  dmaRunning = 1;
  // The length is tested after the subtraction, so a length of 0 wraps to 0xFFFE and moves 32768
  // words, exactly the limit.
  for (uint32_t moved = 0; DEXE && moved < kDmaRunLimit; ++moved) {
    uint8_t* ram = soundRam + (DMEA & 0x7FFFE);
    if (DDIR) {
      const uint16_t v = DGATE ? 0 : Read(DRGA, true);
      ram[0] = static_cast<uint8_t>(v >> 8);
      ram[1] = static_cast<uint8_t>(v);
    } else {
      const uint16_t v = DGATE ? 0 : static_cast<uint16_t>(ram[0] << 8 | ram[1]);
      // This has the full effect of a CPU write, such as a key-on request or a step decode. It may
      // also change DMEA, DRGA or DTLG, so the advance below starts from the new values.
      Write(DRGA, v, true);
    }
    DMEA = (DMEA + 2) & 0x7FFFE;
    DRGA = (DRGA + 2) & 0xFFE;
    DTLG = static_cast<uint16_t>(DTLG - 2);
    if (DTLG == 0) {
      // Clearing DEXE ends the loop, and a later write to 0x416 can start a new transfer.
      DEXE = 0;
      Raise(kIrqDma);
      DeliverLevel();
      SignalMainCpu();
    }
  }
  dmaRunning = 0;
}

} // namespace vantor::sound
