// Key and gamepad bindings: the input is a settings file whose binding
// sections are read over the game's bind table, as the game program and the
// launcher read them. Every slot must stay a binding that the window's input
// code and the launcher's controllers page can take: no key or a key that
// has a name, and an unbound pad input, a gamepad button with a name or one
// of the two triggers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/bind_table.h"
#include "fuzz_scratch.h"
#include "settings/bindings.h"
#include "settings/input_names.h"

namespace {

[[noreturn]] void Bad(const char* what, int player, int slot, int value) {
  std::fprintf(stderr, "fuzz: player %d, slot %d: %s %d\n", player + 1, slot, what, value);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const recomp::BindTable& table = port::BindingTable();
  const recomp::Bindings bindings = recomp::LoadBindings(fuzz::WriteScratch("settings.ini", data, size), table);
  for (int p = 0; p < recomp::kMaxBindPlayers; ++p) {
    for (int i = 0; i < recomp::kMaxBindActions; ++i) {
      const int key = bindings.keys[p][i];
      if (key != 0 && std::strlen(recomp::ScancodeName(key)) == 0)
        Bad("a key without a name:", p, i, key);
      const recomp::PadInput pad = bindings.pads[p][i];
      if (pad.button >= 0 && (pad.axis != -1 || std::strlen(recomp::GamepadButtonName(pad.button)) == 0))
        Bad("a gamepad button without a name:", p, i, pad.button);
      if (pad.button < -1 || (pad.button == -1 && pad.axis != -1 && pad.axis != 4 && pad.axis != 5))
        Bad("a pad input that is neither a button nor a trigger:", p, i, pad.button == -1 ? pad.axis : pad.button);
      if (i >= table.count && (key != 0 || pad.button != -1 || pad.axis != -1))
        Bad("a binding beyond the table:", p, i, key);
    }
  }
  return 0;
}
