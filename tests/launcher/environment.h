#pragma once
// Sets or clears environment variables for one test and puts them back
// afterwards, in the process's environment and in SDL's copy of it.

#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace launcher_test {

class ScopedEnvironment {
public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      Apply(it->first, it->second);
  }

  // A null value clears the variable.
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    Apply(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

private:
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
      SDL_setenv_unsafe(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
      SDL_unsetenv_unsafe(name.c_str());
    }
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace launcher_test
