#include "sound/m68k.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "machine/state.h"

namespace vantor::sound {

int g_m68kIllegalReports = 8;

void M68K::Reset(bool full) {
  if (full) {
    pendingLevel = 0;
    std::memset(d, 0, sizeof d);
    std::memset(a, 0, sizeof a);
  }
  a[7] = Read(0, 2);
  inactiveSp = 0;
  pc = Read(4, 2);
  stopped = 0;
  c = v = z = n = x = t = 0;
  s = 1;
  mask = 7;
  levelSevenTaken = 0;
  cycleCount = 0;
}

unsigned M68K::Step() {
  unsigned level = pendingLevel & 7;
  if (level != 7)
    levelSevenTaken = 0;
  bool enter = level == 7 ? !levelSevenTaken : level > mask;
  if (enter) {
    if (level == 7)
      levelSevenTaken = 1;
    stopped = 0;
    Exception(24 + level, pc, static_cast<int>(level));
    cycleCount = 44;
    return cycleCount;
  }
  if (stopped)
    return 4;
  cycleCount = 0;
  Execute(Fetch());
  return cycleCount;
}

void M68K::Exception(unsigned vector, uint32_t returnPc, int level) {
  uint16_t old = SR();
  if (!s) {
    s = 1;
    std::swap(a[7], inactiveSp);
  }
  t = 0;
  if (level >= 0)
    mask = static_cast<uint8_t>(level);
  Push32(returnPc);
  Push16(old);
  pc = Read(vector * 4, 2);
}

void M68K::Illegal(uint16_t opcode, uint32_t address) {
  if (g_m68kIllegalReports > 0) {
    --g_m68kIllegalReports;
    std::fprintf(stderr, "sound CPU: instruction %04X at %06X is not one this interpreter runs\n",
                 opcode, address & 0xFFFFFF);
  }
  unsigned line = opcode >> 12;
  Exception(line == 10 ? 10 : line == 15 ? 11 : 4, address, -1);
  cycleCount += 34;
}

uint16_t M68K::SR() const {
  return static_cast<uint16_t>(c | v << 1 | z << 2 | n << 3 | x << 4 | mask << 8 | s << 13 |
                               t << 15);
}

void M68K::SetSR(uint16_t value) {
  uint8_t supervisor = (value >> 13) & 1;
  if (supervisor != s)
    std::swap(a[7], inactiveSp);
  s = supervisor;
  t = value >> 15;
  mask = (value >> 8) & 7;
  SetCCR(static_cast<uint8_t>(value));
}

void M68K::SetCCR(uint8_t value) {
  c = value & 1;
  v = (value >> 1) & 1;
  z = (value >> 2) & 1;
  n = (value >> 3) & 1;
  x = (value >> 4) & 1;
}

void M68K::Serialize(Archive& archive) {
  archive.Tag(kTagM68k);
  archive.Bytes(d, sizeof d);
  archive.Bytes(a, sizeof a);
  archive.Value(inactiveSp);
  archive.Value(pc);
  for (uint8_t* flag : {&c, &v, &z, &n, &x, &s, &t, &mask, &stopped, &pendingLevel})
    archive.Value(*flag);
  if (!archive.writing) {
    // A foreign or damaged state may hold any byte here; the flags feed SR
    // bit positions and the level picks a vector, so keep them in range.
    for (uint8_t* flag : {&c, &v, &z, &n, &x, &s, &t, &stopped})
      *flag &= 1;
    mask &= 7;
    pendingLevel &= 7;
    // Level 7 is taken once per rise, and taking it raises the mask to 7:
    // a level still at 7 with the mask at 7 was taken already, so the
    // loaded machine does not take it a second time.
    levelSevenTaken = pendingLevel == 7 && mask == 7;
  }
}

} // namespace vantor::sound
