/*
 * Stands in for the drawing renderer: each call the machine makes is appended to one global log,
 * which the tests compare with the calls they expect. Nothing is drawn, and the only renderer
 * state kept up to date is the index of the displayed framebuffer.
 */
#include "recording_renderer.h"

namespace recording {

std::vector<Call> g_calls;

namespace {

// Indexed by the value of Op, so the names must stay in the order of the enum, and a new Op needs
// its name here.
const char* const kOpNames[] = {
    "Reset",      "WriteVdp1Reg", "WriteVdp2Reg", "SetField",         "SetResolution",
    "LatchDisplayMode", "RenderLine", "BeginFrame", "EndFrame", "BeginDrawing",
    "DrawCommand", "EndDrawing", "EraseFramebuffer", "SwapFramebuffer",
};

// Arguments a call does not have are logged as 0, so expected calls can leave them out.
void Record(Op op, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0) { g_calls.push_back({op, a, b, c}); }

} // namespace

// GoogleTest finds this by argument-dependent lookup and uses it to print calls when a comparison
// fails.
void PrintTo(const Call& call, std::ostream* os) {
  *os << kOpNames[static_cast<int>(call.op)] << "(" << call.a << ", " << call.b << ", " << call.c << ")";
}

} // namespace recording

namespace vantor::video {

using recording::Op;
using recording::Record;

Renderer::Renderer(const Memory& videoMemory, const VideoSwitches&) : memory(videoMemory) {}

void Renderer::Reset(bool clearPicture) {
  // A fixed start value makes the index predictable: the first swap after a reset shows
  // framebuffer 0.
  displayedFramebuffer = 1;
  Record(Op::kReset, clearPicture);
}

void Renderer::WriteVdp1Reg(uint32_t offset, uint16_t value) { Record(Op::kWriteVdp1Reg, offset, value); }
void Renderer::WriteVdp2Reg(uint32_t offset, uint16_t value) { Record(Op::kWriteVdp2Reg, offset, value); }
void Renderer::SetField(bool field) { Record(Op::kSetField, field); }

void Renderer::SetResolution(uint32_t newWidth, uint32_t newHeight, bool isExclusive) {
  Record(Op::kSetResolution, newWidth, newHeight, isExclusive);
}

void Renderer::LatchDisplayMode() { Record(Op::kLatchDisplayMode); }
void Renderer::RenderLine(uint32_t line) { Record(Op::kRenderLine, line); }
void Renderer::BeginFrame() { Record(Op::kBeginFrame); }
void Renderer::EndFrame() { Record(Op::kEndFrame); }
void Renderer::BeginDrawing() { Record(Op::kBeginDrawing); }
void Renderer::DrawCommand(uint32_t address) { Record(Op::kDrawCommand, address); }
void Renderer::EndDrawing() { Record(Op::kEndDrawing); }
void Renderer::EraseFramebuffer(uint64_t pixels) { Record(Op::kEraseFramebuffer, pixels); }

// The bus maps the framebuffer window by this index, so it still flips.
void Renderer::SwapFramebuffer() {
  displayedFramebuffer ^= 1;
  Record(Op::kSwapFramebuffer);
}

// Empty and unlogged, so saving or loading state leaves no trace in the log.
void Renderer::Serialize(Archive&) {}

} // namespace vantor::video
