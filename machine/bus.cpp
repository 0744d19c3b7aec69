#include <array>

#include "machine/machine.h"

// The system bus: the console's memory map as the main processors, the SCU's
// DMA and the native BIOS see it, and the 68000's own small bus.

namespace vantor::machine {

namespace {

enum Region : uint8_t {
  kUnmapped,
  kRom,
  kSmpc,
  kLowRam,
  kSlaveTrigger,  // a write signals the slave processor
  kMasterTrigger, // a write signals the master processor
  kCdBlock,
  kSoundRam,
  kSoundRegs,
  kVdp1Ram,
  kFramebuffer, // the VDP1 framebuffer not on display
  kVdp1Regs,
  kVdp2Ram,
  kColorRam,
  kVdp2Regs,
  kScu,
  kHighRam,
};

// Everything from here up is high work RAM.
constexpr uint32_t kHighRamStart = 0x6000000;
// The smallest region is 128 KiB, so one entry per 128 KiB below high RAM.
constexpr unsigned kRegionShift = 17;
// 32-bit SCU accesses here are one register access; above it, two halves.
constexpr uint32_t kScuWordStart = 0x5FE0000, kScuWordEnd = 0x5FF0000;

constexpr auto kRegions = [] {
  std::array<Region, (kHighRamStart >> kRegionShift)> map{};
  auto fill = [&map](uint32_t start, uint32_t end, Region region) {
    for (uint32_t a = start; a <= end; a += 1u << kRegionShift)
      map[a >> kRegionShift] = region;
  };
  fill(0x0000000, 0x00FFFFF, kRom);
  fill(0x0100000, 0x017FFFF, kSmpc);
  fill(0x0200000, 0x02FFFFF, kLowRam);
  fill(0x1000000, 0x17FFFFF, kSlaveTrigger);
  fill(0x1800000, 0x1FFFFFF, kMasterTrigger);
  fill(0x5800000, 0x58FFFFF, kCdBlock);
  fill(0x5A00000, 0x5AFFFFF, kSoundRam);
  fill(0x5B00000, 0x5BFFFFF, kSoundRegs);
  fill(0x5C00000, 0x5C7FFFF, kVdp1Ram);
  fill(0x5C80000, 0x5CFFFFF, kFramebuffer);
  fill(0x5D00000, 0x5DFFFFF, kVdp1Regs);
  fill(0x5E00000, 0x5EFFFFF, kVdp2Ram);
  fill(0x5F00000, 0x5F7FFFF, kColorRam);
  fill(0x5F80000, 0x5FDFFFF, kVdp2Regs);
  fill(0x5FE0000, 0x5FFFFFF, kScu);
  return map;
}();

inline Region RegionOf(uint32_t address) {
  return address >= kHighRamStart ? kHighRam : kRegions[address >> kRegionShift];
}

inline bool IsWorkRam(Region region) { return region == kLowRam || region == kHighRam; }

// Colour RAM in modes 2 and 3 keeps 32-bit colours split in two halves: the
// word at 4i is stored at 2i, the word at 4i + 2 at 0x800 + 2i.
inline uint32_t ColorRamOffset(uint32_t address, uint8_t mode) {
  const uint32_t b = address & 0xFFF;
  if (mode < 2)
    return b;
  return ((b >> 1) & 0x7FE) | ((b << 10) & 0x800) | (b & 1);
}

// Host byte of a memory region for a physical address, or null for a
// register block. Every offset is masked to its buffer.
inline uint8_t* MemoryByte(Machine& m, Region region, uint32_t address) {
  switch (region) {
  case kRom: return m.rom + (address & 0x7FFFF);
  case kLowRam: return m.ramLow + (address & 0xFFFFF);
  case kHighRam: return m.ramHigh + (address & 0xFFFFF);
  case kSoundRam: return m.soundRam.data() + (address & 0x7FFFF);
  case kVdp1Ram: return m.vdp1Ram.data() + (address & 0x7FFFF);
  case kFramebuffer:
    return m.framebuffers[(m.renderer->displayedFramebuffer ^ 1) & 1].data() + (address & 0x3FFFF);
  case kVdp2Ram: return m.vdp2Ram.data() + (address & 0x7FFFF);
  case kColorRam:
    return m.colorRam.data() + ColorRamOffset(address, m.renderer->vdp2.colorRamMode);
  default: return nullptr;
  }
}

inline uint16_t LoadBig16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline void StoreBig16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

// An inter-processor signal: the target's timer captures, the sender leaves
// the code it runs so that the scheduler can run the target, and the two
// processors interleave closely for a while.
void Signal(Machine& m, SH2& target, SH2& sender) {
  target.TriggerInputCapture();
  sender.leaveRequest = 1;
  sender.interruptPending = 1;
  m.interleave = kInterleaveWindow;
}

// The SMPC registers sit at odd offsets; -1 where there is none.
int SmpcRegister(const SmpcState& smpc, uint32_t reg) {
  if (reg >= 33 && reg <= 95)
    return smpc.oreg[(reg - 33) / 2];
  if (reg == 0x61)
    return smpc.sr;
  if (reg == 0x63)
    return smpc.sf;
  return -1;
}

} // namespace

uint32_t Machine::SmpcRead(uint32_t reg) {
  const int value = SmpcRegister(smpc, reg & 0x7F);
  return value < 0 ? 0xFF : static_cast<uint32_t>(value);
}

uint32_t Machine::BusRead16(uint32_t address) {
  address &= ~1u;
  const Region region = RegionOf(address);
  if (const uint8_t* p = MemoryByte(*this, region, address))
    return LoadBig16(p);
  switch (region) {
  case kSmpc: return 0xFF00 | SmpcRead((address & 0x7E) | 1);
  case kCdBlock: return CdRead(address & 0xFFFFF);
  case kSoundRegs: return chip->Read(address & 0xFFE, true);
  case kVdp1Regs: return Vdp1ReadRegister(address & 0x1E);
  case kVdp2Regs: return Vdp2ReadRegister(address & 0x1FE);
  case kScu: {
    const uint32_t view = ScuRead(address & 0xFC);
    return (address & 2) ? (view & 0xFFFF) : (view >> 16);
  }
  default: return 0xFFFF;
  }
}

uint32_t Machine::BusRead8(uint32_t address) {
  const Region region = RegionOf(address);
  if (const uint8_t* p = MemoryByte(*this, region, address))
    return *p;
  switch (region) {
  case kSmpc: return SmpcRead(address & 0x7F);
  case kSoundRegs: return chip->Read(address & 0xFFF, false) & 0xFF;
  case kCdBlock: case kVdp1Regs: case kVdp2Regs: case kScu: {
    // 16-bit devices: the addressed byte of the word at the even address.
    const uint32_t word = BusRead16(address & ~1u);
    return (address & 1) ? (word & 0xFF) : (word >> 8);
  }
  default: return 0xFF;
  }
}

uint32_t Machine::BusRead32(uint32_t address) {
  address &= ~3u;
  if (address >= kScuWordStart && address < kScuWordEnd)
    return ScuRead(address & 0xFC);
  return BusRead16(address) << 16 | BusRead16(address + 2);
}

void Machine::BusWrite16(uint32_t address, uint16_t value) {
  address &= ~1u;
  const Region region = RegionOf(address);
  if (region == kRom)
    return;
  if (uint8_t* p = MemoryByte(*this, region, address)) {
    StoreBig16(p, value);
    if (IsWorkRam(region))
      CheckCodeWrite(p);
    return;
  }
  switch (region) {
  case kSmpc: SmpcWrite((address & 0x7E) | 1, static_cast<uint8_t>(value)); break;
  case kSlaveTrigger: Signal(*this, slave, master); break;
  case kMasterTrigger: Signal(*this, master, slave); break;
  case kCdBlock: CdWrite(address & 0xFFFFF, value); break;
  case kSoundRegs: chip->Write(address & 0xFFE, value, true); break;
  case kVdp1Regs: Vdp1WriteRegister(address & 0x1E, value); break;
  case kVdp2Regs: Vdp2WriteRegister(address & 0x1FE, value); break;
  case kScu: {
    const uint32_t view = ScuRead(address & 0xFC);
    const uint32_t merged = (address & 2) ? ((view & 0xFFFF0000u) | value)
                                          : ((view & 0x0000FFFFu) | static_cast<uint32_t>(value) << 16);
    ScuWrite(address & 0xFC, merged);
    break;
  }
  default: break;
  }
}

void Machine::BusWrite8(uint32_t address, uint8_t value) {
  const Region region = RegionOf(address);
  if (region == kRom)
    return;
  if (uint8_t* p = MemoryByte(*this, region, address)) {
    *p = value;
    if (IsWorkRam(region))
      CheckCodeWrite(p);
    return;
  }
  switch (region) {
  case kSmpc: SmpcWrite(address & 0x7F, value); break;
  case kSlaveTrigger: case kMasterTrigger: BusWrite16(address, value); break;
  case kSoundRegs: chip->Write(address & 0xFFF, value, false); break;
  case kCdBlock: case kVdp1Regs: case kVdp2Regs: case kScu: {
    // 16-bit devices: read the word, replace the addressed byte, write it back.
    const uint32_t even = address & ~1u;
    const uint32_t word = BusRead16(even);
    const uint32_t merged = (address & 1) ? ((word & 0xFF00) | value) : ((word & 0x00FF) | value << 8);
    BusWrite16(even, static_cast<uint16_t>(merged));
    break;
  }
  default: break;
  }
}

void Machine::BusWrite32(uint32_t address, uint32_t value) {
  address &= ~3u;
  if (address >= kScuWordStart && address < kScuWordEnd) {
    ScuWrite(address & 0xFC, value);
    return;
  }
  const Region region = RegionOf(address);
  if (region == kSlaveTrigger || region == kMasterTrigger) {
    // One signal, not two.
    BusWrite16(address, static_cast<uint16_t>(value));
    return;
  }
  BusWrite16(address, static_cast<uint16_t>(value >> 16));
  BusWrite16(address + 2, static_cast<uint16_t>(value));
}

// The 68000 bus: 24-bit addresses; sound RAM is not mirrored.

namespace {

constexpr uint32_t kM68kAddressMask = 0xFFFFFF;
constexpr uint32_t kM68kSoundRamEnd = 0x80000;
constexpr uint32_t kM68kChipStart = 0x100000, kM68kChipEnd = 0x200000;

} // namespace

uint8_t Machine::Read8(uint32_t address) {
  address &= kM68kAddressMask;
  if (address < kM68kSoundRamEnd)
    return soundRam[address];
  if (address >= kM68kChipStart && address < kM68kChipEnd)
    return static_cast<uint8_t>(chip->Read(address & 0xFFF, false));
  return 0;
}

uint16_t Machine::Read16(uint32_t address) {
  // Word accesses drop bit 0 first, so none reaches past the end of sound RAM.
  address &= kM68kAddressMask & ~1u;
  if (address < kM68kSoundRamEnd)
    return LoadBig16(soundRam.data() + address);
  if (address >= kM68kChipStart && address < kM68kChipEnd)
    return chip->Read(address & 0xFFF, true);
  return 0;
}

void Machine::Write8(uint32_t address, uint8_t value) {
  address &= kM68kAddressMask;
  if (address < kM68kSoundRamEnd)
    soundRam[address] = value;
  else if (address >= kM68kChipStart && address < kM68kChipEnd)
    chip->Write(address & 0xFFF, value, false);
}

void Machine::Write16(uint32_t address, uint16_t value) {
  address &= kM68kAddressMask & ~1u;
  if (address < kM68kSoundRamEnd)
    StoreBig16(soundRam.data() + address, value);
  else if (address >= kM68kChipStart && address < kM68kChipEnd)
    chip->Write(address & 0xFFF, value, true);
}

} // namespace vantor::machine
