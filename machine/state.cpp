/*
 * Moves raw bytes between a component's fields and the save-state buffer, appending while writing
 * and advancing position while loading, and records failed loads in ok.
 */
#include "machine/state.h"

namespace vantor {

void Archive::Bytes(void* data, unsigned long size) {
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

void Archive::Refuse(bool bad) {
  if (!writing && bad)
    ok = false;
}

void Archive::Tag(uint32_t tag) {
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
  // A mismatched tag is still consumed, and an earlier failure stays recorded.
  ok = ok && read == tag;
}

} // namespace vantor
