#include <cstdio>

#include "machine/hle_bios.h"
#include "machine/hle_bios_state.h"
#include "machine/machine.h"

namespace vantor::hle {

namespace {

using machine::SH2;

constexpr uint32_t kStubCount = (kLastStub - kResetStub) / 4 + 1;

void Return(SH2& cpu) { cpu.pc = cpu.pr; }

void Push(SH2& cpu, uint32_t value) {
  cpu.r[15] -= 4;
  cpu.Write32(cpu.r[15], value);
}

uint32_t Pop(SH2& cpu) {
  const uint32_t value = cpu.Read32(cpu.r[15]);
  cpu.r[15] += 4;
  return value;
}

uint32_t SignExtend16(uint32_t value) { return static_cast<uint32_t>(static_cast<int16_t>(value & 0xFFFF)); }

void UpdateScuMask(SH2& cpu, uint32_t mask, uint32_t acknowledge) {
  cpu.Write32(kScuIms, mask);
  cpu.Write32(kScuIst, SignExtend16(acknowledge));
  if ((acknowledge & 0x8000) == 0)
    cpu.Write32(kScuAiack, 1);
}

// Masked to 15: the processor then takes only the NMI.
void MaskAll(SH2& cpu) {
  cpu.sr = 0xF0;
  UpdatePending(cpu);
}

void ReturnFromException(SH2& cpu) {
  cpu.pc = cpu.Read32(cpu.r[15]);
  cpu.sr = cpu.Read32(cpu.r[15] + 4) & 0x3F3;
  cpu.r[15] += 8;
  UpdatePending(cpu);
}

void StopOnException(SH2& cpu) {
  const uint32_t key = cpu.master ? 0x1002 : 0x11002;
  if (Bios(cpu).reported.insert(key).second)
    std::fprintf(stderr, "vantor: %s CPU stopped by an exception (stack %08X)\n", cpu.master ? "master" : "slave",
                 cpu.r[15]);
  MaskAll(cpu);
}

void CompleteClockChange(SH2& cpu) {
  State& bios = Bios(cpu);
  cpu.r[15] += 8; // the NMI's own frame
  bios.clockChangePending = false;
  cpu.Write16(0xFFFFFEE0, 1); // ICR
  cpu.Write32(kScuRsel, 1);
  cpu.Write16(0x25F80000, static_cast<uint16_t>(bios.clockMode)); // VDP2 TVMD
  cpu.Write8(0xFFFFFE10, 0x81);                                     // TIER
  InitScu(cpu);
  cpu.vbr = kMasterVectors;
  const uint32_t mask = cpu.Read32(kScuMaskCopy);
  cpu.Write32(kScuMaskCopy, mask);
  UpdateScuMask(cpu, mask, mask);
  cpu.sr = bios.savedSR & 0x3F3;
  UpdatePending(cpu);
  cpu.pc = bios.savedPR;
}

// The SMPC performs the change and raises the master's NMI when it is done;
// until then the master idles on its own stub.
void ChangeClock(SH2& cpu) {
  State& bios = Bios(cpu);
  bios.clockChangePending = true;
  bios.clockMode = cpu.r[4] & 1;
  bios.savedPR = cpu.pr;
  bios.savedSR = cpu.sr;
  MaskAll(cpu);
  cpu.Write32(kClockModeCopy, cpu.r[4] & 1);
  cpu.Write32(kScuAiack, 0);
  cpu.Write32(kScuAref, 0);
  cpu.Write8(0x20100063, 1);                                 // SMPC SF
  cpu.Write8(0x2010001F, bios.clockMode == 0 ? 0x0F : 0x0E); // SMPC COMREG
  cpu.pc = kClockIdleStub;
}

// Saves what the handler may clobber, raises the mask to the interrupt's
// priority and enters the game's handler with PR at the exit stub.
void EnterScuInterrupt(SH2& cpu, uint32_t i) {
  const uint32_t mask = cpu.Read32(kScuMaskCopy);
  const uint32_t priority = cpu.Read32(kScuPriorities + 4 * i);
  for (uint32_t value : {cpu.r[0], cpu.r[1], cpu.r[2], cpu.r[3], mask, cpu.r[4], cpu.r[5]})
    Push(cpu, value);
  cpu.sr = priority >> 16 & 0x3F3;
  UpdatePending(cpu);
  const uint32_t raised = mask | SignExtend16(priority);
  cpu.Write32(kScuMaskCopy, raised);
  cpu.Write32(kScuIms, raised);
  for (uint32_t value : {cpu.r[6], cpu.r[7], cpu.pr, cpu.gbr})
    Push(cpu, value);
  const uint32_t vector = 0x40 + i;
  cpu.r[0] = 4 * vector;
  cpu.pr = kScuInterruptExitStub;
  cpu.pc = cpu.Read32(kScuHandlers + 4 * vector);
}

// Unwinds the entry's frame, then the frame of the processor's own
// interrupt acceptance beneath it, back to the interrupted code.
void ExitScuInterrupt(SH2& cpu) {
  cpu.gbr = Pop(cpu);
  cpu.pr = Pop(cpu);
  cpu.r[7] = Pop(cpu);
  cpu.r[6] = Pop(cpu);
  cpu.r[5] = Pop(cpu);
  cpu.r[4] = Pop(cpu);
  const uint32_t mask = Pop(cpu);
  MaskAll(cpu);
  cpu.Write32(kScuMaskCopy, mask);
  cpu.r[3] = Pop(cpu);
  cpu.Write32(kScuIms, mask);
  cpu.r[2] = Pop(cpu);
  cpu.r[1] = Pop(cpu);
  cpu.r[0] = Pop(cpu);
  cpu.pc = Pop(cpu);
  cpu.sr = Pop(cpu) & 0x3F3;
  UpdatePending(cpu);
}

void BackupSetup(SH2& cpu) {
  const uint32_t table = cpu.r[5];
  cpu.Write32(kBackupWork, table);
  cpu.Write32(table, cpu.r[4]);
  for (uint32_t k = 1; k <= 10; ++k)
    cpu.Write32(table + 4 * k, kBackupSetupStub + 4 * k);
  // One device with one partition; the other two devices are absent.
  const uint32_t devices = cpu.r[6];
  cpu.Write16(devices, 1);
  cpu.Write16(devices + 2, 1);
  for (uint32_t offset = 4; offset <= 10; offset += 2)
    cpu.Write16(devices + offset, 0);
  cpu.r[0] = 0;
  Return(cpu);
}

// Serves stub number n (address 0x1000 + 4n) and returns its cycles.
uint64_t Serve(SH2& cpu, uint32_t n) {
  const uint32_t address = kResetStub + 4 * n;
  if (address >= kScuInterruptStubs) {
    EnterScuInterrupt(cpu, (address - kScuInterruptStubs) / 4);
    return 40;
  }
  if (address >= kBackupServiceStubs) {
    Bup(cpu, (address - kBackupServiceStubs) / 4);
    Return(cpu);
    return 200;
  }
  switch (address) {
  case kResetStub:
    ResetStub(cpu);
    return 1000;
  case kExceptionReturnStub:
    ReturnFromException(cpu);
    return 8;
  case kExceptionStopStub:
    StopOnException(cpu);
    return 256;
  case kNmiStub:
    if (Bios(cpu).clockChangePending) {
      CompleteClockChange(cpu);
      return 400;
    }
    ReturnFromException(cpu);
    return 8;
  case kReturnStub:
    Return(cpu);
    return 8;
  case kSlaveIdleStub:
  case kClockIdleStub:
    return 64;
  case kScuInterruptExitStub:
    ExitScuInterrupt(cpu);
    return 40;
  case kBootStub:
    BootStub(cpu);
    return 4096;
  case 0x1024: // set SCU interrupt handler
    cpu.Write32(kScuHandlers + 4 * cpu.r[4], cpu.r[5] != 0 ? cpu.r[5] : kReturnStub);
    break;
  case 0x1028: // get SCU interrupt handler
    cpu.r[0] = cpu.Read32(kScuHandlers + 4 * cpu.r[4]);
    break;
  case 0x102C: // set processor vector
    cpu.Write32(cpu.vbr + 4 * cpu.r[4], cpu.r[5] != 0 ? cpu.r[5] : DefaultVector(cpu.r[4], true));
    break;
  case 0x1030: // get processor vector
    cpu.r[0] = cpu.Read32(cpu.vbr + 4 * cpu.r[4]);
    break;
  case 0x1034:
    ChangeClock(cpu);
    return 8;
  case 0x1038: // set SCU interrupt priority table
    for (uint32_t i = 0; i < 32; ++i)
      cpu.Write32(kScuPriorities + 4 * i, cpu.Read32(cpu.r[4] + 4 * i));
    Return(cpu);
    return 200;
  case 0x103C: { // semaphore test-and-set
    const uint32_t semaphore = kSemaphores + cpu.r[4];
    const uint8_t was = cpu.Read8(semaphore);
    cpu.Write8(semaphore, was | 0x80);
    cpu.sr = was == 0 ? cpu.sr | 1 : cpu.sr & ~1u;
    cpu.r[0] = was == 0 ? 1 : 0;
    break;
  }
  case 0x1040: // semaphore clear
    cpu.Write8(kSemaphores + cpu.r[4], 0);
    break;
  case 0x1044: // set SCU interrupt mask
    cpu.Write32(kScuMaskCopy, cpu.r[4]);
    UpdateScuMask(cpu, cpu.r[4], cpu.r[4]);
    break;
  case 0x1048: { // change SCU interrupt mask
    const uint32_t mask = cpu.r[5] | (cpu.Read32(kScuMaskCopy) & cpu.r[4]);
    cpu.Write32(kScuMaskCopy, mask);
    UpdateScuMask(cpu, mask, cpu.r[4] | cpu.r[5]);
    break;
  }
  case 0x104C: // acknowledge SCU interrupt status
    cpu.Write32(kScuIst, cpu.r[4]);
    cpu.Write32(kScuAiack, 1);
    cpu.r[0] = cpu.Read32(kScuAiack);
    break;
  case kBackupSetupStub:
    BackupSetup(cpu);
    return 2000;
  }
  Return(cpu);
  return 8;
}

static_assert(kStubCount == 63);

} // namespace

bool Run(SH2& cpu, uint32_t pc) {
  State& bios = Bios(cpu);
  if (!bios.installed)
    return false;
  if (pc >= kUnimplementedStubs && pc < kUnimplementedEnd) {
    if (bios.reported.insert(pc).second)
      std::fprintf(stderr, "vantor: BIOS service at 0x%08X is not implemented (called from %08X)\n",
                   kMasterVectors + (pc - kUnimplementedStubs), cpu.pr);
    cpu.r[0] = 0;
    Return(cpu);
    cpu.cycles += 8;
    return true;
  }
  if (pc < kResetStub || pc > kLastStub || pc % 4 != 0)
    return false;
  cpu.cycles += Serve(cpu, (pc - kResetStub) / 4);
  return true;
}

} // namespace vantor::hle
