#pragma once
// Finding the menu's rows by type.

#include "settings/menu.h"

namespace menu_test {

// Index of the nth visible row of this type, or -1.
inline int RowOf(const recomp::Menu& menu, uint32_t type, int nth = 0) {
  for (size_t i = 0; i < menu.rows.size(); ++i)
    if (menu.rows[i].type == type && nth-- == 0)
      return static_cast<int>(i);
  return -1;
}

} // namespace menu_test
