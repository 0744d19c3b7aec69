/*
 * Sorts opcodes into families by their top four bits and then by their size, mode and register
 * fields, and pairs each family with its handler. Execute joins the two tables: the opcode selects
 * an Op, the Op selects a function, and that function gets the CPU and the whole opcode. Field
 * combinations a family does not take are refused here, so handlers can use their fields without
 * testing them again. A new family needs an Op, a path in the decoders and a Set line.
 */
#include <array>

#include "sound/m68k_ops.h"

// The decode table: every 16-bit opcode maps, at compile time, to the index
// of the handler of its instruction family or to the illegal-encoding one,
// so a step is one table look-up and one call.

namespace vantor::sound::m68k {

// pc is already past the opcode word, so pc - 2 is the address of the refused instruction.
void IllegalEncoding(M68K& cpu, uint16_t opcode) { cpu.Illegal(opcode, cpu.pc - 2); }

namespace {

// The values index the handler table and are stored as bytes in the decode table. kOpCount sizes
// the handler table and has to stay last.
enum Op : uint8_t {
  kIllegal, kImmediateToCcr, kImmediateToSr, kImmediate, kBitDynamic, kBitStatic, kMovep,
  kMove, kMovea, kMoveq, kUnary, kMoveFromSr, kMoveFromCcr, kMoveToCcr, kMoveToSr, kNbcd,
  kSwap, kPea, kExt, kMovemToMemory, kMovemToRegisters, kTst, kTas, kChk, kLea, kTrap,
  kLink, kUnlk, kMoveToUsp, kMoveFromUsp, kResetDevices, kNop, kStop, kRte, kRts, kTrapv,
  kRtr, kJsr, kJmp, kScc, kDbcc, kBranch, kQuick, kLogicToRegister, kLogicToMemory, kDivu,
  kDivs, kMulu, kMuls, kDecimal, kExg, kArithToRegister, kArithToMemory, kArithAddress,
  kExtended, kCmp, kCmpa, kCmpm, kEor, kShiftRegister, kShiftMemory, kOpCount
};

// Addressing-mode classes as bit sets over the effective-address index.
constexpr unsigned kAll = 0xFFF;
// Bit n of a set stands for EaIndex n: 0 Dn, 1 An, 2 (An), 3 (An)+, 4 -(An), 5 d16(An), 6
// d8(An,Xn), 7 and 8 absolute, 9 and 10 PC-relative, 11 immediate.
constexpr unsigned kData = kAll & ~0x002u;          // no An
constexpr unsigned kAlterable = 0x1FF;              // no PC-relative, no immediate
constexpr unsigned kDataAlterable = kAlterable & ~0x002u;
constexpr unsigned kMemoryAlterable = kAlterable & ~0x003u;
constexpr unsigned kControl = 0x7E4;                // (An), d16(An), d8(An,Xn), absolute, PC-relative
// The next two sets serve MOVEM, which besides the control modes loads with (An)+ and stores with
// -(An).
constexpr unsigned kControlOrPostincrement = kControl | 0x008;
constexpr unsigned kControlAlterableOrPredecrement = (kControl & kAlterable) | 0x010;

// Tests the mode in the low six bits against a class. Mode 7 has only registers 0 to 4, so the
// rest are refused before EaIndex sees them. For LEA, 0x41D0 is mode 2, whose bit is in kControl;
// 0x41D8 is mode 3, whose bit is not.
constexpr bool Allows(unsigned opcode, unsigned classes) {
  unsigned mode = (opcode >> 3) & 7;
  unsigned reg = opcode & 7;
  if (mode == 7 && reg > 4)
    return false;
  return (classes >> M68K::EaIndex(mode, reg)) & 1;
}

// Byte operations cannot address An.
constexpr unsigned SizedAll(unsigned size) { return size == 0 ? kData : kAll; }
constexpr unsigned SizedAlterable(unsigned size) { return size == 0 ? kDataAlterable : kAlterable; }

constexpr Op DecodeLine0(unsigned op) {
  switch (op) {
  // These carry the immediate mode, 7/4, in the destination field, which the class test at the end
  // would refuse, so they are picked out first.
  case 0x003C: case 0x023C: case 0x0A3C: return kImmediateToCcr;
  case 0x007C: case 0x027C: case 0x0A7C: return kImmediateToSr;
  default: break;
  }
  unsigned mode = (op >> 3) & 7;
  unsigned kind = (op >> 6) & 3;
  if (op & 0x0100) {
    // Bit operations cannot work on An, so that mode means MOVEP.
    if (mode == 1)
      return kMovep;
    // Kind 0, BTST, only reads and so takes PC-relative and immediate operands; the kinds that
    // write back do not.
    return Allows(op, kind == 0 ? kData : kDataAlterable) ? kBitDynamic : kIllegal;
  }
  unsigned operation = (op >> 9) & 7;
  if (operation == 4)
    return Allows(op, kind == 0 ? (kData & ~0x800u) : kDataAlterable) ? kBitStatic : kIllegal;
  if (operation == 7 || kind == 3)
    return kIllegal;
  return Allows(op, kDataAlterable) ? kImmediate : kIllegal;
}

constexpr Op DecodeMove(unsigned op) {
  unsigned size = (op >> 12) == 1 ? 0 : 1;
  if (!Allows(op, SizedAll(size)))
    return kIllegal;
  // The destination has its register above its mode, the reverse of the source, so the fields are
  // swapped for Allows: 0x2280, MOVE.L D0,(A1), gives 0x11, mode 2 register 1.
  unsigned destination = ((op >> 3) & 0x38) | ((op >> 9) & 7); // as mode/register
  // Tested ahead of the destination class, which leaves An out.
  if (((op >> 6) & 7) == 1)
    return size == 0 ? kIllegal : kMovea;
  return Allows(destination, kDataAlterable) ? kMove : kIllegal;
}

constexpr Op DecodeLine4(unsigned op) {
  unsigned size = (op >> 6) & 3;
  unsigned mode = (op >> 3) & 7;
  // Bit 8 set leaves only CHK and LEA, whose register number is in bits 11-9.
  if (op & 0x0100) {
    if (size == 2)
      return Allows(op, kData) ? kChk : kIllegal;
    if (size == 3)
      return Allows(op, kControl) ? kLea : kIllegal;
    return kIllegal;
  }
  switch ((op >> 8) & 0xF) {
  case 0x0:
    return Allows(op, kDataAlterable) ? (size == 3 ? kMoveFromSr : kUnary) : kIllegal;
  case 0x2:
    return Allows(op, kDataAlterable) ? (size == 3 ? kMoveFromCcr : kUnary) : kIllegal;
  case 0x4:
    if (size == 3)
      return Allows(op, kData) ? kMoveToCcr : kIllegal;
    return Allows(op, kDataAlterable) ? kUnary : kIllegal;
  case 0x6:
    if (size == 3)
      return Allows(op, kData) ? kMoveToSr : kIllegal;
    return Allows(op, kDataAlterable) ? kUnary : kIllegal;
  case 0x8:
    if (size == 0)
      return Allows(op, kDataAlterable) ? kNbcd : kIllegal;
    // Neither PEA nor MOVEM takes Dn, so mode 0 is free for SWAP and EXT.
    if (mode == 0)
      return size == 1 ? kSwap : kExt;
    if (size == 1)
      return Allows(op, kControl) ? kPea : kIllegal;
    return Allows(op, kControlAlterableOrPredecrement) ? kMovemToMemory : kIllegal;
  case 0xA:
    if (size == 3)
      return Allows(op, kDataAlterable) ? kTas : kIllegal; // 0x4AFC falls out here
    return Allows(op, kDataAlterable) ? kTst : kIllegal;
  case 0xC:
    if (size >= 2)
      return Allows(op, kControlOrPostincrement) ? kMovemToRegisters : kIllegal;
    return kIllegal;
  case 0xE:
    break;
  default:
    return kIllegal;
  }
  if (size == 2)
    return Allows(op, kControl) ? kJsr : kIllegal;
  if (size == 3)
    return Allows(op, kControl) ? kJmp : kIllegal;
  if (size == 0)
    return kIllegal;
  // Left are 0x4E40 to 0x4E7F. TRAP spans modes 0 and 1 because its number takes four bits.
  switch ((op >> 3) & 7) {
  case 0: case 1: return kTrap;
  case 2: return kLink;
  case 3: return kUnlk;
  case 4: return kMoveToUsp;
  case 5: return kMoveFromUsp;
  default: break;
  }
  switch (op & 0xFF) {
  case 0x70: return kResetDevices;
  case 0x71: return kNop;
  case 0x72: return kStop;
  case 0x73: return kRte;
  case 0x75: return kRts;
  case 0x76: return kTrapv;
  case 0x77: return kRtr;
  default: return kIllegal;
  }
}

constexpr Op DecodeLine5(unsigned op) {
  unsigned size = (op >> 6) & 3;
  if (size == 3) {
    // Scc cannot write An, so that mode means DBcc.
    if (((op >> 3) & 7) == 1)
      return kDbcc;
    return Allows(op, kDataAlterable) ? kScc : kIllegal;
  }
  return Allows(op, SizedAlterable(size)) ? kQuick : kIllegal;
}

// Lines 8 (OR, DIVU, DIVS, SBCD) and 12 (AND, MULU, MULS, ABCD, EXG).
constexpr Op DecodeLogicLine(unsigned op) {
  bool isAnd = (op >> 12) == 12;
  unsigned opmode = (op >> 6) & 7;
  unsigned mode = (op >> 3) & 7;
  if (opmode == 3)
    return Allows(op, kData) ? (isAnd ? kMulu : kDivu) : kIllegal;
  if (opmode == 7)
    return Allows(op, kData) ? (isAnd ? kMuls : kDivs) : kIllegal;
  if (opmode < 3)
    return Allows(op, kData) ? kLogicToRegister : kIllegal;
  // Opmodes 4 to 6 write to memory, so their Dn and An modes are reused: 0xC188, opmode 6 with
  // mode 1, is EXG D0,A0.
  if (mode <= 1) {
    if (opmode == 4)
      return kDecimal;
    if (isAnd && ((opmode == 5) || (opmode == 6 && mode == 1)))
      return kExg;
    return kIllegal;
  }
  return Allows(op, kMemoryAlterable) ? kLogicToMemory : kIllegal;
}

// Lines 9 (SUB, SUBA, SUBX) and 13 (ADD, ADDA, ADDX).
constexpr Op DecodeArithLine(unsigned op) {
  unsigned opmode = (op >> 6) & 7;
  if (opmode == 3 || opmode == 7)
    return Allows(op, kAll) ? kArithAddress : kIllegal;
  // Opmodes 0 to 2 equal the size codes, so they go to SizedAll as they are.
  if (opmode < 3)
    return Allows(op, SizedAll(opmode)) ? kArithToRegister : kIllegal;
  if (((op >> 3) & 7) <= 1)
    return kExtended;
  return Allows(op, kMemoryAlterable) ? kArithToMemory : kIllegal;
}

constexpr Op DecodeLine11(unsigned op) {
  unsigned opmode = (op >> 6) & 7;
  if (opmode == 3 || opmode == 7)
    return Allows(op, kAll) ? kCmpa : kIllegal;
  if (opmode < 3)
    return Allows(op, SizedAll(opmode)) ? kCmp : kIllegal;
  // EOR can write Dn, so unlike on the other lines only the An mode is reused here.
  if (((op >> 3) & 7) == 1)
    return kCmpm;
  return Allows(op, kDataAlterable) ? kEor : kIllegal;
}

constexpr Op DecodeLine14(unsigned op) {
  // Below size 3 every bit pattern is a valid register shift. Size 3 marks the memory form, whose
  // kind has only bits 10-9, so bit 11 must be clear.
  if (((op >> 6) & 3) != 3)
    return kShiftRegister;
  if (op & 0x0800)
    return kIllegal;
  return Allows(op, kMemoryAlterable) ? kShiftMemory : kIllegal;
}

constexpr Op Decode(unsigned op) {
  switch (op >> 12) {
  case 0: return DecodeLine0(op);
  case 1: case 2: case 3: return DecodeMove(op);
  case 4: return DecodeLine4(op);
  case 5: return DecodeLine5(op);
  case 6: return kBranch;
  case 7: return (op & 0x0100) ? kIllegal : kMoveq;
  case 8: case 12: return DecodeLogicLine(op);
  case 9: case 13: return DecodeArithLine(op);
  case 11: return DecodeLine11(op);
  case 14: return DecodeLine14(op);
  default: return kIllegal; // lines 10 and 15
  }
}

constexpr std::array<uint8_t, 65536> BuildDecode() {
  std::array<uint8_t, 65536> table{};
  // The counter is wider than 16 bits; a uint16_t would wrap to 0 and never reach 65536.
  for (unsigned op = 0; op < 65536; ++op)
    table[op] = Decode(op);
  return table;
}

// The handler of every family, with a record of which slots were filled so
// that a family added to the enum without a handler fails the build.
struct HandlerTable {
  std::array<Handler, kOpCount> handlers{};
  std::array<bool, kOpCount> filled{};
  constexpr void Set(Op op, Handler handler) {
    handlers[op] = handler;
    filled[op] = true;
  }
};

// Set stores by enum value, so the order of these lines is free; each Op, kIllegal included, needs
// one.
constexpr HandlerTable BuildHandlers() {
  HandlerTable t;
  t.Set(kIllegal, IllegalEncoding);
  t.Set(kImmediateToCcr, ImmediateToCcr);
  t.Set(kImmediateToSr, ImmediateToSr);
  t.Set(kImmediate, Immediate);
  t.Set(kBitDynamic, BitDynamic);
  t.Set(kBitStatic, BitStatic);
  t.Set(kMovep, Movep);
  t.Set(kMove, Move);
  t.Set(kMovea, Movea);
  t.Set(kMoveq, Moveq);
  t.Set(kUnary, Unary);
  t.Set(kMoveFromSr, MoveFromSr);
  t.Set(kMoveFromCcr, MoveFromCcr);
  t.Set(kMoveToCcr, MoveToCcr);
  t.Set(kMoveToSr, MoveToSr);
  t.Set(kNbcd, Nbcd);
  t.Set(kSwap, Swap);
  t.Set(kPea, Pea);
  t.Set(kExt, Ext);
  t.Set(kMovemToMemory, MovemToMemory);
  t.Set(kMovemToRegisters, MovemToRegisters);
  t.Set(kTst, Tst);
  t.Set(kTas, Tas);
  t.Set(kChk, Chk);
  t.Set(kLea, Lea);
  t.Set(kTrap, Trap);
  t.Set(kLink, Link);
  t.Set(kUnlk, Unlk);
  t.Set(kMoveToUsp, MoveToUsp);
  t.Set(kMoveFromUsp, MoveFromUsp);
  t.Set(kResetDevices, ResetDevices);
  t.Set(kNop, Nop);
  t.Set(kStop, Stop);
  t.Set(kRte, Rte);
  t.Set(kRts, Rts);
  t.Set(kTrapv, Trapv);
  t.Set(kRtr, Rtr);
  t.Set(kJsr, Jsr);
  t.Set(kJmp, Jmp);
  t.Set(kScc, Scc);
  t.Set(kDbcc, Dbcc);
  t.Set(kBranch, Branch);
  t.Set(kQuick, Quick);
  t.Set(kLogicToRegister, LogicToRegister);
  t.Set(kLogicToMemory, LogicToMemory);
  t.Set(kDivu, Divu);
  t.Set(kDivs, Divs);
  t.Set(kMulu, Mulu);
  t.Set(kMuls, Muls);
  t.Set(kDecimal, Decimal);
  t.Set(kExg, Exg);
  t.Set(kArithToRegister, ArithToRegister);
  t.Set(kArithToMemory, ArithToMemory);
  t.Set(kArithAddress, ArithAddress);
  t.Set(kExtended, Extended);
  t.Set(kCmp, Cmp);
  t.Set(kCmpa, Cmpa);
  t.Set(kCmpm, Cmpm);
  t.Set(kEor, Eor);
  t.Set(kShiftRegister, ShiftRegister);
  t.Set(kShiftMemory, ShiftMemory);
  return t;
}

constexpr bool AllFilled(const HandlerTable& table) {
  for (bool filled : table.filled)
    if (!filled)
      return false;
  return true;
}

constexpr std::array<uint8_t, 65536> kDecode = BuildDecode();
constexpr HandlerTable kHandlerTable = BuildHandlers();
static_assert(AllFilled(kHandlerTable), "an instruction family has no handler");
constexpr const std::array<Handler, kOpCount>& kHandlers = kHandlerTable.handlers;

} // namespace

} // namespace vantor::sound::m68k

namespace vantor::sound {

// A 16-bit opcode cannot run past the 65536 entries, and each entry is an Op below kOpCount, so
// neither index is checked. The caller must already have moved pc past the opcode word, as
// IllegalEncoding, Branch and Dbcc rely on it.
void M68K::Execute(uint16_t opcode) { m68k::kHandlers[m68k::kDecode[opcode]](*this, opcode); }

} // namespace vantor::sound
