#include "machine/hle_bios.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "machine/hle_bios_state.h"
#include "machine/machine.h"
#include "machine/state.h"

namespace vantor::hle {

State g_bios;
bup::BackupMemory g_backup;

namespace {

constexpr unsigned long kRomSize = 512 * 1024;
constexpr uint32_t kResetStack = 0x06002000;
constexpr uint32_t kBootAreaLimit = 32768;
constexpr uint32_t kHighRamSize = 1 << 20;
constexpr uint32_t kSlaveDefaultStack = 0x06001000;

uint8_t g_rom[kRomSize];

void PutLong(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

// The work area is built straight into high work RAM, outside the counters
// and code tracking of the processor's memory functions.
struct WorkArea {
  uint8_t* ram;
  void Long(uint32_t address, uint32_t value) { PutLong(ram + (address & 0xFFFFF), value); }
  void Fill(uint32_t from, uint32_t to, uint32_t value) { // longs from `from` up to `to` exclusive
    for (uint32_t a = from; a < to; a += 4)
      Long(a, value);
  }
};

// Work-area entries that lead into the unimplemented-service range.
constexpr uint32_t kUnimplementedEntries[] = {0x268, 0x26C, 0x270, 0x274, 0x284, 0x288, 0x28C, 0x298, 0x29C,
                                              0x2C8, 0x2CC, 0x2D0, 0x2D4, 0x2D8, 0x2DC, 0x328, 0x32C, 0x35C};

struct Entry {
  uint32_t offset;
  uint32_t value;
};

// The entry-point table and the words around it, as the boot leaves them.
constexpr Entry kWorkEntries[] = {
    {0x234, 0x000002AC}, {0x238, 0x000002BC}, {0x23C, 0x00000350}, {0x240, 0x32524459},
    {0x248, 0x00002000}, {0x250, kSlaveIdleStub}, {0x254, 0x06002100}, {0x258, kReturnStub},
    {0x25C, kReturnStub}, {0x260, 0x06000D00}, {0x280, 0x00001038}, {0x290, 0x00000003},
    {0x2A0, 0x00008000}, {0x2C4, 0x06001120},
    {0x300, 0x1024}, {0x304, 0x1028}, {0x310, 0x102C}, {0x314, 0x1030}, {0x320, 0x1034},
    {0x324, 0}, {0x330, 0x103C}, {0x334, 0x1040}, {0x340, 0x1044}, {0x344, 0x1048},
    {0x34C, 0x104C}, {0x348, 0xFFFFFFFF}, {0x350, 0}, {0x354, 0}, {0x358, kBackupSetupStub},
};

// Per SCU interrupt: the SR while its handler runs (bits 16-31) and the SCU
// mask bits it adds (bits 0-15).
constexpr uint32_t kPriorities[9] = {0x00F0FFFF, 0x00E0FFFE, 0x00D0FFFC, 0x00C0FFF8, 0x00B0FFF0,
                                     0x00A0FFE0, 0x0090FFC0, 0x0080FF80, 0x0080FF80};
constexpr uint32_t kLaterPriority = 0x0070FE00;

void BuildWorkArea(uint8_t* ram, uint32_t loadAddress) {
  WorkArea area{ram};
  for (uint32_t v = 0; v < 128; ++v) {
    area.Long(kMasterVectors + 4 * v, DefaultVector(v, true));
    area.Long(kSlaveVectors + 4 * v, DefaultVector(v, false));
  }
  area.Fill(0x06000200, 0x06000400, 0);
  area.Fill(0x06000300, 0x06000380, kReturnStub);
  for (const Entry& e : kWorkEntries)
    area.Long(kMasterVectors + e.offset, e.value);
  for (uint32_t offset : kUnimplementedEntries)
    area.Long(kMasterVectors + offset, kUnimplementedStubs + offset);
  area.Long(0x060002B0, loadAddress);
  area.Fill(kScuHandlers + 4 * 0x40, kScuHandlers + 4 * 0x60, kReturnStub);
  for (uint32_t i = 0; i < 32; ++i)
    area.Long(kScuPriorities + 4 * i, i < 9 ? kPriorities[i] : kLaterPriority);
  std::fill_n(ram + (kSemaphores & 0xFFFFF), 0x100, 0);
}

} // namespace

uint32_t DefaultVector(uint32_t v, bool master) {
  if (v == 4 || v == 6 || v == 9 || v == 10)
    return kExceptionStopStub;
  if (!master)
    return kExceptionReturnStub;
  if (v == 11)
    return kNmiStub;
  if ((v >= 64 && v <= 77) || (v >= 80 && v <= 95))
    return kScuInterruptStubs + 4 * (v - 64);
  return kExceptionReturnStub;
}

void Install(machine::Machine& machine, BootImage image) {
  g_bios = State{};
  g_bios.machine = &machine;
  g_bios.bootImage = std::move(image);
  std::fill(std::begin(g_rom), std::end(g_rom), 0xFF);
  // Power-on and manual-reset PC and stack.
  for (int i = 0; i < 2; ++i) {
    PutLong(g_rom + 8 * i, kResetStub);
    PutLong(g_rom + 8 * i + 4, kResetStack);
  }
  machine.LoadRom(g_rom, kRomSize);
}

bool Active() { return g_bios.machine != nullptr; }

bool OpenBackup(const std::string& path) { return g_backup.Open(path, bup::kImageSize); }

void Serialize(Archive& archive) {
  archive.Tag(kTagBios);
  // Loaded into copies, taken only when the whole section is good: the flag
  // must be 0 or 1 and the clock mode 0 (320 dots) or 1 (352 dots).
  bool pending = g_bios.clockChangePending;
  uint32_t mode = g_bios.clockMode;
  uint32_t pr = g_bios.savedPR;
  uint32_t sr = g_bios.savedSR;
  archive.Value(pending);
  archive.Value(mode);
  archive.Value(pr);
  archive.Value(sr);
  if (archive.writing)
    return;
  const bool whole = archive.ok;
  archive.Refuse(NotAFlag(pending) || mode > 1);
  if (whole && !archive.ok)
    std::fputs("vantor: BIOS state not loaded: its clock-change flag or clock mode holds a value no BIOS has\n",
               stderr);
  if (!archive.ok)
    return;
  g_bios.clockChangePending = pending;
  g_bios.clockMode = mode;
  g_bios.savedPR = pr;
  g_bios.savedSR = sr;
}

void InitOnChip(machine::SH2& cpu, bool master) {
  cpu.Write16(0xFFFFFEE0, master ? 1 : 0); // ICR
  cpu.Write16(0xFFFFFEE2, 0);              // IPRA
  cpu.Write16(0xFFFFFE60, 0x0F00);         // IPRB
  cpu.Write16(0xFFFFFE62, 0x6061);         // VCRA
  cpu.Write16(0xFFFFFE64, 0x6263);         // VCRB
  cpu.Write16(0xFFFFFE66, 0x6465);         // VCRC
  cpu.Write16(0xFFFFFE68, 0x6600);         // VCRD
  cpu.Write16(0xFFFFFEE4, 0x6869);         // VCRWDT
  cpu.Write32(0xFFFFFFA8, 0x6C);           // VCRDMA1
  cpu.Write32(0xFFFFFFA0, 0x6D);           // VCRDMA0
  cpu.Write32(0xFFFFFF0C, 0x6E);           // VCRDIV
  // The timer's input capture interrupts at level 15 with vector 0x64.
  cpu.Write8(0xFFFFFE10, 0x81); // TIER
}

void InitScu(machine::SH2& cpu) {
  for (uint32_t level = 0x25FE0000; level <= 0x25FE0040; level += 0x20) {
    for (uint32_t offset = 0; offset <= 0x10; offset += 4)
      cpu.Write32(level + offset, 0);
    cpu.Write32(level + 0x14, 7); // mode
  }
  cpu.Write32(0x25FE0060, 0);          // DSTP
  cpu.Write32(0x25FE0080, 0);          // PPAF
  cpu.Write32(0x25FE00B0, 0x1FF01FF0); // ASR0
  cpu.Write32(0x25FE00B4, 0x1FF01FF0); // ASR1
  cpu.Write32(kScuAref, 0x1F);
  cpu.Write32(kScuAiack, 1);
  cpu.Write32(0x25FE0090, 0x3FF); // T0C
  cpu.Write32(0x25FE0094, 0x1FF); // T1S
  cpu.Write32(0x25FE0098, 0);     // T1MD
}

void ResetStub(machine::SH2& cpu) {
  if (cpu.master) {
    cpu.sr = 0xF0;
    UpdatePending(cpu);
    cpu.pc = kBootStub;
    return;
  }
  InitOnChip(cpu, false);
  cpu.Write32(0x06000244, 0x32524453);
  std::fill(std::begin(cpu.r), std::end(cpu.r), 0);
  const uint32_t stack = cpu.Read32(kSlaveStack);
  cpu.r[15] = stack != 0 ? stack : kSlaveDefaultStack;
  cpu.pr = cpu.gbr = cpu.macl = cpu.mach = cpu.sr = 0;
  cpu.vbr = kSlaveVectors;
  UpdatePending(cpu);
  cpu.pc = cpu.Read32(kSlaveEntry);
}

void BootStub(machine::SH2& cpu) {
  // Clear the CD block's disc-change flag, as the BIOS does before the game
  // looks at it.
  cpu.Read16(0x25890024);          // CR4
  cpu.Write16(0x25890008, 0xFFDF); // HIRQ

  uint8_t* ram = g_bios.machine->ramHigh;
  const BootImage& image = g_bios.bootImage;
  BuildWorkArea(ram, image.loadAddress);
  const size_t ipSize = std::min<size_t>(image.ip.size(), kBootAreaLimit);
  if (ipSize != 0)
    std::memcpy(ram + (kBootArea & 0xFFFFF), image.ip.data(), ipSize);
  const uint32_t load = image.loadAddress & 0xFFFFF;
  const size_t programSize = std::min<size_t>(image.program.size(), kHighRamSize - load);
  if (programSize != 0)
    std::memcpy(ram + load, image.program.data(), programSize);
  // The copies bypassed code tracking: cached comparisons of guest code must
  // be redone.
  ++machine::g_codeEpoch;

  InitOnChip(cpu, true);
  InitScu(cpu);
  cpu.Write32(kScuIms, 0xFFFFFFFF);
  g_bios.clockChangePending = false;

  std::fill(std::begin(cpu.r), std::end(cpu.r), 0);
  cpu.r[15] = kBootArea;
  cpu.pc = kBootCode;
  cpu.pr = cpu.gbr = cpu.macl = cpu.mach = 0;
  cpu.vbr = kMasterVectors;
  cpu.sr = 0;
  UpdatePending(cpu);
}

} // namespace vantor::hle
