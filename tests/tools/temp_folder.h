#pragma once
// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.

#include <string>

namespace test_disc {

class TempFolder {
public:
  // temp_folder.cpp
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }

  std::string path; // empty when the folder could not be made
};

} // namespace test_disc
