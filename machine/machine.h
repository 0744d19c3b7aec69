#pragma once
// The console: owns every guest memory, both SH-2 processors, the device
// records, the video renderer, the sound chip and the 68000, and advances
// them all against one master clock.
//
// Time is one 64-bit count of master-clock cycles (`now`) that never goes
// back; every device that has to act at a moment keeps the absolute count at
// which it is due (0 = nothing due). A run step lets the processors run up to
// the earliest due moment and then handles every device that became due.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "machine/backup.h"
#include "machine/cd.h"
#include "machine/code_tracking.h"
#include "machine/hle_bios.h"
#include "machine/music.h"
#include "machine/scu.h"
#include "machine/sh2.h"
#include "machine/smpc.h"
#include "machine/vdp.h"
#include "sound/chip.h"
#include "sound/m68k.h"
#include "video/renderer.h"

namespace vantor::machine {

constexpr uint32_t kClock320 = 26846591; // master clock of the 320-dot modes, Hz
constexpr uint32_t kClock352 = 28636364; // master clock of the 352-dot modes, Hz
constexpr uint32_t kSampleRate = 44100;
constexpr uint64_t kSampleCycles = 256;       // 68000 cycles per sound sample
constexpr uint64_t kInterleaveWindow = 20000; // master cycles after an inter-processor signal
constexpr uint64_t kInterleaveSlice = 32;     // master cycles per slice while interleaving
// A frame ends within 789 lines of at most 1,820 cycles, even across a
// change into the exclusive modes. RunFrame gives up on one that has not
// ended after this long, about four of the longest frames: a program that
// resets the video timing over and over, or a state no machine holds.
constexpr uint64_t kFrameCycleLimit = 4000000;

// The records as construction and reset leave them.
ScuState ScuInitial();
SmpcState SmpcInitial();
VdpState VdpInitial();


class Machine : public sound::M68KBus {
public:
  // machine.cpp: construction, reset and the clock
  // A machine made without switches takes the environment's.
  Machine();
  explicit Machine(const RunSwitches& switches);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  void LoadRom(const unsigned char* data, unsigned long size);
  void Reset(bool powerOn);
  uint32_t SetClock(bool clock352);
  MachineSwitches switches; // the debugging aids asked for
  SH2 master;
  SH2 slave;
  bool slaveOn = false;
  uint32_t clockRate = kClock320;
  bool clock352 = false;

  // scheduler.cpp: run steps, frames and sound samples
  void Run();
  // Runs until the video timing marks the frame done, or for
  // kFrameCycleLimit master cycles at most.
  void RunFrame();
  void SoundSample();
  uint64_t now = 0;
  uint64_t masterCarry = 0;
  uint64_t slaveOffset = 0; // how far the slave ran past the master at the end of the last step
  bool frameDone = false;
  bool frameLimitReported = false; // the one message of a frame cut short was printed
  uint64_t interleave = 0; // master cycles left in the close-interleave window
  bool soundOn = false;
  uint64_t soundDebt = 0; // 68000 cycles already run into the next sample
  uint64_t nextSample = 0;
  uint64_t sampleRemainder = 0;

  // bus.cpp: physical addresses (cache-area bits already removed)
  uint32_t BusRead8(uint32_t address);
  uint32_t BusRead16(uint32_t address);
  uint32_t BusRead32(uint32_t address);
  void BusWrite8(uint32_t address, uint8_t value);
  void BusWrite16(uint32_t address, uint16_t value);
  void BusWrite32(uint32_t address, uint32_t value);
  uint32_t SmpcRead(uint32_t reg);
  // the 68000's 24-bit bus: sound RAM and the sound chip's registers
  uint8_t Read8(uint32_t address) override;
  uint16_t Read16(uint32_t address) override;
  void Write8(uint32_t address, uint8_t value) override;
  void Write16(uint32_t address, uint16_t value) override;
  WorkRam highRam;
  WorkRam lowRam;
  std::vector<uint8_t> romImage;
  std::vector<uint8_t> soundRam;
  uint8_t* ramHigh = nullptr; // highRam's bytes
  uint8_t* ramLow = nullptr;  // lowRam's bytes
  uint8_t* rom = nullptr;     // romImage's bytes
  std::unique_ptr<sound::Chip> chip;
  sound::M68K m68k = {};

