#include "tools/recomp/decode_table.h"

#include <cstdio>

namespace translator {

namespace {

constexpr size_t kOpcodes = 65536;
constexpr size_t kSlotOffset = 131072;
constexpr size_t kCyclesOffset = 262144;
// Slot handler numbers: kind + 143 for a kind that may stand in a slot, one
// shared number for every kind that may not.
constexpr uint16_t kSlotHandlerBase = 143;
constexpr uint16_t kIllegalSlotHandler = 284;

uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

} // namespace

bool ParseDecodeTable(const std::vector<uint8_t>& bytes, DecodeTable& table, std::string& error) {
  if (bytes.size() != kDecodeTableBytes) {
    error = "is " + std::to_string(bytes.size()) + " bytes long, not " + std::to_string(kDecodeTableBytes);
    return false;
  }
  table.kinds.assign(kOpcodes, 0);
  table.slotLegal.assign(kOpcodes, false);
  table.cycles.assign(kOpcodes, 0);
  for (size_t op = 0; op < kOpcodes; ++op) {
    const uint16_t kind = Little16(&bytes[2 * op]);
    const uint16_t slot = Little16(&bytes[kSlotOffset + 2 * op]);
    if (kind > kIllegal || (slot != kIllegalSlotHandler && slot != kind + kSlotHandlerBase)) {
      char text[96];
      std::snprintf(text, sizeof text, "has kind %u and slot number %u for opcode %04zX", kind, slot, op);
      error = text;
      return false;
    }
    table.kinds[op] = kind;
    table.slotLegal[op] = slot != kIllegalSlotHandler;
    table.cycles[op] = bytes[kCyclesOffset + op];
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
    if (bytes.size() > kDecodeTableBytes)
      break;
  }
  std::fclose(file);
  return ParseDecodeTable(bytes, table, error);
}

} // namespace translator
