#include "machine/sh2.h"

#include <cstring>

#include "machine/machine.h"
#include "machine/state.h"

namespace vantor::machine {

SH2::SH2(Machine& owner, bool isMaster) {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  interruptAcceptable = 1;
  loadedRegister = 0xFF;
  ResetOnChip();
  machine = &owner;
  master = isMaster;
}

void SH2::ResetOnChip() {
  ICR = IPRA = IPRB = VCRA = VCRB = VCRC = VCRD = VCRWDT = VCRDIV = 0;
  VCRDMA0 = VCRDMA1 = 0;
  TIER = 0x01;
  FTCSR = 0;
  TCR = 0;
  TOCR = 0xE0;
  FRC = 0;
  OCRA = 0xFFFF;
  OCRB = 0xFFFF;
  FICR = 0;
  timerTemp = 0;
  timerRemainder = 0;
  DVSR = DVDNT = DVCR = DVDNTH = DVDNTL = DVDNTUH = DVDNTUL = 0;
  std::memset(dma, 0, sizeof dma);
  DMAOR = 0;
  CCR = 0;
}

void SH2::Reset(bool /*powerOn*/) {
  // A power-on reset and a soft reset are the same. loadedRegister,
  // timerSync, the cache array and the wiring survive.
  std::memset(r, 0, sizeof r);
  pc = pr = gbr = vbr = macl = mach = 0;
  sr = 0xF0;
  interruptPending = 0;
  interruptAcceptable = 1;
  delaySlot = 0;
  delayTarget = 0;
  cycles = 0;
  resumeBlock = 0;
  stopRequest = idle = sleeping = leaveRequest = 0;
  pendingLevel = pendingVector = pendingSource = 0;
  externalLevel = externalVector = nmiRequest = 0;
  ResetOnChip();

  // The reset vectors come from the bus, like any slow-path processor read.
  g_activity += 2;
  g_hardware += 2;
  pc = machine->BusRead32(0);
  r[15] = machine->BusRead32(4);
}

namespace {

// A fixed block of the section, assembled field by field so that reserved
// bytes are written as zeros (never struct padding). Loading copies the
// block back into the fields; a failed read leaves the packed bytes, so the
// fields keep their values.
template <size_t N, typename Visit>
void Block(Archive& archive, Visit visit) {
  unsigned char bytes[N] = {};
  size_t at = 0;
  auto pack = [&](auto& field) {
    std::memcpy(bytes + at, &field, sizeof field);
    at += sizeof field;
  };
  auto reserve = [&](size_t n) { at += n; };
  visit(pack, reserve);
  archive.Bytes(bytes, N);
  if (archive.writing)
    return;
  at = 0;
  auto unpack = [&](auto& field) {
    std::memcpy(&field, bytes + at, sizeof field);
    at += sizeof field;
  };
  visit(unpack, reserve);
}

} // namespace

void SH2::Serialize(Archive& archive) {
  archive.Tag(kTagSh2);
  archive.Bytes(r, sizeof r);
  archive.Value(pc);
  archive.Value(pr);
  archive.Value(gbr);
  archive.Value(vbr);
  Block<8>(archive, [&](auto field, auto) { field(macl), field(mach); });
  archive.Value(sr);
  Block<2>(archive, [&](auto field, auto) { field(interruptPending), field(interruptAcceptable); });
  archive.Value(delaySlot);
  archive.Value(delayTarget);
  archive.Value(loadedRegister);
  archive.Value(resumeBlock);
  archive.Value(stopRequest);
  archive.Value(idle);
  archive.Value(sleeping);
  archive.Value(leaveRequest);
  Block<32>(archive, [&](auto field, auto) {
    field(pendingLevel), field(pendingVector), field(pendingSource), field(externalLevel),
        field(externalVector), field(nmiRequest);
    field(ICR), field(IPRA), field(IPRB), field(VCRA), field(VCRB), field(VCRC), field(VCRD),
        field(VCRWDT), field(VCRDIV);
    field(VCRDMA0), field(VCRDMA1);
  });
  Block<24>(archive, [&](auto field, auto reserve) {
    field(TIER), field(FTCSR), field(TCR), field(TOCR);
    field(FRC), field(OCRA), field(OCRB), field(FICR);
    field(timerTemp), reserve(3);
    field(timerRemainder);
  });
  Block<28>(archive, [&](auto field, auto) {
    field(DVSR), field(DVDNT), field(DVCR), field(DVDNTH), field(DVDNTL), field(DVDNTUH),
        field(DVDNTUL);
  });
  Block<40>(archive, [&](auto field, auto reserve) {
    for (Sh2DmaChannel& channel : dma) {
      field(channel.SAR), field(channel.DAR), field(channel.TCR), field(channel.CHCR);
      field(channel.DRCR), reserve(3);
    }
  });
  archive.Value(DMAOR);
  archive.Value(CCR);
  archive.Bytes(cacheArray, sizeof cacheArray);
}

} // namespace vantor::machine
