#include "runtime/decode_table.h"

#include <cstdio>
#include <vector>

#include "runtime/recomp.h"

namespace vantor {

namespace {

void PutLittle16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

bool DumpDecodeTable(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  std::vector<uint8_t> table(kDecodeTableSize);
  for (uint32_t opcode = 0; opcode < 65536; ++opcode) {
    const machine::Op kind = machine::g_opKinds[opcode];
    PutLittle16(&table[kDecodeKindsOffset + 2 * opcode], kind);
    PutLittle16(&table[kDecodeSlotOffset + 2 * opcode], DecodeSlotNumber(kind));
    table[kDecodeCyclesOffset + opcode] = machine::g_opCycles[opcode];
  }
  // A short file (full disc) would mislead the translator, so it counts as
  // a failure like an unopenable path.
  const bool written = std::fwrite(table.data(), 1, table.size(), file) == table.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

} // namespace vantor
