#include "tools/recomp/set_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tools/recomp/block_emitter.h"

namespace translator {

namespace {

std::string SetFileName(size_t set) {
  char name[32];
  std::snprintf(name, sizeof name, "blocks_%03zu.cpp", set);
  return name;
}

std::string Suffix(uint32_t address, size_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "%08X_%zu", address, index);
  return text;
}

std::string CodeArray(const std::string& name, const std::vector<uint8_t>& code) {
  std::string text = "const uint8_t " + name + "[] = {";
  for (size_t i = 0; i < code.size(); ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "%s0x%02X", i ? ", " : "", code[i]);
    text += byte;
  }
  return text + "};\n";
}

} // namespace

std::string SetUnit(const DecodeTable& table, int set, const std::vector<GuestBlock>& blocks) {
  const std::string n = std::to_string(set);
  std::string text = "// Translated guest code, block set " + n + ". Written by skyrend-recomp; do not edit.\n\n";
  text += "#include \"generated/blocks.h\"\n#include \"generated/translated.h\"\n\nnamespace vantor {\n\n";
  text += "template <>\nstruct BlockSet<" + n + "> {\n";
  for (size_t i = 0; i < blocks.size(); ++i)
    text += EmitBlock(table, blocks[i], "n" + Suffix(blocks[i].address, i));
  text += "};\n\n";
  for (size_t i = 0; i < blocks.size(); ++i)
    text += CodeArray("code_b" + Suffix(blocks[i].address, i), blocks[i].code);
  text += "\nextern const BlockRecord g_blocks_" + n + "[] = {\n";
  for (size_t i = 0; i < blocks.size(); ++i) {
    char address[16];
    std::snprintf(address, sizeof address, "0x%08X", blocks[i].address);
    const std::string suffix = Suffix(blocks[i].address, i);
    text += "    {" + std::string(address) + ", " + std::to_string(blocks[i].InstructionCount()) + ", code_b" + suffix +
            ", nullptr, BlockSet<" + n + ">::n" + suffix + "},\n";
  }
  text += "};\nextern const size_t g_blocks_" + n + "_count = " + std::to_string(blocks.size()) + ";\n\n";
  // An array needs an element even when the table is empty.
  text += "extern const FunctionRecord g_functions_" + n + "[] = {{0, nullptr, nullptr, 0}};\n";
  text += "extern const size_t g_functions_" + n + "_count = 0;\n\n} // namespace vantor\n";
  return text;
}

bool WriteSets(const DecodeTable& table, const std::vector<GuestBlock>& blocks, const std::string& folder,
               size_t& setCount, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  setCount = (blocks.size() + kRecordsPerSet - 1) / kRecordsPerSet;
  for (size_t set = 0; set < setCount; ++set) {
    const auto first = blocks.begin() + static_cast<std::ptrdiff_t>(set * kRecordsPerSet);
    const auto last = blocks.begin() + static_cast<std::ptrdiff_t>(std::min(blocks.size(), (set + 1) * kRecordsPerSet));
    const std::string text = SetUnit(table, static_cast<int>(set), std::vector<GuestBlock>(first, last));
    const fs::path path = fs::path(folder) / SetFileName(set);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  // Set units beyond the new count would still be compiled and indexed.
  static const std::regex kSetName("blocks_([0-9]{3})\\.cpp");
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, match, kSetName) && std::stoul(match[1].str()) >= setCount)
      fs::remove(entry.path(), ec);
  }
  return true;
}

} // namespace translator
