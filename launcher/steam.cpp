#include "launcher/steam.h"

bool can_add_to_steam() { return false; }

bool add_to_steam(std::string& message) {
  message = "Steam shortcuts can't be made yet.";
  return false;
}
