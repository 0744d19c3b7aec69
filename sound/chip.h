#pragma once
// The SCSP sound chip: 32 slots, the effect DSP, three timers, the
// interrupt registers of both sides, the register/RAM DMA, the stereo mixer
// and the CD-audio input. The machine creates it over its sound RAM and
// calls Step(0) to Step(31) once per 1/44,100 s of machine time.
//
// The slot, DSP and timer records are saved as raw images, so their layouts
// (gaps included) are part of the save-state format; the gaps are explicit
// fields so that they are always zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "machine/run_switches.h"

namespace vantor {
struct Archive;
}

namespace vantor::sound {

using SampleSink = std::function<void(int16_t left, int16_t right)>;
using LevelSink = std::function<void(uint8_t level)>;
using MainCpuLine = std::function<void(bool raised)>;
using CdAudioSource = std::function<bool(int16_t& left, int16_t& right)>;

// Envelope states.
constexpr uint8_t kAttack = 0, kDecay1 = 1, kDecay2 = 2, kRelease = 3;

// Interrupt bits of SCIPD/SCIEB and MCIPD/MCIEB.
constexpr uint16_t kIrqDma = 1u << 4;
constexpr uint16_t kIrqCpu = 1u << 5;
constexpr uint16_t kIrqTimerA = 1u << 6;
constexpr uint16_t kIrqTimerB = 1u << 7;
constexpr uint16_t kIrqTimerC = 1u << 8;
constexpr uint16_t kIrqSample = 1u << 10;

// Samples per LFO step, by LFOF.
constexpr uint32_t kLfoStepIntervals[32] = {
    1020, 892, 764, 636, 508, 444, 380, 316, 252, 220, 188, 156, 124, 108, 92, 76,
    60,   52,  44,  36,  28,  24,  20,  16,  12,  10,  8,   6,   4,   3,   2,  1};

// Sample XOR by SBCTL.
constexpr uint16_t kSampleXOR[4] = {0x0000, 0x7FFF, 0x8000, 0xFFFF};

// The bits of each slot register word that read back.
constexpr uint16_t kKept[12] = {0x0FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                0x0FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x00FF, 0xFFFF};

// One envelope rate: an increment is due every 2^shift samples, taken from
// the eight-entry pattern by the sample count above the shift.
struct EnvelopeRate {
  uint32_t shift;
  uint32_t mask;
  uint8_t increments[8];
};
extern const std::array<EnvelopeRate, 64> kRates;

struct Slot {
  uint32_t index;
  uint16_t words[12]; // raw register words as last written
  uint32_t SA;
  uint16_t LSA;
  uint16_t LEA;
  uint8_t PCM8B;
  uint8_t KYONB;
  uint8_t gap38[2];
  uint32_t LPCTL;
  uint16_t xorValue;
  uint8_t gap46[2];
  uint32_t SSCTL;
  uint8_t AR;
  uint8_t D1R;
  uint8_t D2R;
  uint8_t RR;
  uint8_t DL;
  uint8_t KRS;
  uint8_t EGHOLD;
  uint8_t LPSLNK;
  uint8_t envBypass;
  uint8_t MDL;
  uint8_t MDXSL;
  uint8_t MDYSL;
  uint8_t STWINH;
  uint8_t TL;
  uint8_t SDIR;
  int8_t OCT; // -8..7
  uint16_t frequency;
  uint8_t maskEnable;
  uint8_t gap71;
  uint32_t offsetMask;
  uint8_t LFORE;
  uint8_t LFOF;
  uint8_t gap78[2];
  uint32_t lfoInterval;
  uint8_t ALFOS;
  uint8_t PLFOS;
  uint8_t ALFOWS;
  uint8_t PLFOWS;
  uint8_t IMXL;
  uint8_t ISEL;
  uint8_t DISDL;
  uint8_t DIPAN;
  uint8_t EFSDL;
  uint8_t EFPAN;
  uint8_t playing;
  uint8_t egState;
  uint16_t egLevel; // 0 loudest .. 1023 silent
  uint8_t egRate;
  uint8_t gap99;
  uint16_t egOut;
  uint8_t attackBug;
  uint8_t gap103;
  uint32_t position; // relative to SA; negative while playing in reverse
  uint32_t phase;
  uint32_t accumulator; // 14 fraction bits
  int16_t modX;
  int16_t modY;
  int32_t modulation;
  uint8_t reverse;
  uint8_t loopReached;
  uint8_t gap126[2];
  uint32_t lfoCounter;
  uint8_t lfoPosition;
  uint8_t alfo;
  int16_t sampleA;
  int16_t sampleB;
  int16_t output;
  int32_t totalLevel;

