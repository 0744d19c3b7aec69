#pragma once
// The SCSP sound chip, created by the machine over its sound RAM and stepped
// 32 times per 1/44,100 s of machine time.
//
// So far it stands still: registers read 0 and ignore writes, and every
// sample it hands to the sample sink is silence.

#include <cstdint>
#include <functional>

namespace vantor {
struct Archive;
}

namespace vantor::sound {

using SampleSink = std::function<void(int16_t left, int16_t right)>;
using LevelSink = std::function<void(uint8_t level)>;
using MainCpuLine = std::function<void(bool raised)>;
using CdAudioSource = bool (*)(int16_t& left, int16_t& right);

class Chip {
public:
  // chip.cpp: construction, stepping, registers and the save-state section
  explicit Chip(uint8_t* soundRam);
  void Reset();
  void Step(uint32_t index);
  uint16_t Read(uint32_t address, bool word);
  void Write(uint32_t address, uint16_t value, bool word);
  void Serialize(Archive& archive);

  SampleSink sampleSink;   // installed by the front end
  LevelSink levelSink;     // 68000 interrupt level, installed by the machine
  MainCpuLine mainCpuLine; // main-CPU interrupt line, installed by the machine
  CdAudioSource cdSource = nullptr; // installed by the front end
  uint8_t interpolation = 1;
  uint8_t output = 1;
  uint8_t* soundRam;
  uint64_t sampleCount = 0;
};

} // namespace vantor::sound