  // vdp.cpp: video timing, the frame change and the VDP2 registers
  void VdpReset();
  void VdpUpdateResolution();
  void VdpPhase();
  void VdpLineEnd();
  uint16_t Vdp2ReadRegister(uint32_t reg);
  void Vdp2WriteRegister(uint32_t reg, uint16_t value);
  // vdp1.cpp: VDP1 registers, the command-table walk, swap and draw end
  void Vdp1Draw();
  void Vdp1Swap();
  void Vdp1DrawEnd();
  uint16_t Vdp1ReadRegister(uint32_t reg);
  void Vdp1WriteRegister(uint32_t reg, uint16_t value);
  VdpState vdp = {};
  std::vector<uint8_t> vdp1Ram;
  std::vector<uint8_t> framebuffers[2];
  std::vector<uint8_t> vdp2Ram;
  std::vector<uint8_t> colorRam;
  std::unique_ptr<video::Renderer> renderer;

  // scu.cpp: interrupts, timers and registers
  void ScuReset();
  void ScuRaise(uint32_t bit);
  void ScuUpdateInterrupt();
  void AcknowledgeExternalInterrupt(SH2& cpu);
  void ScuSoundRequest(bool raised);
  void ScuHblankTimers();
  void ScuVblankOutTimers();
  void ScuTimer1();
  uint32_t ScuRead(uint32_t offset);
  void ScuWrite(uint32_t offset, uint32_t value);
  // scu_dma.cpp: the three DMA channels
  void ScuDmaWrite(uint32_t offset, uint32_t value);
  void ScuRunDma(uint32_t channel);
  void ScuTriggerDma(uint8_t factor);
  ScuState scu = {};
  bool scuDmaRunning[3] = {}; // a channel's transfer is under way (a start meanwhile is ignored)
  uint64_t scuDmaChainBytes = 0; // moved by the running transfers and those they started

  // smpc.cpp: registers and commands
  void SmpcWrite(uint32_t reg, uint8_t value);
  void SmpcCommand();
  void SmpcStatusReport();
  void SmpcPeripheralReport();
  void SmpcFramePoint();
  std::function<uint16_t(int port)> readPad;
  std::function<uint64_t()> readClock;
  SmpcState smpc = {};
  uint64_t smpcCommands[256] = {}; // how often each command ran, for --stats

  // cd.cpp: host interface, commands, reports and the drive's period
  // (the commands themselves: cd.h)
  void CdReset();
  uint16_t CdRead(uint32_t offset);
  void CdWrite(uint32_t address, uint16_t value);
  void CdCommand();
  void CdReport(unsigned char status);
  void CdPeriodic();
  std::function<bool(uint32_t fad, uint8_t* out)> readSector;
  std::vector<Disc::Track> tracks;
  uint32_t leadOut = 0;
  CdState cd = {};
  uint64_t cdCommands[256] = {}; // how often each command ran, for --stats
  music::Player music;           // the CD block's audio plays through it

  // hle_bios.h: the native BIOS and the backup image its library works on
  hle::State bios;
  bup::BackupMemory backup;

  // machine_state.cpp: the save state of the whole machine
  // The machine's section (its memories, records, processors, sound and
  // video), then the BIOS's and the CD-audio player's, then the caller's
  // own items through more, when given. Saves when the archive is writing,
  // loads otherwise. A load that fails anywhere leaves the machine, and
  // what more visits, as they were, with the archive's ok false.
  void Serialize(Archive& archive, const std::function<void(Archive&)>& more = nullptr);
};

} // namespace vantor::machine
