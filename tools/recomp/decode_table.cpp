/*
 * Loads a decode table file and accepts it only if it agrees with the kind rows compiled into the
 * translator. The reader gathers the bytes and hands them to the parser, which checks the size
 * first and then the kind, slot number and cycle count of each opcode. The first mismatch ends the
 * work with a reason, and the table may then be partly filled.
 */
#include "tools/recomp/decode_table.h"

#include <cstdio>

namespace translator {

namespace {

namespace machine = vantor::machine;

constexpr size_t kOpcodes = 65536;

// Built byte by byte, so the result does not depend on the host's byte order or alignment.
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The format must take kind, value and opcode in that order, which differs from the parameter
// order.
std::string OpcodeError(const char* what, size_t opcode, unsigned kind, unsigned value) {
  char text[128];
  std::snprintf(text, sizeof text, what, kind, value, opcode);
  return text;
}

} // namespace

bool ParseDecodeTable(const std::vector<uint8_t>& bytes, DecodeTable& table, std::string& error) {
  if (bytes.size() != vantor::kDecodeTableSize) {
    error = "is " + std::to_string(bytes.size()) + " bytes long, not " + std::to_string(vantor::kDecodeTableSize);
    return false;
  }
  table.kinds.assign(kOpcodes, machine::ILLEGAL);
  table.cycles.assign(kOpcodes, 0);
  for (size_t op = 0; op < kOpcodes; ++op) {
    const uint16_t kind = Little16(&bytes[vantor::kDecodeKindsOffset + 2 * op]);
    const uint16_t slot = Little16(&bytes[vantor::kDecodeSlotOffset + 2 * op]);
    const uint8_t cycles = bytes[vantor::kDecodeCyclesOffset + op];
    // The range test comes first, so DecodeSlotNumber sees no kind beyond the known ones.
    if (kind >= machine::kOpKindCount || slot != vantor::DecodeSlotNumber(static_cast<Op>(kind))) {
      error = OpcodeError("has kind %u and slot number %u for opcode %04zX", op, kind, slot);
      return false;
    }
    // The translator emits each kind as its row says; a table from a game
    // program with other rows would give the translation other semantics
    // or other cycles than the interpreter's.
    const Op own = machine::DecodeKind(static_cast<uint16_t>(op));
    if (kind != own || cycles != machine::kOps[own].cycles) {
      error = OpcodeError("has kind %u with %u cycles for opcode %04zX, which this translator's kind rows do not give it",
                          op, kind, cycles);
      return false;
    }
    table.kinds[op] = own;
    table.cycles[op] = cycles;
  }
  return true;
}

bool ReadDecodeTable(const std::string& path, DecodeTable& table, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot be opened";
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    // One byte too many is enough to refuse the file, so a huge one is not read whole. A short or
    // empty file fails the same size check.
    if (bytes.size() > vantor::kDecodeTableSize)
      break;
  }
  std::fclose(file);
  return ParseDecodeTable(bytes, table, error);
}

} // namespace translator
