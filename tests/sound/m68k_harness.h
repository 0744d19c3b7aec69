#pragma once
// A 68000 over a flat 16 MiB big-endian memory, with the guest program
// loaded at 0, for the sound CPU tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/m68k.h"
#include "support/guest.h"

namespace m68k_test {

struct FlatBus : vantor::sound::M68KBus {
  std::vector<uint8_t> memory = std::vector<uint8_t>(1u << 24);

  uint8_t Read8(uint32_t address) override { return memory.at(address); }
  uint16_t Read16(uint32_t address) override {
    EXPECT_EQ(address & 1, 0u) << "word read at an odd address";
    return static_cast<uint16_t>(memory.at(address) << 8 | memory.at(address + 1));
  }
  void Write8(uint32_t address, uint8_t value) override { memory.at(address) = value; }
  void Write16(uint32_t address, uint16_t value) override {
    EXPECT_EQ(address & 1, 0u) << "word write at an odd address";
    memory.at(address) = static_cast<uint8_t>(value >> 8);
    memory.at(address + 1) = static_cast<uint8_t>(value);
  }

  uint16_t Word(uint32_t address) const {
    return static_cast<uint16_t>(memory[address] << 8 | memory[address + 1]);
  }
  uint32_t Long(uint32_t address) const {
    return static_cast<uint32_t>(Word(address)) << 16 | Word(address + 2);
  }
  void SetWord(uint32_t address, uint16_t value) {
    memory[address] = static_cast<uint8_t>(value >> 8);
    memory[address + 1] = static_cast<uint8_t>(value);
  }
  void SetLong(uint32_t address, uint32_t value) {
    SetWord(address, static_cast<uint16_t>(value >> 16));
    SetWord(address + 2, static_cast<uint16_t>(value));
  }
};

// Condition-code bits as they sit in the status register's low byte.
constexpr uint8_t kX = 0x10, kN = 0x08, kZ = 0x04, kV = 0x02, kC = 0x01;

struct Rig {
  FlatBus bus;
  vantor::sound::M68K cpu{};
  testing_support::GuestProgram program;

  explicit Rig(const std::string& guest) {
    program = testing_support::LoadGuest(guest);
    std::memcpy(bus.memory.data(), program.bytes.data(), program.bytes.size());
    cpu.bus = &bus;
  }

  uint32_t At(const std::string& label) const { return program.Symbol(label); }
  uint8_t Ccr() const { return static_cast<uint8_t>(cpu.SR() & 0x1F); }

  // Runs until the CPU stops (the programs end in STOP) or the step budget
  // runs out; returns the cycles spent.
  uint64_t RunUntilStopped(unsigned budget = 100000) {
    uint64_t cycles = 0;
    for (unsigned i = 0; i < budget && !cpu.stopped; ++i)
      cycles += cpu.Step();
    EXPECT_TRUE(cpu.stopped) << "program did not reach its STOP";
    return cycles;
  }

  // Runs until PC reaches the label, within a step budget.
  void RunTo(const std::string& label, unsigned budget = 1000) {
    uint32_t target = At(label);
    for (unsigned i = 0; i < budget && cpu.pc != target; ++i)
      cpu.Step();
    EXPECT_EQ(cpu.pc, target) << "never reached " << label;
  }
};

} // namespace m68k_test
