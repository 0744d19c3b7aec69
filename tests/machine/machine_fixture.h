#pragma once
// A freshly built machine after its power-on reset, for every machine test.

#include <gtest/gtest.h>

#include <memory>

#include "machine/machine.h"

class MachineTest : public ::testing::Test {
protected:
  void SetUp() override {
    machine = std::make_unique<vantor::machine::Machine>();
    machine->Reset(true);
  }
  vantor::machine::Machine& m() { return *machine; }
  std::unique_ptr<vantor::machine::Machine> machine;
};
