#pragma once
// The decoded VDP register models: VDP1 decoded per write, VDP2 decoded as a
// whole from its raw register file after every write.

#include <cstdint>

namespace vantor::video {

struct Vdp1Regs {
  uint8_t vbe;         // TVMR bit 3: erase in V-blank
  uint8_t tvmBit2;     // TVMR bit 2
  uint8_t tvmRotation; // TVMR bit 1
  uint8_t tvm8Bit;     // TVMR bit 0: 8-bit pixels
  uint8_t fct;
  uint8_t fcm;
  uint8_t dil;
  uint8_t die;
  uint8_t eos;
  uint32_t width;
  uint32_t height;
  uint32_t eraseShift;
  uint16_t eraseColor;
  uint16_t eraseLeft;
  uint16_t eraseTop;
  uint16_t eraseRight;
  uint16_t eraseBottom;
  // Copied from the five erase fields above at every framebuffer swap.
  uint16_t latchedEraseColor;
  uint16_t latchedEraseLeft;
  uint16_t latchedEraseTop;
  uint16_t latchedEraseRight;
  uint16_t latchedEraseBottom;

  // regs.cpp
  void Write(uint32_t offset, uint16_t value);
};

// The display-mode and RAM-control fields lead the record; the per-layer
// records follow them with the layer drawing.
struct Vdp2Regs {
  uint8_t display;       // TVMD bit 15
  uint8_t borderMode;    // TVMD bit 8
  uint8_t interlace;     // TVMD bits 7-6
  uint8_t verticalRes;   // TVMD bits 5-4
  uint8_t horizontalRes; // TVMD bits 2-0
  uint8_t field;         // set only by Renderer::SetField; kept by decode and reset
  uint8_t colorRamMode;  // RAMCTL bits 13-12 (CRMD)
  uint8_t coefficientsInColorRam;
  uint8_t coefficientsPresent;
  uint8_t partitionA;
  uint8_t partitionB;
  uint8_t bankRole[4];
  uint8_t shownDisplay;
  uint8_t shownBorderMode;

  // regs.cpp
  void Decode(const uint16_t* registers);
};

} // namespace vantor::video