  // slots.cpp: register words and their decoding
  void Reset();
  void Written(uint32_t word, bool lowWritten, bool highWritten);
  uint16_t Read(uint32_t word) const;
  void CheckAttackBug();
  void UpdateMask();
};

struct Dsp {
  uint64_t MPRO[128]; // word 0 of a step is bits 48-63
  int32_t TEMP[128];  // 24-bit, sign-extended
  int32_t MEMS[32];   // 24-bit, sign-extended
  uint16_t COEF[64];  // 13-bit
  uint16_t MADRS[32];
  int32_t MIXS[32]; // two banks of 16 send sums
  int16_t EFREG[16];
  int16_t EXTS[2]; // CD-audio input, left and right
  uint8_t RBP;
  uint8_t RBL;
  uint8_t step; // next step to run
  uint8_t gap2023;
  uint32_t rbpBase; // word address of the ring buffer
  uint32_t rblMask;
  uint8_t length; // steps from here on are not run
  uint8_t gap2033[3];
  int32_t INPUTS;
  uint32_t ACC; // 26 bits
  uint16_t FRC; // 13 bits
  uint8_t gap2046[2];
  uint32_t Y; // 24 bits
  uint16_t ADRS; // 12 bits
  uint16_t MDEC_CT;
  uint8_t bank; // MIXS bank being filled: 0 or 16
  uint8_t gap2057;
  uint16_t freshMask; // MIXS entries not yet written this sample
  uint8_t readPending;
  uint8_t readNofl;
  uint8_t gap2062[2];
  uint32_t memValue; // 24 bits
  uint8_t writePending;
  uint8_t gap2069;
  uint16_t writeValue;
  uint32_t address; // word address, 19 bits
  uint8_t gap2076[4];
  uint8_t* soundRam;

  // dsp.cpp: reset and program upload
  void Reset();
  void UpdateProgramLength(uint8_t written);
  void SetRingBuffer();
};

// One step of the DSP program with the fields of its MPRO word taken apart,
// as the step runs them; made when the word is written. IRA becomes the
// input it selects: MEMS[i], MIXS[i] of the bank the slots do not fill,
// EXTS[i], or none (INPUTS keeps its value); the one-bit fields are flags.
struct DspStep {
  enum Input : uint8_t { kMems, kMixs, kExts, kKeep };
  enum Flag : uint32_t {
    kTWT = 1u << 0, kXSEL = 1u << 1, kIWT = 1u << 2, kTABLE = 1u << 3, kMWT = 1u << 4, kMRD = 1u << 5,
    kEWT = 1u << 6, kADRL = 1u << 7, kFRCL = 1u << 8, kYRL = 1u << 9, kNEGB = 1u << 10, kZERO = 1u << 11,
    kBSEL = 1u << 12, kNOFL = 1u << 13, kADREB = 1u << 14,
  };
  // The flags a step seldom sets: a step with none of them takes a form of
  // the step that leaves their tests out.
  static constexpr uint32_t kRare = kYRL | kFRCL | kADRL | kADREB | kTABLE;
  uint32_t flags;
  Input input;
  uint8_t inputIndex;
  uint8_t TRA, TWA, IWA, EWA, COEF, MASA, SHIFT, YSEL, NXADR;
  // Which form of the step runs it: the input, YSEL, SHIFT and whether any
  // rare flag is set, each fixed in that form (see dsp.cpp).
  uint8_t shape;
};
DspStep DecodeDspStep(uint64_t word);

// Float word of delay memory to 24-bit integer and back.
uint32_t DspFloatToInt(uint16_t word);
uint16_t DspIntToFloat(int32_t value);

struct Timer {
  uint8_t TxCTL;
  uint8_t preset;
  uint8_t counter;
  uint8_t gap3[5];
  uint64_t mask; // 2^TxCTL - 1
  uint8_t reloadPending;
  uint8_t gap17[7];
};

class Chip {
public:
  // chip.cpp: construction, reset and the save-state section
  // The switches default to the environment's, for a chip made on its own.
  explicit Chip(uint8_t* soundRam, const SoundSwitches& switches = ReadRunSwitches().sound);
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;
  void Reset();
  void Serialize(Archive& archive);

