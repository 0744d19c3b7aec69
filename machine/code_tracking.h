#pragma once
// The code-write test shared by the processors' memory functions and the
// system bus, and the line-aligned storage of the work RAMs it watches.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "machine/sh2.h"

namespace vantor::machine {

// Size of one line of the code map, and of the pieces of a line that its
// byte marks one by one: bit n stands for bytes 8n to 8n + 7 of the line.
// Data that shares a line with code but none of its pieces is written
// without raising the epoch.
constexpr uint64_t kCodeLine = 64;
constexpr uint64_t kCodePiece = 8;
constexpr uint8_t kWholeCodeLine = 0xFF;

// A write whose first host byte lands in a piece of a line marked as holding
// translated or validated code raises the code epoch. Writes are aligned to
// their size (at most 4 bytes), so the first byte's piece is the piece of the
// whole unit.
inline void CheckCodeWrite(const uint8_t* host) {
  const uint64_t offset = reinterpret_cast<uintptr_t>(host) - reinterpret_cast<uintptr_t>(g_codeBase);
  if (offset < g_codeSize && (g_codeMap[offset / kCodeLine] >> (offset / kCodePiece % 8) & 1))
    ++g_codeEpoch;
}

// Allocates on code-line boundaries, so that the lines of the code map are
// the lines of the host buffer.
template <typename T>
struct LineAligned {
  using value_type = T;
  LineAligned() = default;
  template <typename U>
  LineAligned(const LineAligned<U>&) {}
  T* allocate(size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kCodeLine}));
  }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t{kCodeLine}); }
  template <typename U>
  bool operator==(const LineAligned<U>&) const { return true; }
};

using WorkRam = std::vector<uint8_t, LineAligned<uint8_t>>;

} // namespace vantor::machine
