#include "machine/machine.h"

#include <algorithm>
#include <cstring>

// The SMPC: byte registers, commands that complete after a fixed delay, and
// the interrupt-back that reports the console's status and the two pads.

namespace vantor::machine {

namespace {

// Register offsets.
constexpr uint32_t kIreg0 = 0x01, kIreg6 = 0x0D;
constexpr uint32_t kComreg = 0x1F, kSf = 0x63;
constexpr uint32_t kPdr1 = 0x75, kPdr2 = 0x77, kDdr1 = 0x79, kDdr2 = 0x7B, kIosel = 0x7D, kExle = 0x7F;

// Command numbers.
constexpr uint8_t kSlaveOn = 0x02, kSlaveOff = 0x03;
constexpr uint8_t kSoundOn = 0x06, kSoundOff = 0x07;
constexpr uint8_t kSystemReset = 0x0D, kClockChange352 = 0x0E, kClockChange320 = 0x0F;
constexpr uint8_t kInterruptBack = 0x10, kSetSystemMemory = 0x17, kNmiRequest = 0x18;
constexpr uint8_t kResetEnable = 0x19, kResetDisable = 0x1A;

constexpr uint64_t kCommandCycles = 240;
constexpr uint64_t kResetCommandCycles = 200000; // system reset and clock changes
constexpr uint64_t kContinueCycles = 1000;       // continuation of an interrupt-back

constexpr uint32_t kSystemManagerSource = 7; // SCU interrupt source of the interrupt-back

// IREG0 bits of a continuation request.
constexpr uint8_t kContinue = 0x80, kBreak = 0x40;

// The status report's time when the front end gives no clock.
constexpr uint64_t kDefaultTime = 820454400; // 1996-01-01 00:00:00 UTC

// Pad data of one port with nothing connected: a digital pad, nothing pressed.
constexpr uint8_t kIdlePad[4] = {0xF1, 0x02, 0xFF, 0xFF};

struct CivilTime {
  uint64_t year;
  uint32_t month; // 1-12
  uint32_t day;   // 1-31
  uint32_t weekday; // 0 = Sunday
  uint32_t hour, minute, second;
};

// Seconds since 1970-01-01 UTC to the calendar (proleptic Gregorian), by
// whole 400-year eras so that every 64-bit count has an answer.
CivilTime BreakDown(uint64_t seconds) {
  CivilTime t = {};
  const uint64_t days = seconds / 86400;
  const uint32_t rest = static_cast<uint32_t>(seconds % 86400);
  t.hour = rest / 3600;
  t.minute = rest / 60 % 60;
  t.second = rest % 60;
  t.weekday = static_cast<uint32_t>((days + 4) % 7); // 1970-01-01 was a Thursday
  // Count from 0000-03-01 so that the leap day ends each year.
  const uint64_t shifted = days + 719468;
  const uint64_t era = shifted / 146097;
  const uint64_t dayOfEra = shifted % 146097;
  const uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const uint64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  t.day = static_cast<uint32_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  t.month = static_cast<uint32_t>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
  return t;
}

uint8_t Bcd(uint64_t value) {
  value %= 100;
  return static_cast<uint8_t>(value / 10 << 4 | value % 10);
}

uint8_t PortModes(const SmpcState& smpc) {
  return static_cast<uint8_t>(smpc.port2Mode << 2 | smpc.port1Mode);
}

void Append(SmpcState& smpc, const uint8_t* bytes, uint32_t count) {
  std::memcpy(smpc.reportBuffer + smpc.reportLength, bytes, count);
  smpc.reportLength += count;
}

} // namespace

SmpcState SmpcInitial() {
  SmpcState smpc = {};
  smpc.sr = 0x80;
  smpc.resetDisabled = true;
  return smpc;
}

void Machine::SmpcWrite(uint32_t reg, uint8_t value) {
  reg &= 0x7F;
  if (reg >= kIreg0 && reg <= kIreg6) {
    const uint32_t index = (reg - 1) / 2;
    smpc.ireg[index] = value;
    if (index != 0 || !smpc.reportActive)
      return;
    // A write to IREG0 during an interrupt-back asks for the next report or
    // ends the interrupt-back.
    if (value & kContinue) {
      smpc.sf = 1;
      if (!smpc.waitFrame)
        smpc.commandDue = now + kContinueCycles;
    } else if (value & kBreak) {
      smpc.reportActive = false;
    }
    return;
  }
  switch (reg) {
  case kComreg:
    if (smpc.commandDue != 0)
      return;
    smpc.comreg = value;
    ++smpcCommands[value];
    smpc.commandDue = now + (value >= kSystemReset && value <= kClockChange320 ? kResetCommandCycles
                                                                                : kCommandCycles);
    break;
  case kSf: smpc.sf = 1; break;
  case kPdr1: smpc.pdr1 = value; break;
  case kPdr2: smpc.pdr2 = value; break;
  case kDdr1: smpc.ddr1 = value; break;
  case kDdr2: smpc.ddr2 = value; break;
  case kIosel: smpc.iosel = value; break;
  case kExle: smpc.exle = value; break;
  default: break;
  }
}

void Machine::SmpcCommand() {
  const uint8_t command = smpc.comreg;
  smpc.oreg[31] = command;
  switch (command) {
  case kSlaveOn:
    if (!slaveOn) {
      slaveOn = true;
      slave.Reset(true);
      slaveOffset = 0;
    }
    break;
  case kSlaveOff:
    slaveOn = false;
    break;
  case kSoundOn:
    if (!soundOn) {
      soundOn = true;
      m68k.Reset(true);
      soundDebt = 0;
    }
    break;
  case kSoundOff:
    soundOn = false;
    break;
  case kSystemReset:
    // The reset clears this record too: nothing is left to complete.
    Reset(false);
    return;
  case kClockChange352:
  case kClockChange320:
    ScuReset();
    VdpReset();
    chip->Reset();
    slaveOn = false;
    SetClock(command == kClockChange352);
    // The BIOS waits for this NMI to finish its side of the change.
    master.SetNMI();
    break;
  case kInterruptBack:
    if (smpc.reportActive) {
      SmpcPeripheralReport();
    } else {
      const uint8_t a = smpc.ireg[1];
      smpc.waitFrame = (a & 0x02) == 0;
      smpc.peripheralEnable = smpc.reportActive = (a & 0x08) != 0;
      smpc.port1Mode = (a >> 4) & 3;
      smpc.port2Mode = (a >> 6) & 3;
      // With the status asked for, pad data follow only on a continuation.
      if (smpc.ireg[0] == 1)
        SmpcStatusReport();
      else if (a & 0x08)
        SmpcPeripheralReport();
    }
    smpc.sf = 0;
    ScuRaise(kSystemManagerSource);
    break;
  case kSetSystemMemory:
    std::memcpy(smpc.smem, smpc.ireg, sizeof smpc.smem);
    break;
  case kNmiRequest:
    master.SetNMI();
    break;
  case kResetEnable:
    smpc.resetDisabled = false;
    break;
  case kResetDisable:
    smpc.resetDisabled = true;
    break;
  default:
    break;
  }
  smpc.sf = 0;
}

void Machine::SmpcStatusReport() {
  smpc.sr = static_cast<uint8_t>(0x40 | (smpc.peripheralEnable ? 0x20 : 0) | PortModes(smpc));
  const CivilTime t = BreakDown(readClock ? readClock() : kDefaultTime);
  uint8_t* o = smpc.oreg;
  o[0] = static_cast<uint8_t>(0x80 | (smpc.resetDisabled ? 0x40 : 0));
  o[1] = Bcd(t.year / 100);
  o[2] = Bcd(t.year);
  o[3] = static_cast<uint8_t>(t.weekday << 4 | t.month);
  o[4] = Bcd(t.day);
  o[5] = Bcd(t.hour);
  o[6] = Bcd(t.minute);
  o[7] = Bcd(t.second);
  o[8] = 0x00; // cartridge code
  o[9] = 0x04; // area code
  o[10] = static_cast<uint8_t>(0x34 | (clock352 ? 0x40 : 0));
  o[11] = 0x00;
  std::memcpy(o + 12, smpc.smem, sizeof smpc.smem);
}

void Machine::SmpcPeripheralReport() {
  // A record loaded from a damaged state must not walk off the buffer.
  smpc.reportLength = std::min<uint32_t>(smpc.reportLength, sizeof smpc.reportBuffer);
  if (smpc.reportPosition > smpc.reportLength)
    smpc.reportPosition = 0;
  const bool first = smpc.reportPosition == 0;
  if (first) {
    smpc.reportLength = 0;
    for (int port = 0; port < 2; ++port) {
      if (!readPad) {
        Append(smpc, kIdlePad, sizeof kIdlePad);
        if (port == 0)
          Append(smpc, kIdlePad, sizeof kIdlePad);
        break;
      }
      // Direct connection of one digital pad; its two data bytes are active low.
      const uint16_t released = static_cast<uint16_t>(~readPad(port));
      const uint8_t data[4] = {0xF1, 0x02, static_cast<uint8_t>(released >> 8),
                               static_cast<uint8_t>((released & 0xFF) | 0x07)};
      Append(smpc, data, sizeof data);
    }
  }

  std::memset(smpc.oreg, 0xFF, sizeof smpc.oreg);
  const uint32_t count =
      std::min<uint32_t>(sizeof smpc.oreg, smpc.reportLength - smpc.reportPosition);
  std::memcpy(smpc.oreg, smpc.reportBuffer + smpc.reportPosition, count);
  smpc.reportPosition += count;

  const uint8_t head = first ? 0xC0 : 0x80;
  if (smpc.reportPosition < smpc.reportLength) {
    smpc.sr = static_cast<uint8_t>(head | (smpc.reportActive ? 0x20 : 0) | PortModes(smpc));
  } else {
    smpc.reportPosition = 0;
    smpc.reportActive = false;
    smpc.waitFrame = false;
    smpc.sr = static_cast<uint8_t>(head | PortModes(smpc));
  }
}

void Machine::SmpcFramePoint() {
  if (!smpc.waitFrame)
    return;
  smpc.waitFrame = false;
  // A continuation asked for while waiting for this point completes now.
  if (smpc.sf && smpc.reportActive && smpc.peripheralEnable)
    smpc.commandDue = now != 0 ? now : 1;
}

} // namespace vantor::machine
