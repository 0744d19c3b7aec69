#pragma once
// The decode-table file: three arrays indexed by the 16-bit opcode, raw and
// little-endian, in this order. The game program writes it, the translator
// reads it; both take the layout and the slot numbering from here.

#include <cstddef>
#include <cstdint>

#include "machine/sh2_decode.h"

namespace vantor {

constexpr size_t kDecodeKindsOffset = 0;         // 65,536 x u16 instruction kind
constexpr size_t kDecodeSlotOffset = 131072;     // 65,536 x u16 delay-slot handler number
constexpr size_t kDecodeCyclesOffset = 262144;   // 65,536 x u8 cycle count
constexpr size_t kDecodeTableSize = 327680;

// Handler number of an opcode in a delay slot: the kind's own handler
// follows the 143 kinds; every kind that may not stand in a slot shares the
// one after them.
constexpr uint16_t kSlotHandlerBase = 143;
constexpr uint16_t kIllegalSlotHandler = 284;
static_assert(kSlotHandlerBase == machine::kOpKindCount && kIllegalSlotHandler == 2 * machine::kOpKindCount - 2);

constexpr uint16_t DecodeSlotNumber(machine::Op kind) {
  return machine::IllegalInSlot(kind) ? kIllegalSlotHandler : static_cast<uint16_t>(kind + kSlotHandlerBase);
}

} // namespace vantor
