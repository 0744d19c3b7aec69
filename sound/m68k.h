#pragma once
// The 68000 sound CPU: a plain record embedded in the machine, reaching
// sound RAM and the sound chip through the machine's bus.
//
// A simplified 68000: exceptions stack a two-word frame (PC and SR), odd word
// addresses are aligned down instead of raising an address error, and the
// trace flag is kept but never traces.

#include <cstdint>

namespace vantor {
struct Archive;
}

namespace vantor::sound {

// The 68000's bus, implemented by the machine: the system's one class hierarchy.
class M68KBus {
public:
  virtual ~M68KBus() = default;
  virtual uint8_t Read8(uint32_t address) = 0;
  virtual uint16_t Read16(uint32_t address) = 0;
  virtual void Write8(uint32_t address, uint8_t value) = 0;
  virtual void Write16(uint32_t address, uint16_t value) = 0;
};

// Illegal-encoding reports left for the whole process; the rest stay quiet.
extern int g_m68kIllegalReports;

struct M68K {
  uint32_t d[8];
  uint32_t a[8];        // a[7] is the active stack pointer
  uint32_t inactiveSp;  // the user stack pointer in supervisor mode, and the reverse
  uint32_t pc;
  uint8_t c, v, z, n, x, s, t;
  uint8_t mask;         // interrupt mask, 0-7
  uint8_t stopped;
  M68KBus* bus;
  uint8_t pendingLevel; // written by the machine from the sound chip's level
  uint32_t cycleCount;  // cycles of the current instruction
  // Set once a pending level 7 has been entered, cleared when the level drops,
  // so the non-maskable level is taken once per rise. Not saved: a load
  // derives it from the pending level and the mask.
  uint8_t levelSevenTaken;

  // Where an effective address leads.
  struct Operand {
    uint8_t kind;   // kDataRegister, kAddressRegister, kMemory or kImmediate
    uint32_t value; // register number, address or immediate value
  };
  static constexpr uint8_t kDataRegister = 0;
  static constexpr uint8_t kAddressRegister = 1;
  static constexpr uint8_t kMemory = 2;
  static constexpr uint8_t kImmediate = 3;

  // By size index: 0 byte, 1 word, 2 long.
  static constexpr uint32_t kBytes[3] = {1, 2, 4};
  static constexpr uint32_t kSign[3] = {0x80, 0x8000, 0x80000000};
  static constexpr uint32_t kMask[3] = {0xFF, 0xFFFF, 0xFFFFFFFF};

  // Cycle tables by effective-address index (EaIndex): modes 0-6 as they
  // are, then absolute word, absolute long, d16(PC), d8(PC,Xn), immediate.
  static constexpr uint8_t kOperandCycles[2][12] = {
      {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4},   // byte and word
      {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8}}; // long
  static constexpr uint8_t kLea[12] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
  static constexpr uint8_t kPea[12] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0};
  static constexpr uint8_t kJump[12] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
  static constexpr uint8_t kToMemory[12] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0};
  static constexpr uint8_t kToRegisters[12] = {0, 0, 16, 12, 0, 20, 22, 20, 24, 20, 22, 0};
  // Register-operand cycles of BTST, BCHG, BCLR, BSET.
  static constexpr uint8_t kCycles[4] = {6, 8, 10, 8};

  static constexpr unsigned EaIndex(unsigned mode, unsigned reg) {
    return mode < 7 ? mode : 7 + (reg < 4 ? reg : 4);
  }

  // m68k.cpp: reset, stepping, exceptions, status register, state
  void Reset(bool full);
  unsigned Step();
  void Exception(unsigned vector, uint32_t returnPc, int level);
  void Illegal(uint16_t opcode, uint32_t address);
  uint16_t SR() const;
  void SetSR(uint16_t value);
  void SetCCR(uint8_t value);
  void Serialize(Archive& archive);

  // m68k_table.cpp: the decode table
  void Execute(uint16_t opcode);

  // m68k_operands.cpp: bus access, effective addresses, conditions
  uint32_t Read(uint32_t address, unsigned size);
  void Write(uint32_t address, unsigned size, uint32_t value);
  uint16_t Fetch();
  uint32_t Fetch32();
  void Push16(uint16_t value);
  void Push32(uint32_t value);
  uint16_t Pop16();
  uint32_t Pop32();
  Operand Locate(unsigned mode, unsigned reg, unsigned size);
  Operand LocateTimed(unsigned mode, unsigned reg, unsigned size); // adds the operand's cycles
  uint32_t Load(Operand operand, unsigned size);
  void Store(Operand operand, unsigned size, uint32_t value);
  bool Condition(unsigned cc) const;

  // m68k_flags.cpp: results and condition codes
  uint32_t Add(uint32_t dst, uint32_t src, unsigned size, bool withX, bool keepZ);  // dst + src
  uint32_t Sub(uint32_t dst, uint32_t src, unsigned size, bool withX, bool keepZ, bool setX); // dst - src
  void Logic(uint32_t r, unsigned size);
  uint32_t Shift(unsigned kind, bool left, uint32_t value, unsigned count, unsigned size);
  uint8_t DecimalAdd(uint8_t dst, uint8_t src);      // ABCD: dst + src + X
  uint8_t DecimalSubtract(uint8_t dst, uint8_t src); // SBCD, NBCD: dst - src - X
};

} // namespace vantor::sound
