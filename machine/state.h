#pragma once
// The save-state stream. One serialize function per component visits its
// fields in order; the same code appends them (writing) or reads them back
// (loading), so the two directions cannot drift apart.
//
// A library of its own: the machine, the video and the sound models all
// write their sections through it. A loaded value that no machine holds is
// refused, the same way in every section: the load fails like a short
// stream does, and the machine puts back what it held before the load.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vantor {

// Values are stored as their host images, which must be little-endian.
static_assert(std::endian::native == std::endian::little);

struct Archive {
  std::vector<unsigned char>* buffer = nullptr;
  uint64_t position = 0; // next byte to read; ignored while writing
  bool writing = false;
  bool ok = true; // turns false on the first failed read or tag mismatch, never back

  uint64_t Remaining() const {
    return position < buffer->size() ? buffer->size() - position : 0;
  }

  // state.cpp
  // The primitive: append size bytes, or read them when they are all there.
  // A read that does not fit fails and leaves data and position untouched.
  void Bytes(void* data, unsigned long size);
  // A loaded value that no machine holds fails the load like a short
  // stream does, so the caller puts the system back. Writing never fails.
  void Refuse(bool bad);
  // A section tag: four characters, most significant first, stored as one
  // little-endian 32-bit value.
  void Tag(uint32_t tag);

  // One scalar or plain record, as its raw little-endian host image.
  template <typename T>
  void Value(T& field) {
    static_assert(std::is_trivially_copyable_v<T>, "archive values are raw images");
    Bytes(&field, sizeof(T));
  }

  // A byte vector: 64-bit length, then the bytes. Loading never trusts the
  // length beyond the bytes that remain, so a foreign stream cannot make it
  // allocate.
  template <typename T>
  void Vec(std::vector<T>& v) {
    static_assert(sizeof(T) == 1 && std::is_trivially_copyable_v<T>, "byte vectors only");
    if (writing) {
      uint64_t length = v.size();
      Value(length);
      Bytes(v.data(), v.size());
      return;
    }
    if (Remaining() < sizeof(uint64_t)) {
      ok = false;
      return;
    }
    uint64_t length = 0;
    std::memcpy(&length, buffer->data() + position, sizeof length);
    position += sizeof length;
    if (!ok || Remaining() < length) { // compared with what remains: no overflow
      ok = false;
      return;
    }
    v.resize(length);
    if (length != 0)
      std::memcpy(v.data(), buffer->data() + position, length);
    position += length;
  }

  // A flag byte, a bool or a one-byte flag: a load refuses any byte but 0
  // and 1.
  template <typename T>
  void Flag(T& flag);

  // A value that lies within [low, high] in every machine: a load refuses
  // any other.
  template <typename T>
  void Bounded(T& field, T low, T high) {
    Value(field);
    Refuse(std::clamp(field, low, high) != field);
  }

  // Several fields stored as one item of N bytes, assembled field by field
  // so that reserved bytes are written as zeros (never struct padding).
  // visit(field, reserve) names the fields in stream order; reserve(n)
  // passes over n bytes. A load takes the item only when the stream holds
  // all of it, so a cut-off stream leaves every field as it was.
  template <size_t N, typename Visit>
  void Packed(Visit visit) {
    unsigned char bytes[N] = {};
    size_t at = 0;
    auto reserve = [&at](size_t n) { at += n; };
    if (writing) {
      visit(
          [&](const auto& field) {
            std::memcpy(bytes + at, &field, sizeof field);
            at += sizeof field;
          },
          reserve);
      Bytes(bytes, N);
      return;
    }
    if (Remaining() < N) {
      ok = false;
      return;
    }
    Bytes(bytes, N);
    visit(
        [&](auto& field) {
          std::memcpy(&field, bytes + at, sizeof field);
          at += sizeof field;
        },
        reserve);
  }
};

// A bool loaded from a stream holds whatever byte the stream had; only 0
// and 1 are flags (using any other byte as a bool is undefined), so a load
// refuses the rest. The byte is looked at as a byte. Flags inside a record
// loaded whole are checked with these.
template <typename T>
bool NotAFlag(const T& flag) {
  static_assert(sizeof(T) == 1 && std::is_trivially_copyable_v<T>, "a flag is one byte");
  unsigned char byte;
  std::memcpy(&byte, &flag, 1);
  return byte > 1;
}

template <typename... Flags>
bool AnyNotAFlag(const Flags&... flags) {
  return (NotAFlag(flags) || ...);
}

template <typename T>
void Archive::Flag(T& flag) {
  Value(flag);
  Refuse(NotAFlag(flag));
}

// Section tags.
constexpr uint32_t kTagMachine = 0x4D414348;   // "MACH"
constexpr uint32_t kTagMachineEnd = 0x454E444D; // "ENDM"
constexpr uint32_t kTagSh2 = 0x53483220;       // "SH2 "
constexpr uint32_t kTagBios = 0x42494F53;      // "BIOS"
constexpr uint32_t kTagMusic = 0x4D555349;     // "MUSI"
constexpr uint32_t kTagVideo = 0x56494445;     // "VIDE"
constexpr uint32_t kTagSound = 0x53435350;     // "SCSP"
constexpr uint32_t kTagM68k = 0x4D36384B;      // "M68K"
constexpr uint32_t kTagStateEnd = 0x454E4453;  // "ENDS"

} // namespace vantor
