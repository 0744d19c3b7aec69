#pragma once
// A renderer that records the machine's calls instead of drawing: linked
// into its own test program in place of the video library's renderer, so
// that the tests see every call the video timing makes, in order.
//
// It defines every member of vantor::video::Renderer that the machine
// calls; one the machine starts calling must be added here too.

#include <cstdint>
#include <ostream>
#include <vector>

#include "video/renderer.h"

namespace recording {

enum class Op : uint8_t {
  kReset,
  kWriteVdp1Reg,
  kWriteVdp2Reg,
  kSetField,
  kSetResolution,
  kLatchDisplayMode,
  kRenderLine,
  kBeginFrame,
  kEndFrame,
  kBeginDrawing,
  kDrawCommand,
  kEndDrawing,
  kEraseFramebuffer,
  kSwapFramebuffer,
};

struct Call {
  Op op;
  uint64_t a = 0, b = 0, c = 0; // the arguments, in order
  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* os);

// Every call since the last Clear.
extern std::vector<Call> g_calls;
inline void Clear() { g_calls.clear(); }

} // namespace recording
