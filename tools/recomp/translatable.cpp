#include "tools/recomp/translatable.h"

#include <array>

namespace translator {

namespace {

constexpr std::array<bool, 143> BuildTranslatable() {
  std::array<bool, 143> t{};
  for (auto& k : t)
    k = true;
  constexpr uint16_t kNone[] = {1,  12, 13, 14, 30, 31, 32, 38,  39,  45,  47,  49,  53,  55,  59,  60,  61,  65,
                                66, 67, 74, 77, 79, 83, 88, 100, 103, 105, 106, 107, 112, 125, 128, 136, 139, 140, 142};
  for (uint16_t kind : kNone)
    t[kind] = false;
  return t;
}

constexpr std::array<bool, 143> kTranslatable = BuildTranslatable();

} // namespace

bool Translatable(uint16_t kind) { return kind < kTranslatable.size() && kTranslatable[kind]; }

uint8_t LoadedRegister(uint16_t kind, uint16_t opcode) {
  const auto n = static_cast<uint8_t>(opcode >> 8 & 15);
  switch (kind) {
  case 3: case 4: case 5:    // MOV.B/W/L @Rm,Rn
  case 6: case 7: case 8:    // MOV.B/W/L @(R0,Rm),Rn
  case 11:                   // MOV.L @(disp,Rm),Rn
  case 18: case 19: case 20: // MOV.B/W/L @Rm+,Rn
  case 34: case 35:          // MOV.W/L @(disp,PC),Rn
  case 57:                   // STS MACL,Rn
    return n;
  case 9: case 10:           // MOV.B/W @(disp,Rm),R0
    return 0;
  case 64:                   // LDS.L @Rm+,PR
    return 16;
  default:
    return 0xFF;
  }
}

bool ClearsAcceptance(uint16_t kind) { return kind >= 47 && kind <= 70; }

} // namespace translator
