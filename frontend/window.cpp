// Stands in for the window loop until it is built: a run without
// --headless ends at once with a start-up failure.

#include <cstdio>

#include "frontend/frontend_sdl.h"

namespace port {

int RunWindowed(Port&) {
  std::fputs("The game window is not available in this build: run with --headless\n", stderr);
  return 1;
}

} // namespace port
