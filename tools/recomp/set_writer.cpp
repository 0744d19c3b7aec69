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

std::string AddressText(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", address);
  return text;
}

} // namespace

std::string SetUnit(const DecodeTable& table, int set, const std::vector<GuestBlock>& blocks, size_t first,
                    size_t count, const std::vector<GuestFunction>& functions) {
  const std::string n = std::to_string(set);
  // Record i of the set is block first + i of the list.
  auto suffix = [&](size_t block) { return Suffix(blocks[block].address, block - first); };
  std::string text = "// Translated guest code, block set " + n + ". Written by skyrend-recomp; do not edit.\n\n";
  text += "#include \"generated/blocks.h\"\n#include \"generated/translated.h\"\n\nnamespace vantor {\n\n";
  text += "template <>\nstruct BlockSet<" + n + "> {\n";
  for (size_t i = first; i < first + count; ++i)
    text += EmitBlock(table, blocks[i], "n" + suffix(i));
  for (const GuestFunction& function : functions) {
    std::vector<const GuestBlock*> members;
    for (size_t block : function.blocks)
      members.push_back(&blocks[block]);
    text += EmitFunction(table, members, "f" + suffix(function.blocks[0]));
  }
  text += "};\n\n";
  for (size_t i = first; i < first + count; ++i)
    text += CodeArray("code_b" + suffix(i), blocks[i].code);
  // Block 0 of a function shares its entry record's bytes; every other
  // block has an array of its own.
  for (const GuestFunction& function : functions) {
    const std::string name = suffix(function.blocks[0]);
    for (size_t k = 1; k < function.blocks.size(); ++k)
      text += CodeArray("fcode_b" + name + "_" + std::to_string(k), blocks[function.blocks[k]].code);
    const uint32_t entry = blocks[function.blocks[0]].address;
    text += "const FunctionBlock fblocks_b" + name + "[] = {\n";
    for (size_t k = 0; k < function.blocks.size(); ++k) {
      const GuestBlock& block = blocks[function.blocks[k]];
      text += "    {" + std::to_string(static_cast<int32_t>(block.address - entry)) + ", " +
              std::to_string(block.code.size()) + ", " +
              (k == 0 ? "code_b" + name : "fcode_b" + name + "_" + std::to_string(k)) + "},\n";
    }
    text += "};\n";
  }
  text += "\nextern const BlockRecord g_blocks_" + n + "[] = {\n";
  for (size_t i = first; i < first + count; ++i) {
    text += "    {" + AddressText(blocks[i].address) + ", " + std::to_string(blocks[i].InstructionCount()) + ", code_b" +
            suffix(i) + ", nullptr, BlockSet<" + n + ">::n" + suffix(i) + "},\n";
  }
  text += "};\nextern const size_t g_blocks_" + n + "_count = " + std::to_string(count) + ";\n\n";
  text += "extern const FunctionRecord g_functions_" + n + "[] = {\n";
  for (const GuestFunction& function : functions) {
    const std::string name = suffix(function.blocks[0]);
    text += "    {" + AddressText(blocks[function.blocks[0]].address) + ", BlockSet<" + n + ">::f" + name +
            ", fblocks_b" + name + ", " + std::to_string(function.blocks.size()) + "},\n";
  }
  // An array needs an element even when the table is empty.
  if (functions.empty())
    text += "    {0, nullptr, nullptr, 0},\n";
  text += "};\nextern const size_t g_functions_" + n + "_count = " + std::to_string(functions.size()) + ";\n\n";
  text += "} // namespace vantor\n";
  return text;
}

bool WriteSets(const DecodeTable& table, const std::vector<GuestBlock>& blocks, const std::string& folder,
               size_t& setCount, size_t& functionCount, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  setCount = (blocks.size() + kRecordsPerSet - 1) / kRecordsPerSet;
  const std::vector<GuestFunction> functions = FormFunctions(table, blocks);
  functionCount = functions.size();
  for (size_t set = 0; set < setCount; ++set) {
    const size_t first = set * kRecordsPerSet;
    const size_t count = std::min(blocks.size() - first, kRecordsPerSet);
    // A function lies in the set of its entry record.
    std::vector<GuestFunction> setFunctions;
    for (const GuestFunction& function : functions)
      if (function.blocks[0] >= first && function.blocks[0] < first + count)
        setFunctions.push_back(function);
    std::string text;
    try {
      text = SetUnit(table, static_cast<int>(set), blocks, first, count, setFunctions);
    } catch (const MissingTranslation& missing) {
      error = std::string("internal error: ") + missing.what();
      return false;
    }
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
