#pragma once
// The SMPC record of the machine: the byte registers, the command in
// progress and the state of an interrupt-back (status and pad reports).
// The record is saved as one raw block, so its layout is fixed.

#include <cstddef>
#include <cstdint>

namespace vantor::machine {

struct SmpcState {
  uint8_t ireg[7];
  uint8_t oreg[32];
  uint8_t comreg;
  uint8_t sr;
  uint8_t sf; // 1 while a command is in progress
  uint8_t pdr1, pdr2, ddr1, ddr2, iosel, exle; // port registers: stored, no effect
  uint64_t commandDue;   // now at which the issued command completes; 0 = none
  bool reportActive;     // an interrupt-back with pad data is in progress
  bool waitFrame;        // the next continuation completes at the frame point
  bool peripheralEnable; // IREG1 bit 3 of the last interrupt-back
  bool resetDisabled;
  uint8_t port1Mode, port2Mode; // IREG1 bits 4-5 and 6-7 of the last interrupt-back
  uint8_t reserved[2];
  uint8_t reportBuffer[32]; // pad data of the current interrupt-back
  uint32_t reportLength;
  uint32_t reportPosition; // bytes already copied out
  uint8_t smem[4];         // system memory
  uint8_t reserved2[4];
};

static_assert(sizeof(SmpcState) == 112);
static_assert(offsetof(SmpcState, commandDue) == 48);
static_assert(offsetof(SmpcState, reportActive) == 56);
static_assert(offsetof(SmpcState, reportBuffer) == 64);
static_assert(offsetof(SmpcState, reportLength) == 96);
static_assert(offsetof(SmpcState, smem) == 104);

} // namespace vantor::machine