  // mixer.cpp: the step schedule and the finished sample; Level, Attenuate
  // and Mix in slot_stages.h
  void Step(uint32_t index);
  // One whole sample, Step(0) to Step(31), or its short form while the chip
  // is quiet (QuietSample).
  void Sample();
  bool Quiet();
  void QuietSample();
  void Level(Slot& slot);
  void Attenuate(Slot& slot);
  void Mix(int sample, uint8_t level, uint8_t pan);
  void Finish();
  void Output(const Slot& last, uint32_t k);
  void MixEffect(const Slot& last, uint32_t k);

  // slot_stages.h (inline) and slots.cpp (Trigger): the slot pipeline stages
  bool Trigger(Slot& slot);
  void Pitch(Slot& slot);
  void Advance(Slot& slot);
  void ReadModulation(Slot& slot, bool y);
  void FetchFirst(Slot& slot);
  void Fetch(Slot& slot);
  void Envelope(Slot& slot);
  int16_t Interpolated(const Slot& slot) const;

  // chip_regs.cpp: register map, timers, interrupts and DMA
  uint16_t Read(uint32_t address, bool word);
  void Write(uint32_t address, uint16_t value, bool word);
  void SampleEnd();
  void Raise(uint16_t bits);
  void DeliverLevel();
  void SignalMainCpu();
  void ExecuteDMA();

  // dsp.cpp: one effect step or four, and the decoded program; the send mix
  // input (slot_stages.h).
  // A step past the program's end with no write to finish and no sample to
  // turn only moves on, here, without a call.
  void Effects() {
    if (dsp.step >= dsp.length && !dsp.writePending && dsp.step != 127)
      ++dsp.step;
    else
      EffectStep();
  }
  void EffectStep();
  // Four steps from a step number that is a multiple of 4, with the sample
  // fetches of `fetched` (stage 2) in their places after the first and the
  // third.
  void EffectsAround(Slot& fetched);
  // Whether the four steps from here are all past the program's end with no
  // write to finish and no sample to turn, so that they only move the
  // counter on.
  bool EffectsIdle() const { return dsp.step >= dsp.length && !dsp.writePending && dsp.step != 124; }
  void SendMix(const Slot& slot);
  void DecodeDspProgram();

  SampleSink sampleSink;   // installed by the front end
  LevelSink levelSink;     // 68000 interrupt level, installed by the machine
  MainCpuLine mainCpuLine; // main-CPU interrupt line, installed by the machine
  CdAudioSource cdSource;  // installed by the front end
  uint8_t interpolation = 1;
  uint8_t output = 1;
  uint8_t* soundRam;
  Slot slots[32];
  Dsp dsp;
  uint16_t stack[64]; // the last 64 slot outputs
  uint32_t stackPosition;
  uint8_t keyOnPending;
  uint8_t keyOnExecuting;
  uint32_t MVOL;
  uint8_t DAC18B;
  uint8_t MEM4MB;
  uint8_t MSLC;
  Timer timers[3];
  uint16_t MCIEB;
  uint16_t MCIPD;
  uint16_t SCIEB;
  uint16_t SCIPD;
  uint8_t SCILV0;
  uint8_t SCILV1;
  uint8_t SCILV2;
  uint8_t m68kLevel;
  uint8_t DEXE;
  uint8_t DDIR;
  uint8_t DGATE;
  uint8_t gap7047;
  uint32_t DMEA;
  uint16_t DRGA;
  uint16_t DTLG;
  uint64_t sampleCount;
  uint32_t noise;
  int32_t mixLeft;
  int32_t mixRight;
  int32_t lastLeft;
  int32_t lastRight;
  uint8_t cdBuffer[15 * 2352]; // room for 15 CD sectors; nothing fills it
  uint32_t cdReadPosition;
  uint32_t cdWritePosition;
  uint8_t cdReady;

