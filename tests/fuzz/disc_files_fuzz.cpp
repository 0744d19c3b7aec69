// ISO 9660 file systems: the input is an ISO image of 2048-byte sectors. It
// is opened as the game program opens a disc (system area, volume
// descriptor, directory tree), every file it lists is read, and the
// launcher's disc check looks at it.

#include <cstdint>
#include <string>

#include "frontend/disc_files.h"
#include "fuzz_discs.h"
#include "fuzz_scratch.h"
#include "launcher/disc_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image = fuzz::WriteScratch("input.iso", data, size);
  port::DiscFiles disc;
  fuzz::OpenAndReadFiles(disc, image);
  launcher::check_disc(image);
  return 0;
}
