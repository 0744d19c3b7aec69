#pragma once
// The save-state stream. One serialize function per component visits its
// fields in order; the same code appends them (writing) or reads them back
// (loading), so the two directions cannot drift apart.

#include <bit>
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

  // The primitive: append size bytes, or read them when they are all there.
  // A read that does not fit fails and leaves data and position untouched.
  void Bytes(void* data, unsigned long size) {
    if (writing) {
      if (size != 0) {
        auto* bytes = static_cast<const unsigned char*>(data);
        buffer->insert(buffer->end(), bytes, bytes + size);
      }
      return;
    }
    if (Remaining() < size) {
      ok = false;
      return;
    }
    if (size != 0)
      std::memcpy(data, buffer->data() + position, size);
    position += size;
  }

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

  // A loaded value that no machine holds fails the load like a short
  // stream does, so the caller puts the system back. Writing never fails.
  void Refuse(bool bad) {
    if (!writing && bad)
      ok = false;
  }

  // A section tag: four characters, most significant first, stored as one
  // little-endian 32-bit value.
  void Tag(uint32_t tag) {
    if (writing) {
      Value(tag);
      return;
    }
    if (Remaining() < sizeof(uint32_t)) {
      ok = false;
      return;
    }
    uint32_t read = 0;
    std::memcpy(&read, buffer->data() + position, sizeof read);
    position += sizeof read;
    ok = ok && read == tag;
  }
};

// A bool loaded from a stream holds whatever byte the stream had; only 0
// and 1 are flags (using any other byte as a bool is undefined), so a load
// refuses the rest through Archive::Refuse. The byte is looked at as a byte.
inline bool NotAFlag(const bool& flag) {
  unsigned char byte;
  std::memcpy(&byte, &flag, 1);
  return byte > 1;
}

template <typename... Flags>
bool AnyNotAFlag(const Flags&... flags) {
  return (NotAFlag(flags) || ...);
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
