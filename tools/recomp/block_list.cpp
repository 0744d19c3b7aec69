/*
 * Turns the lines of a block database into an ordered, duplicate-free list of guest blocks that
 * can be translated whole. Each line is parsed into an address and code bytes, then checked
 * against the decode table. A line that fails either step is reported on standard error and
 * dropped, while the read goes on. Sorting and removing duplicates wait until the input has been
 * read without a stream error.
 */
#include "tools/recomp/block_list.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/recomp/translatable.h"

namespace translator {

namespace {

namespace machine = vantor::machine;

constexpr uint32_t kMinInstructions = 2;
constexpr uint32_t kMaxInstructions = 48;
constexpr uint32_t kHighRamSize = 0x100000;

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

} // namespace

// On failure block may already hold a new address or part of the code, so use it only after a true
// result.
bool ParseBlockLine(const std::string& line, GuestBlock& block, std::string& error) {
  if (line.size() < 9 || line[8] != ' ') {
    error = "no address";
    return false;
  }
  block.address = 0;
  for (size_t i = 0; i < 8; ++i) {
    const int digit = HexDigit(line[i]);
    if (digit < 0) {
      error = "no address";
      return false;
    }
    block.address = block.address << 4 | static_cast<uint32_t>(digit);
  }
  // The length test above keeps this subtraction from wrapping. Four digits make one 16-bit
  // opcode: 8 digits give 4 bytes, or 2 instructions.
  const size_t digits = line.size() - 9;
  if (digits == 0 || digits % 4 != 0) {
    error = "the code is not a whole number of instructions";
    return false;
  }
  block.code.assign(digits / 2, 0);
  for (size_t i = 0; i < digits; i += 2) {
    const int high = HexDigit(line[9 + i]), low = HexDigit(line[10 + i]);
    if (high < 0 || low < 0) {
      error = "the code is not hex";
      return false;
    }
    block.code[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// The returned text is a predicate that completes the "it ..." of ReadBlockList's message.
std::string CheckBlock(const DecodeTable& table, const GuestBlock& block) {
  const uint32_t n = block.InstructionCount();
  if (n < kMinInstructions || n > kMaxInstructions)
    return "has " + std::to_string(n) + " instructions";
  // Translated code lives in high work RAM only, and wholly inside it: the
  // runtime drops a block that runs past its end.
  if ((block.address & 0xFFF00001u) != 0x06000000u)
    return "does not start at an even address of high work RAM";
  // The end is exclusive: 4 bytes at 0x060FFFFC reach exactly 0x100000 and pass, at 0x060FFFFE
  // they reach 0x100002 and fail.
  if ((block.address & 0xFFFFFu) + block.code.size() > kHighRamSize)
    return "runs past the end of high work RAM";
  // Every instruction, delay slots included, must have a translation: a
  // block is translated whole or not at all.
  for (uint32_t i = 0; i < n; ++i) {
    const Op kind = table.kinds[block.Opcode(i)];
    if (machine::StopsBlock(kind))
      return "holds an instruction that ends a block";
    if (!Translatable(kind))
      return std::string("holds ") + machine::kOps[kind].mnemonic + ", which runs only interpreted";
  }
  for (uint32_t i = 0; i < n; ++i) {
    const Op kind = table.kinds[block.Opcode(i)];
    if (!machine::HasDelaySlot(kind))
      continue;
    // The bound is tested first, so Opcode is not asked for an instruction past the end.
    if (i + 1 >= n || machine::IllegalInSlot(table.kinds[block.Opcode(i + 1)]))
      return "has a delayed branch without a usable slot";
    // With 6 instructions, an unconditional delayed branch may stand only at index 4, its slot at
    // 5.
    if (machine::AlwaysBranches(kind) && i + 2 != n)
      return "goes on after an unconditional branch";
    ++i; // the slot
  }
  return {};
}

bool BlockBefore(const GuestBlock& a, const GuestBlock& b) {
  if (a.address != b.address)
    return a.address < b.address;
  return std::lexicographical_compare(a.code.begin(), a.code.end(), b.code.begin(), b.code.end());
}

// Appends to blocks without clearing it; the final sort covers earlier entries too.
bool ReadBlockList(const std::string& path, const DecodeTable& table, std::vector<GuestBlock>& blocks) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    // Binary mode can leave a carriage return, which would spoil the digit count.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
      line.pop_back();
    if (line.empty() || line[0] == '#')
      continue;
    GuestBlock block;
    std::string why;
    if (!ParseBlockLine(line, block, why)) {
      std::fprintf(stderr, "skyrend-recomp: %s:%zu: not a block line (%s)\n", path.c_str(), number, why.c_str());
      continue;
    }
    why = CheckBlock(table, block);
    if (!why.empty()) {
      std::fprintf(stderr, "skyrend-recomp: block at %08X left to the interpreter: it %s\n", block.address,
                   why.c_str());
      continue;
    }
    blocks.push_back(std::move(block));
  }
  if (in.bad())
    return false;
  // std::unique removes only neighbours, so equal blocks must first be sorted together.
  std::sort(blocks.begin(), blocks.end(), BlockBefore);
  blocks.erase(std::unique(blocks.begin(), blocks.end(),
                           [](const GuestBlock& a, const GuestBlock& b) {
                             return a.address == b.address && a.code == b.code;
                           }),
               blocks.end());
  return true;
}

} // namespace translator
