// Backup memory images: the input is the image, cut or filled with zeros to
// the console's 32 KiB as the image file is when it is opened. It is kept
// in memory only (no path), so a damaged image is never written anywhere.
// The BIOS's services run on it: the directory, every save read back, the
// used blocks, a new save stored, read back and deleted, and one of the
// image's own saves replaced.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/backup.h"

namespace {

[[noreturn]] void Bad(const char* what, const std::string& name) {
  std::fprintf(stderr, "fuzz: %s '%s'\n", what, name.c_str());
  std::abort();
}

size_t Listed(const vantor::bup::BackupMemory& memory, const std::string& name) {
  size_t count = 0;
  for (const vantor::bup::BackupFileInfo& info : memory.List())
    count += info.name == name ? 1 : 0;
  return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor::bup;
  BackupMemory memory;
  memory.image.assign(data, data + std::min<size_t>(size, kImageSize));
  memory.image.resize(kImageSize, 0);
  if (!memory.IsHeaderValid())
    memory.Format();

  const std::vector<BackupFileInfo> list = memory.List();
  for (const BackupFileInfo& info : list)
    memory.Export(info.name);
  if (memory.GetUsedBlocks() < 2)
    Bad("fewer than the two reserved blocks used", "");

  // A new save reads back as stored. (Unlisted damaged saves that the new
  // one's blocks complete are left to the image's own tests.)
  BackupFile file{"FUZZ_NEW", "fresh", 1, 12345, std::vector<uint8_t>(150)};
  for (size_t i = 0; i < file.data.size(); ++i)
    file.data[i] = static_cast<uint8_t>(i * 7 + 1);
  if (Listed(memory, file.name) == 0) {
    const int stored = memory.Import(file, false);
    if (stored == kImportStored) {
      const std::optional<BackupFile> back = memory.Export(file.name);
      if (Listed(memory, file.name) == 1 &&
          (!back || back->data != file.data || back->comment != file.comment || back->date != file.date))
        Bad("a stored save did not read back:", file.name);
      if (!memory.Delete(file.name))
        Bad("a stored save was not deleted:", file.name);
    } else if (stored != kImportNoRoom) {
      Bad("a new save was not stored:", file.name);
    }
  }

  // One of the image's saves replaced, as a game saves over its own.
  if (!list.empty()) {
    file.name = list.front().name;
    file.data.resize(list.front().size % 700);
    memory.Import(file, true);
    memory.List();
  }
  return 0;
}
