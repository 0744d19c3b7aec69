// The BIOS backup library: saves kept in the backup memory image, and the
// date conversions that the game uses to stamp them.

#include <string>

#include "machine/hle_bios_state.h"

namespace vantor::hle {

namespace {

using machine::SH2;

// Result codes in R0.
constexpr uint32_t kOk = 0;
constexpr uint32_t kNoDevice = 1;
constexpr uint32_t kUnformatted = 2;
// The console's answer for a device that took no write (write-protected);
// here the image file could not be written, and nothing changed.
constexpr uint32_t kNotWritten = 3;
constexpr uint32_t kNoRoom = 4;
constexpr uint32_t kNotFound = 5;
constexpr uint32_t kExists = 6;
constexpr uint32_t kDiffers = 7;

constexpr uint32_t kMinutesPerDay = 24 * 60;
constexpr uint32_t kDirectoryRecordSize = 36;

// Text from guest memory: up to limit bytes, ending before a zero byte.
std::string GuestText(SH2& cpu, uint32_t address, uint32_t limit) {
  std::string text;
  for (uint32_t i = 0; i < limit; ++i) {
    const uint8_t c = cpu.Read8(address + i);
    if (c == 0)
      break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

// Names have at most 11 characters; the 12-byte name field that Directory writes therefore ends in
// at least one zero.
std::string GuestString(SH2& cpu, uint32_t address) { return GuestText(cpu, address, 11); }

// Writes text into a zero-padded field of width bytes.
void PutText(SH2& cpu, uint32_t address, const std::string& text, uint32_t width) {
  for (uint32_t i = 0; i < width; ++i)
    cpu.Write8(address + i, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

bool LeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t DaysInYear(uint32_t year) { return LeapYear(year) ? 366 : 365; }

// The month must be 1 to 12, because it indexes the table directly. SetDate clamps it first, and
// GetDate cannot run past December because fewer days than a whole year remain when its month loop
// starts.
uint32_t DaysInMonth(uint32_t year, uint32_t month) {
  static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Date record: year - 1980, month, day, hour, minute, day of the week.
void GetDate(SH2& cpu) {
  const uint32_t minutes = cpu.r[4];
  const uint32_t allDays = minutes / kMinutesPerDay;
  const uint32_t rest = minutes % kMinutesPerDay;
  uint32_t days = allDays;
  uint32_t year = 1980;
  while (days >= DaysInYear(year))
    days -= DaysInYear(year++);
  uint32_t month = 1;
  while (days >= DaysInMonth(year, month))
    days -= DaysInMonth(year, month++);
  const uint32_t record = cpu.r[5];
  cpu.Write8(record, static_cast<uint8_t>(year - 1980));
  cpu.Write8(record + 1, static_cast<uint8_t>(month));
  cpu.Write8(record + 2, static_cast<uint8_t>(days + 1));
  cpu.Write8(record + 3, static_cast<uint8_t>(rest / 60));
  cpu.Write8(record + 4, static_cast<uint8_t>(rest % 60));
  // Sunday counts as 0, so day 0 gives 2. Day 366 gives 368 % 7 = 4, a Thursday. This needs
  // allDays, since the loops have used up days.
  cpu.Write8(record + 5, static_cast<uint8_t>((allDays + 2) % 7)); // 1980-01-01 was a Tuesday
}

// The inverse of GetDate: R4 points to the record and R0 receives the minutes. The weekday byte is
// not read. March 1, 1980 at 00:00 gives 31 + 29 + 1 - 1 = 60 days, or 86,400 minutes.
void SetDate(SH2& cpu) {
  const uint32_t record = cpu.r[4];
  const uint32_t year = cpu.Read8(record) + 1980u;
  uint32_t month = cpu.Read8(record + 1);
  month = month == 0 ? 1 : month > 12 ? 12 : month;
  uint32_t day = cpu.Read8(record + 2);
  // Day 0 counts as day 1; otherwise the subtraction below would wrap for January 1980.
  day = day == 0 ? 1 : day;
  const uint32_t hour = cpu.Read8(record + 3);
  const uint32_t minute = cpu.Read8(record + 4);
  uint32_t days = 0;
  for (uint32_t y = 1980; y < year; ++y)
    days += DaysInYear(y);
  for (uint32_t m = 1; m < month; ++m)
    days += DaysInMonth(year, m);
  cpu.r[0] = ((days + day - 1) * 24 + hour) * 60 + minute;
}

void Status(SH2& cpu) {
  const uint32_t bytes = static_cast<uint32_t>(g_backup.image.size());
  const uint32_t total = bytes / bup::kBlockSize;
  const uint32_t used = g_backup.GetUsedBlocks();
  // Capping used at total keeps the unsigned subtraction from wrapping.
  const uint32_t free = total - (used < total ? used : total);
  // Blocks a save of the planned size needs, as the BIOS estimates it.
  const uint32_t perSave = (cpu.r[5] + 91) / 58;
  const uint32_t words[6] = {bytes, total, bup::kBlockSize, free * bup::kBlockSize, free,
                             perSave != 0 ? free / perSave : 0};
  for (uint32_t i = 0; i < 6; ++i)
    cpu.Write32(cpu.r[6] + 4 * i, words[i]);
  cpu.r[0] = kOk;
}

// R5 points to the description, R6 to the data. The description has the layout of a Directory
// record up to its size field at offset 28.
void Write(SH2& cpu) {
  const uint32_t description = cpu.r[5];
  bup::BackupFile file;
  file.name = GuestString(cpu, description);
  file.comment = GuestText(cpu, description + 12, 10);
  file.language = cpu.Read8(description + 23);
  file.date = cpu.Read32(description + 24);
  const uint32_t size = cpu.Read32(description + 28);
  // A zero low byte in R7 permits replacing a save of the same name.
  const bool overwrite = (cpu.r[7] & 0xFF) == 0;

  int result;
  const uint32_t blocks = static_cast<uint32_t>(g_backup.image.size() / bup::kBlockSize);
  // The test for two blocks or fewer comes first, so that blocks - 2 cannot wrap.
  if (blocks <= 2 || bup::BlocksNeeded(size) > blocks - 2) {
    // More than the image could ever hold: answer as storing it would,
    // without copying up to 4 GiB of guest memory first.
    result = !overwrite && g_backup.Export(file.name) ? bup::kImportExists : bup::kImportNoRoom;
  } else {
    file.data.resize(size);
    for (uint32_t i = 0; i < size; ++i)
      file.data[i] = cpu.Read8(cpu.r[6] + i);
    result = g_backup.Import(file, overwrite);
  }
  cpu.r[0] = result == bup::kImportExists       ? kExists
            : result == bup::kImportNoRoom     ? kNoRoom
            : result == bup::kImportNotWritten ? kNotWritten
                                               : kOk;
}

// Copies the whole save to R6; the caller gets no length here and must have room for the size that
// Directory reports.
void Read(SH2& cpu) {
  const auto file = g_backup.Export(GuestString(cpu, cpu.r[5]));
  if (!file) {
    cpu.r[0] = kNotFound;
    return;
  }
  for (uint32_t i = 0; i < file->data.size(); ++i)
    cpu.Write8(cpu.r[6] + i, file->data[i]);
  cpu.r[0] = kOk;
}

void Remove(SH2& cpu) {
  const std::string name = GuestString(cpu, cpu.r[5]);
  // Looked up first, so that a failed Delete can be reported as a write failure rather than a
  // missing save.
  if (!g_backup.Export(name))
    cpu.r[0] = kNotFound;
  else
    cpu.r[0] = g_backup.Delete(name) ? kOk : kNotWritten;
}

// Lists the saves whose names start with the prefix at R5; an empty prefix matches every save. R7
// receives the records and the low half of R6 says how many fit.
void Directory(SH2& cpu) {
  const std::string prefix = GuestString(cpu, cpu.r[5]);
  const uint32_t room = cpu.r[6] & 0xFFFF;
  uint32_t count = 0;
  for (const bup::BackupFileInfo& info : g_backup.List()) {
    if (info.name.compare(0, prefix.size(), prefix) != 0)
      continue;
    if (count < room) {
      const uint32_t record = cpu.r[7] + kDirectoryRecordSize * count;
      const auto exported = g_backup.Export(info.name);
      PutText(cpu, record, info.name, 12);
      PutText(cpu, record + 12, info.comment, 11);
      cpu.Write8(record + 23, info.language);
      cpu.Write32(record + 24, info.date);
      cpu.Write32(record + 28, exported ? static_cast<uint32_t>(exported->data.size()) : info.size);
      cpu.Write16(record + 32, static_cast<uint16_t>(info.blockCount));
    }
    // Matches beyond the room are still counted. With room for 3 and 5 matches, three records are
    // written and R0 is -5, which tells the game how many it needs.
    ++count;
  }
  cpu.r[0] = count > room ? 0u - count : count;
}

void Verify(SH2& cpu) {
  const auto file = g_backup.Export(GuestString(cpu, cpu.r[5]));
  if (!file) {
    cpu.r[0] = kNotFound;
    return;
  }
  // Stays the answer for an empty save or when no byte differs; the first difference replaces it
  // and ends the comparison.
  cpu.r[0] = kOk;
  for (uint32_t i = 0; i < file->data.size(); ++i) {
    if (cpu.Read8(cpu.r[6] + i) != file->data[i]) {
      cpu.r[0] = kDiffers;
      return;
    }
  }
}

} // namespace

// Serve returns to the caller after this, so the handlers leave the program counter alone. The
// date conversions come first because their R4 is a date or a record address, not a device number,
// and they need no backup image.
void Bup(SH2& cpu, uint32_t index) {
  if (index == 8) {
    GetDate(cpu);
    return;
  }
  if (index == 9) {
    SetDate(cpu);
    return;
  }
  if (cpu.r[4] != 0 || g_backup.image.empty()) {
    cpu.r[0] = kNoDevice;
    return;
  }
  if (index == 0) { // select partition
    cpu.r[0] = kOk;
    return;
  }
  // Formatting must precede the header check, or an unformatted image could never be formatted.
  if (index == 1) {
    cpu.r[0] = g_backup.Format() ? kOk : kNotWritten;
    return;
  }
  if (!g_backup.IsHeaderValid()) {
    cpu.r[0] = kUnformatted;
    return;
  }
  switch (index) {
  case 2: Status(cpu); break;
  case 3: Write(cpu); break;
  case 4: Read(cpu); break;
  case 5: Remove(cpu); break;
  case 6: Directory(cpu); break;
  case 7: Verify(cpu); break;
  }
}

} // namespace vantor::hle
