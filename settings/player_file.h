#pragma once
// The files the player keeps (the backup image, save states, the settings
// files, the block database, desktop entries): read whole with a bound on
// their size, and replaced whole, so that a crash, a full disc or a path that
// names something other than a file never costs what was there before.
//
// A file is replaced through a new file beside it that is written, checked,
// flushed to the disc and only then renamed over the old one; the folder is
// flushed after the rename. The old file's permissions stay. A link is
// followed to the file it names and the link stays. Only regular files are
// read or replaced: a folder, a device or a pipe under the name is refused,
// so that /dev/null is never swapped for a file and a pipe never stalls the
// reader. Messages are one line without a component prefix: the caller adds
// its own ("backup: ", "settings: ", ...).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recomp {

// player_file.cpp
// Reads the regular file at path whole. False with an empty message when
// nothing is there under that name; false with the reason when it is no
// regular file, can't be read, or holds more than limit bytes.
bool ReadFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::string& message);
bool ReadFile(const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& message);
// The same, but a longer file is no fault: only its first count bytes are
// read.
bool ReadFileStart(const std::filesystem::path& path, uint64_t count, std::vector<uint8_t>& bytes,
                   std::string& message);

// Whether ReplaceFile could put a file at target now: nothing or a regular
// file that may be written stands there, and its folder takes new files.
// For the checks at start-up, before a run whose results would be lost.
bool CanReplaceFile(const std::filesystem::path& target, std::string& message);
// Puts bytes in place of the file at target, which is afterwards either the
// old file or the whole new one. False with the reason leaves the old file.
bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes, std::string& message);
bool ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string& message);
// The same for callers that only need to know whether it worked.
bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes);

} // namespace recomp
