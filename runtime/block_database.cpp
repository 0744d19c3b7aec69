#include "runtime/block_database.h"

#include <cstdint>
#include <cstdio>

#include "settings/player_file.h"

namespace vantor {

namespace {

// Lines are read in pieces of at most this many characters; a longer line
// becomes several lines. Real block lines are at most 201 characters.
constexpr size_t kLinePiece = 511;

std::string AddressPrefix(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X ", address);
  return text;
}

void AddLine(std::string& line, std::set<std::string>& lines) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  if (!line.empty() && line[0] != '#')
    lines.insert(line);
  line.clear();
}

} // namespace

std::string HexBytes(const uint8_t* data, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(2 * count, '0');
  for (size_t i = 0; i < count; ++i) {
    text[2 * i] = kDigits[data[i] >> 4];
    text[2 * i + 1] = kDigits[data[i] & 15];
  }
  return text;
}

bool ReadBlockDatabase(const std::string& path, std::set<std::string>& lines, std::string& message) {
  std::string text;
  if (!recomp::ReadFile(path, UINT64_MAX, text, message))
    return message.empty();
  std::string line;
  for (const char c : text) {
    line.push_back(c);
    if (c == '\n' || line.size() == kLinePiece)
      AddLine(line, lines);
  }
  AddLine(line, lines);
  return true;
}

bool CanWriteBlockDatabase(const std::string& path, std::string& message) {
  return recomp::CanReplaceFile(path, message);
}

void SaveBlockDatabase(const Runtime& rt) {
  if (rt.recordBlocksPath.empty())
    return;
  const std::string& path = rt.recordBlocksPath;
  std::set<std::string> lines;
  std::string message;
  if (!ReadBlockDatabase(path, lines, message)) {
    // Writing now would drop what the earlier runs recorded.
    std::fprintf(stderr, "vantor: %s; the recorded blocks are not saved\n", message.c_str());
    return;
  }
  const size_t before = lines.size();

  // Blocks that ran, from their first instruction; functions, rewrites and
  // single-stepped code are no blocks of their own.
  for (const Region& region : rt.regions) {
    for (size_t half = 0; half < region.heads.size(); ++half) {
      for (const Entry* entry = region.heads[half]; entry; entry = entry->next) {
        if (entry->runs == 0 || entry->offsetInBlock != 0 || entry->singleStep || entry->function ||
            entry->lift)
          continue;
        lines.insert(AddressPrefix(region.base + static_cast<uint32_t>(2 * half)) +
                     HexBytes(entry->code, entry->bytes));
      }
    }
  }

  size_t discovered = 0;
  for (const std::string& key : rt.explored) {
    const size_t prefix = 9; // "%08X "
    if (key.size() < prefix)
      continue;
    const auto* raw = reinterpret_cast<const uint8_t*>(key.data()) + prefix;
    if (lines.insert(key.substr(0, prefix) + HexBytes(raw, key.size() - prefix)).second)
      ++discovered;
  }
  if (discovered != 0)
    std::fprintf(stderr, "vantor: static discovery added %zu blocks that did not run\n", discovered);

  std::string text = kBlockDatabaseHeader;
  text += '\n';
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  // A full disc must not be reported as a saved database, nor cost the
  // earlier one.
  if (!recomp::ReplaceFile(path, text, message)) {
    std::fprintf(stderr, "vantor: %s\n", message.c_str());
    return;
  }
  std::fprintf(stderr, "vantor: block database %s: %zu blocks (%zu new)\n", path.c_str(), lines.size(),
               lines.size() - before);
}

} // namespace vantor