  // A DMA is running: a 0x416 write from its own transfer starts no second
  // one. Host state, not saved.
  uint8_t dmaRunning = 0;
  // Run every stage and DSP step one at a time in the written order, never
  // the grouped schedule nor a quiet slot's short envelope: the reference
  // the tests compare against. Host state, not saved.
  uint8_t oneAtATime = 0;
  // The chip was found quiet (Quiet) and nothing has changed it since but
  // quiet samples: register writes, Step, Reset and state loads clear it.
  // With the slots' send masks it uses. Host state, not saved.
  uint8_t quietKnown = 0;
  uint16_t quietSends[2] = {}; // MIXS entries the sends of slots 26-31 and of 0-25 reach
  uint64_t quietSamples = 0;   // samples taken on the short form, for the tests
  // The slot LFO counters of quiet samples go in one step per stretch in
  // which none of them turns its LFO: quietLfoLag samples are not yet added
  // to them, quietLfoSlack can be before one turns. CatchUpLfos adds them;
  // everything that reads or changes the chip other than a quiet sample
  // (Write, Step, Serialize) calls it first.
  uint32_t quietLfoLag = 0;
  uint32_t quietLfoSlack = 0;
  void CatchUpLfos() {
    if (quietLfoLag != 0)
      AddLfoLag();
    quietLfoSlack = 0;
  }
  void AddLfoLag();
  SoundSwitches switches; // the debugging logs and the CD pair added straight to the output
  // dsp.MPRO decoded step by step: host state, made again whenever a word of
  // MPRO changes (a register write, a reset, a state load).
  std::array<DspStep, 128> dspSteps = {};
};

// Counted whenever the CD input reaches the effect send of slots 16 and 17.
extern uint64_t g_cdInput;
extern uint64_t g_cdSend;
extern uint64_t g_cdMixed;
extern uint8_t g_cdLastSend;

static_assert(sizeof(Slot) == 144 && offsetof(Slot, SA) == 28 && offsetof(Slot, LPCTL) == 40 &&
              offsetof(Slot, SSCTL) == 48 && offsetof(Slot, frequency) == 68 &&
              offsetof(Slot, offsetMask) == 72 && offsetof(Slot, lfoInterval) == 80 &&
              offsetof(Slot, egLevel) == 96 && offsetof(Slot, egOut) == 100 &&
              offsetof(Slot, position) == 104 && offsetof(Slot, modulation) == 120 &&
              offsetof(Slot, lfoCounter) == 128 && offsetof(Slot, sampleA) == 134 &&
              offsetof(Slot, totalLevel) == 140,
              "the slot image is a stored format");
static_assert(sizeof(Dsp) == 2088 && offsetof(Dsp, TEMP) == 1024 && offsetof(Dsp, COEF) == 1664 &&
              offsetof(Dsp, MIXS) == 1856 && offsetof(Dsp, EXTS) == 2016 &&
              offsetof(Dsp, rbpBase) == 2024 && offsetof(Dsp, INPUTS) == 2036 &&
              offsetof(Dsp, Y) == 2048 && offsetof(Dsp, freshMask) == 2058 &&
              offsetof(Dsp, memValue) == 2064 && offsetof(Dsp, writeValue) == 2070 &&
              offsetof(Dsp, address) == 2072 && offsetof(Dsp, soundRam) == 2080,
              "the DSP image is a stored format");
static_assert(sizeof(Timer) == 24 && offsetof(Timer, mask) == 8 && offsetof(Timer, reloadPending) == 16,
              "the timer image is a stored format");

} // namespace vantor::sound
