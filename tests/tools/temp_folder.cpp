/*
 * Makes a uniquely named folder on construction and deletes it on destruction, skipping the
 * deletion if none was made.
 */
#include "tools/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace test_disc {

TempFolder::TempFolder() {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec)
    base = "/tmp";
  std::string pattern = base + "/skyrend-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()))
    path = name.data();
}

TempFolder::~TempFolder() {
  if (path.empty())
    return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

} // namespace test_disc
