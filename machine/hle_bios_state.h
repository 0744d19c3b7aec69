#pragma once
// What the native BIOS's source files share: the way from a processor to
// its machine's BIOS state and backup image, and the helpers of the boot
// and the services. Not for use outside the BIOS.

#include <cstdint>

#include "machine/backup.h"
#include "machine/hle_bios.h"
#include "machine/machine.h"
#include "machine/sh2.h"

namespace vantor::hle {

inline State& Bios(machine::SH2& cpu) { return cpu.machine->bios; }
// The backup image that the backup library works on.
inline bup::BackupMemory& Backup(machine::SH2& cpu) { return cpu.machine->backup; }

// Stub addresses in the ROM image.
constexpr uint32_t kResetStub = 0x1000;
constexpr uint32_t kExceptionReturnStub = 0x1004;
constexpr uint32_t kExceptionStopStub = 0x1008;
constexpr uint32_t kNmiStub = 0x100C;
constexpr uint32_t kReturnStub = 0x1010;
constexpr uint32_t kSlaveIdleStub = 0x1014;
constexpr uint32_t kScuInterruptExitStub = 0x1018;
constexpr uint32_t kClockIdleStub = 0x101C;
constexpr uint32_t kBootStub = 0x1020;
constexpr uint32_t kBackupSetupStub = 0x1050;
constexpr uint32_t kBackupServiceStubs = 0x1054; // ten, four bytes apart
constexpr uint32_t kScuInterruptStubs = 0x107C;  // 32, for vectors 0x40-0x5F
constexpr uint32_t kLastStub = 0x10F8;
constexpr uint32_t kUnimplementedStubs = 0x2000; // to 0x23FF
constexpr uint32_t kUnimplementedEnd = 0x2400;

// The BIOS work area in high work RAM.
constexpr uint32_t kMasterVectors = 0x06000000;
constexpr uint32_t kSlaveVectors = 0x06000400;
constexpr uint32_t kSlaveEntry = 0x06000250;
constexpr uint32_t kSlaveStack = 0x060002AC;
constexpr uint32_t kClockModeCopy = 0x06000324;
constexpr uint32_t kScuMaskCopy = 0x06000348;
constexpr uint32_t kBackupWork = 0x06000354;
constexpr uint32_t kScuHandlers = 0x06000900; // indexed by vector number
constexpr uint32_t kScuPriorities = 0x06000A80;
constexpr uint32_t kSemaphores = 0x06000B00;
constexpr uint32_t kBootArea = 0x06002000;
constexpr uint32_t kBootCode = 0x06002E00;

// SCU registers.
constexpr uint32_t kScuIms = 0x25FE00A0;
constexpr uint32_t kScuIst = 0x25FE00A4;
constexpr uint32_t kScuAiack = 0x25FE00A8;
constexpr uint32_t kScuAref = 0x25FE00B8;
constexpr uint32_t kScuRsel = 0x25FE00C4;

// The vector-table entry that the boot leaves for vector v.
uint32_t DefaultVector(uint32_t v, bool master);

// The interrupt-pending flag against the processor's current mask.
inline void UpdatePending(machine::SH2& cpu) {
  cpu.interruptPending = (cpu.sr >> 4 & 0xF) < cpu.pendingLevel;
}

// hle_bios.cpp
void InitOnChip(machine::SH2& cpu, bool master);
void InitScu(machine::SH2& cpu);
void ResetStub(machine::SH2& cpu);
void BootStub(machine::SH2& cpu);

// hle_bios_backup.cpp: the backup library's service i (0 to 9)
void Bup(machine::SH2& cpu, uint32_t index);

} // namespace vantor::hle
