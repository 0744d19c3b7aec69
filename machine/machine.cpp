/*
 * Builds the console from its run switches and puts it back to its starting state on a reset.
 * Construction gives the memories their fixed sizes first, then hands raw pointers into them to
 * the renderer and the sound chip, so these vectors must not be resized afterwards. Reset
 * therefore refills them in place, and only at power-on; a plain reset leaves their contents
 * alone.
 */
#include "machine/machine.h"

#include <algorithm>
#include <cstring>

namespace vantor::machine {

namespace {

constexpr size_t kWorkRamSize = 1 << 20;
constexpr size_t kRomSize = 512 << 10;
constexpr size_t kSoundRamSize = 512 << 10;
constexpr size_t kVdp1RamSize = 512 << 10;
constexpr size_t kFramebufferSize = 256 << 10;
constexpr size_t kVdp2RamSize = 512 << 10;
constexpr size_t kColorRamSize = 4 << 10;

// An end command at the start of every 32-byte command slot, the rest
// alternating 0xAA and 0x55 in pairs of bytes.
void FillVdp1PowerOn(std::vector<uint8_t>& ram) {
  for (size_t i = 0; i < ram.size(); ++i) {
    switch (i % 32) {
    case 0: ram[i] = 0x80; break;
    case 1: ram[i] = 0x00; break;
    // Slots are 32 bytes, a multiple of 4, so each repeats the same pattern: bytes 2 and 3 are
    // 0x55, 4 and 5 are 0xAA.
    default: ram[i] = (i & 2) ? 0x55 : 0xAA; break;
    }
  }
}

} // namespace

Machine::Machine() : Machine(ReadRunSwitches()) {}

Machine::Machine(const RunSwitches& runSwitches)
    : master(*this, true), slave(*this, false), highRam(kWorkRamSize, 0), lowRam(kWorkRamSize, 0),
      romImage(kRomSize, 0xFF), soundRam(kSoundRamSize, 0), music(runSwitches.machine),
      switches(runSwitches.machine) {
  SetUpWriteAids(switches);
  SetUpCallGraph(switches);
  scu = ScuInitial();
  smpc = SmpcInitial();
  cd.status = 1;
  cd.fad = 150;
  cd.playStart = 150;
  cd.sectorLength = 2048;
  cd.periodicReports = true;

  vdp1Ram.assign(kVdp1RamSize, 0);
  for (std::vector<uint8_t>& fb : framebuffers)
    fb.assign(kFramebufferSize, 0);
  vdp2Ram.assign(kVdp2RamSize, 0);
  colorRam.assign(kColorRamSize, 0);
  vdp = VdpInitial();

  ramHigh = highRam.data();
  ramLow = lowRam.data();
  rom = romImage.data();

  renderer = std::make_unique<video::Renderer>(video::Memory{
      vdp1Ram.data(), framebuffers[0].data(), framebuffers[1].data(), vdp2Ram.data(), colorRam.data()},
      runSwitches.video);
  chip = std::make_unique<sound::Chip>(soundRam.data(), runSwitches.sound);
  // Both callbacks capture this, which stays valid because a Machine cannot be copied and owns the
  // chip.
  chip->levelSink = [this](uint8_t level) { m68k.pendingLevel = level; };
  chip->mainCpuLine = [this](bool raised) { ScuSoundRequest(raised); };
  m68k.bus = this;
}

Machine::~Machine() = default;

void Machine::LoadRom(const unsigned char* data, unsigned long size) {
  // A longer image is cut at 512 KiB; a shorter one leaves the bytes behind it as they were, 0xFF
  // in a new machine.
  std::memcpy(romImage.data(), data, std::min<unsigned long>(size, romImage.size()));
}

uint32_t Machine::SetClock(bool is352) {
  // Flag and rate must change together, since loading a state refuses a pair that disagrees. A
  // sample already due keeps its time.
  clock352 = is352;
  clockRate = is352 ? kClock352 : kClock320;
  return clockRate;
}

void Machine::Reset(bool powerOn) {
  if (powerOn) {
    std::fill(highRam.begin(), highRam.end(), 0);
    std::fill(lowRam.begin(), lowRam.end(), 0);
    std::fill(soundRam.begin(), soundRam.end(), 0);
    std::fill(vdp2Ram.begin(), vdp2Ram.end(), 0);
    std::fill(colorRam.begin(), colorRam.end(), 0);
    for (std::vector<uint8_t>& fb : framebuffers)
      std::fill(fb.begin(), fb.end(), 0);
    FillVdp1PowerOn(vdp1Ram);
  }
  SetClock(false);
  ScuReset();
  smpc = SmpcInitial();
  VdpReset();
  chip->Reset();
  m68k.Reset(true);
  soundOn = false;
  soundDebt = 0;
  CdReset();
  master.Reset(powerOn);
  slave.Reset(powerOn);
  slaveOn = false;
  masterCarry = 0;
  slaveOffset = 0;
  sampleRemainder = 0;
  // The count now is not cleared by a reset, so the due time is built on it. At kClock320 the
  // division gives 608 cycles.
  nextSample = now + clockRate / kSampleRate;
}

} // namespace vantor::machine
