/*
 * Checks how an SH2 record is built, reset, saved and loaded. One visitor over the saved fields
 * drives both the scrambling and the comparison, so a field it does not visit is neither
 * randomised nor compared. The round trip scrambles a CPU from one seed, saves it to a byte
 * vector, loads that into a CPU scrambled from another seed and compares the two. Equal seeds give
 * equal contents, which is how the tests build the state that a failed load must leave in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "machine/machine.h"
#include "machine/sh2.h"
#include "machine/state.h"

using namespace vantor::machine;
using vantor::Archive;

namespace {

// Every field the save-state section holds, for filling and comparing.
template <typename Visit>
void SavedFields(SH2& c, Visit visit) {
  // The visiting order is fixed, so one seed puts the same value in the same field every time and
  // two walks can be matched by index. cycles, timerSync, machine, master and the runner pair are
  // not visited; tests that depend on them check them by hand.
  for (uint32_t& reg : c.r)
    visit(reg, "r");
  visit(c.pc, "pc"), visit(c.pr, "pr"), visit(c.gbr, "gbr"), visit(c.vbr, "vbr");
  visit(c.macl, "macl"), visit(c.mach, "mach"), visit(c.sr, "sr");
  visit(c.interruptPending, "interruptPending"), visit(c.interruptAcceptable, "interruptAcceptable");
  visit(c.delaySlot, "delaySlot"), visit(c.delayTarget, "delayTarget");
  visit(c.loadedRegister, "loadedRegister"), visit(c.resumeBlock, "resumeBlock");
  visit(c.stopRequest, "stopRequest"), visit(c.idle, "idle"), visit(c.sleeping, "sleeping");
  visit(c.leaveRequest, "leaveRequest");
  visit(c.pendingLevel, "pendingLevel"), visit(c.pendingVector, "pendingVector");
  visit(c.pendingSource, "pendingSource"), visit(c.externalLevel, "externalLevel");
  visit(c.externalVector, "externalVector"), visit(c.nmiRequest, "nmiRequest");
  visit(c.ICR, "ICR"), visit(c.IPRA, "IPRA"), visit(c.IPRB, "IPRB"), visit(c.VCRA, "VCRA");
  visit(c.VCRB, "VCRB"), visit(c.VCRC, "VCRC"), visit(c.VCRD, "VCRD"), visit(c.VCRWDT, "VCRWDT");
  visit(c.VCRDIV, "VCRDIV"), visit(c.VCRDMA0, "VCRDMA0"), visit(c.VCRDMA1, "VCRDMA1");
  visit(c.TIER, "TIER"), visit(c.FTCSR, "FTCSR"), visit(c.TCR, "TCR"), visit(c.TOCR, "TOCR");
  visit(c.FRC, "FRC"), visit(c.OCRA, "OCRA"), visit(c.OCRB, "OCRB"), visit(c.FICR, "FICR");
  visit(c.timerTemp, "timerTemp"), visit(c.timerRemainder, "timerRemainder");
  visit(c.DVSR, "DVSR"), visit(c.DVDNT, "DVDNT"), visit(c.DVCR, "DVCR");
  visit(c.DVDNTH, "DVDNTH"), visit(c.DVDNTL, "DVDNTL"), visit(c.DVDNTUH, "DVDNTUH");
  visit(c.DVDNTUL, "DVDNTUL");
  for (Sh2DmaChannel& ch : c.dma) {
    visit(ch.SAR, "SAR"), visit(ch.DAR, "DAR"), visit(ch.TCR, "dma TCR");
    visit(ch.CHCR, "CHCR"), visit(ch.DRCR, "DRCR");
  }
  visit(c.DMAOR, "DMAOR"), visit(c.CCR, "CCR");
  for (uint8_t& byte : c.cacheArray)
    visit(byte, "cacheArray");
}

// Distinct non-zero values in every saved field, and garbage in the record's
// padding, so reserved bytes that leak struct padding show up.
void Scramble(SH2& cpu, uint32_t seed) {
  std::mt19937 random(seed);
  // The memset below also overwrites the owner pointer and the master flag, so both are copied out
  // first and put back. cycles and timerSync keep the 0xA7 pattern, which makes them equal in any
  // two scrambled CPUs.
  Machine* owner = cpu.machine;
  const bool master = cpu.master;
  std::memset(static_cast<void*>(&cpu), 0xA7, sizeof cpu);
  cpu.machine = owner;
  cpu.master = master;
  // Left as pattern bytes, the runner would be a non-null pointer to nowhere.
  cpu.runner = nullptr;
  cpu.runnerContext = nullptr;
  SavedFields(cpu, [&](auto& field, const char*) {
    using T = std::remove_reference_t<decltype(field)>;
    // Two 32-bit draws supply 64 random bits and the cast cuts them to the field's width. A
    // one-byte field comes out zero about once in 256 tries, so the loop draws again; a zero could
    // not be told from a cleared field.
    T value = 0;
    do
      value = static_cast<T>(random() | static_cast<uint64_t>(random()) << 32);
    while (value == 0);
    field = value;
  });
}

std::vector<unsigned char> Save(SH2& cpu) {
  std::vector<unsigned char> stream;
  // The third initializer picks the direction: true here to write, false in Load to read. Both
  // start at position 0.
  Archive archive{&stream, 0, true, true};
  cpu.Serialize(archive);
  return stream;
}

bool Load(SH2& cpu, std::vector<unsigned char>& stream) {
  Archive archive{&stream, 0, false, true};
  cpu.Serialize(archive);
  // Bytes left over count as a failure too, so a section that reads fewer bytes than were saved is
  // caught.
  return archive.ok && archive.position == stream.size();
}

void ExpectSameFields(SH2& a, SH2& b) {
  std::vector<uint64_t> left, right;
  std::vector<const char*> names;
  SavedFields(a, [&](auto& field, const char* name) {
    // Each value is widened to 64 bits so that fields of different widths fit in one list. The
    // index in the failure message tells apart elements that share a name, such as the registers.
    left.push_back(field);
    names.push_back(name);
  });
  SavedFields(b, [&](auto& field, const char*) { right.push_back(field); });
  ASSERT_EQ(left.size(), right.size());
  for (size_t i = 0; i < left.size(); ++i)
    EXPECT_EQ(left[i], right[i]) << names[i] << " (field " << i << ")";
}

// Section offsets of the reserved bytes.
constexpr size_t kTimerBlock = 4 + 64 + 16 + 8 + 4 + 2 + 10 + 4 + 32;
// The timer block starts at 144 and takes 24 bytes, and the seven divider registers take 28, so
// the DMA block starts at 196.
constexpr size_t kDmaBlock = kTimerBlock + 24 + 28;
// The timer's reserved bytes are 157 to 159. A DMA channel takes 20 bytes, 17 of data and 3
// reserved, which gives 213 to 215 for the first channel and 233 to 235 for the second.
constexpr size_t kReserved[] = {kTimerBlock + 13, kTimerBlock + 14, kTimerBlock + 15,
                                kDmaBlock + 17,   kDmaBlock + 18,   kDmaBlock + 19,
                                kDmaBlock + 37,   kDmaBlock + 38,   kDmaBlock + 39};

struct Sh2State : ::testing::Test {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
};

} // namespace

TEST_F(Sh2State, ConstructionGivesPowerOnState) {
  SH2 cpu(*machine, false);
  EXPECT_EQ(cpu.sr, 0u);
  EXPECT_EQ(cpu.pc, 0u);
  EXPECT_EQ(cpu.interruptAcceptable, 1);
  EXPECT_EQ(cpu.loadedRegister, 0xFF);
  EXPECT_EQ(cpu.TIER, 0x01);
  EXPECT_EQ(cpu.TOCR, 0xE0);
  EXPECT_EQ(cpu.OCRA, 0xFFFF);
  EXPECT_EQ(cpu.OCRB, 0xFFFF);
  EXPECT_EQ(cpu.machine, machine.get());
  EXPECT_FALSE(cpu.master);
  EXPECT_EQ(cpu.runner, nullptr);
  EXPECT_EQ(cpu.runnerContext, nullptr);
  for (uint8_t byte : cpu.cacheArray)
    ASSERT_EQ(byte, 0);
}

// Scrambling first means that each zero found afterwards was put there by Reset and was not
// already present.
TEST_F(Sh2State, ResetClearsStateAndFetchesVectorsFromTheBus) {
  // Two big-endian longs: the start address 0x06004000, then the stack pointer 0x060FFFF0 that
  // ends up in R15.
  const unsigned char vectors[] = {0x06, 0x00, 0x40, 0x00, 0x06, 0x0F, 0xFF, 0xF0};
  machine->LoadRom(vectors, sizeof vectors);
  SH2& cpu = machine->master;
  Scramble(cpu, 1);
  cpu.cycles = 1234;
  cpu.timerSync = 777;
  // These are read after the scramble, since their random values are what must come through the
  // reset.
  const uint8_t loaded = cpu.loadedRegister;
  const uint8_t cache5 = cpu.cacheArray[5];
  static bool ran = false;
  cpu.runner = [](SH2&, uint64_t, void*) { return ran = true; };
  // The counters are global and keep running, so only their growth across Reset can be checked.
  const uint64_t activity = g_activity, hardware = g_hardware;

  cpu.Reset(true);

  EXPECT_EQ(cpu.pc, 0x06004000u);
  EXPECT_EQ(cpu.r[15], 0x060FFFF0u);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(cpu.r[i], 0u) << "R" << i;
  // 0xF0 sets the interrupt mask in SR to 15, its highest level.
  EXPECT_EQ(cpu.sr, 0xF0u);
  // Values joined with OR are zero only if every one of them is, so one check covers the group.
  EXPECT_EQ(cpu.pr | cpu.gbr | cpu.vbr | cpu.macl | cpu.mach, 0u);
  EXPECT_EQ(cpu.interruptPending | cpu.delaySlot | cpu.stopRequest | cpu.idle | cpu.sleeping |
                cpu.leaveRequest | cpu.pendingLevel | cpu.pendingVector | cpu.pendingSource |
                cpu.externalLevel | cpu.externalVector | cpu.nmiRequest,
            0);
  EXPECT_EQ(cpu.delayTarget | cpu.resumeBlock, 0u);
  EXPECT_EQ(cpu.cycles, 0u);
  EXPECT_EQ(cpu.interruptAcceptable, 1);
  EXPECT_EQ(cpu.ICR | cpu.IPRA | cpu.IPRB | cpu.VCRA | cpu.VCRB | cpu.VCRC | cpu.VCRD |
                cpu.VCRWDT | cpu.VCRDIV,
            0);
  EXPECT_EQ(cpu.VCRDMA0 | cpu.VCRDMA1, 0u);
  EXPECT_EQ(cpu.TIER, 0x01);
  EXPECT_EQ(cpu.FTCSR | cpu.TCR, 0);
  EXPECT_EQ(cpu.TOCR, 0xE0);
  EXPECT_EQ(cpu.FRC, 0);
  EXPECT_EQ(cpu.OCRA, 0xFFFF);
  EXPECT_EQ(cpu.OCRB, 0xFFFF);
  EXPECT_EQ(cpu.FICR | cpu.timerTemp, 0);
  EXPECT_EQ(cpu.timerRemainder, 0u);
  EXPECT_EQ(cpu.DVSR | cpu.DVDNT | cpu.DVCR | cpu.DVDNTH | cpu.DVDNTL | cpu.DVDNTUH | cpu.DVDNTUL,
            0u);
  for (const Sh2DmaChannel& ch : cpu.dma)
    EXPECT_EQ(ch.SAR | ch.DAR | ch.TCR | ch.CHCR | ch.DRCR, 0u);
  EXPECT_EQ(cpu.DMAOR, 0u);
  EXPECT_EQ(cpu.CCR, 0);
  // What a reset leaves alone.
  EXPECT_EQ(cpu.loadedRegister, loaded);
  EXPECT_EQ(cpu.timerSync, 777u);
  EXPECT_EQ(cpu.cacheArray[5], cache5);
  EXPECT_EQ(cpu.machine, machine.get());
  EXPECT_TRUE(cpu.master);
  EXPECT_NE(cpu.runner, nullptr);
  // Two slow-path bus reads.
  EXPECT_EQ(g_activity - activity, 2u);
  EXPECT_EQ(g_hardware - hardware, 2u);
}

// Both CPUs start from the same seed, so any difference after the resets comes from the argument
// or from the CPU's role. The saved bytes cover the section; the two counters outside it are
// compared separately.
TEST_F(Sh2State, SoftAndPowerOnResetAreTheSame) {
  SH2& a = machine->master;
  SH2& b = machine->slave;
  Scramble(a, 5);
  Scramble(b, 5);
  a.Reset(true);
  b.Reset(false);
  EXPECT_EQ(Save(a), Save(b));
  EXPECT_EQ(a.cycles, b.cycles);
  EXPECT_EQ(a.timerSync, b.timerSync);
}

TEST_F(Sh2State, SaveLoadRestoresEveryFieldAndSavesIdenticalBytes) {
  SH2 original(*machine, true);
  Scramble(original, 42);
  std::vector<unsigned char> stream = Save(original);
  ASSERT_EQ(stream.size(), kSh2SectionSize);
  for (size_t offset : kReserved)
    EXPECT_EQ(stream[offset], 0) << "reserved byte at " << offset;
  EXPECT_EQ(std::memcmp(stream.data(), "\x20\x32\x48\x53", 4), 0); // "SH2 " little-endian

  SH2 restored(*machine, true);
  // A different seed makes the fields differ beforehand, so a field that the load skips shows up
  // in the comparison.
  Scramble(restored, 7);
  restored.cycles = 99;
  restored.timerSync = 55;
  ASSERT_TRUE(Load(restored, stream));
  ExpectSameFields(original, restored);
  EXPECT_EQ(restored.cycles, 99u); // cycles and timerSync are not in the section
  EXPECT_EQ(restored.timerSync, 55u);
  EXPECT_EQ(Save(restored), stream);
}

// A section cut anywhere fails without touching anything past the stream.
TEST_F(Sh2State, TruncatedSectionFails) {
  SH2 source(*machine, true);
  Scramble(source, 3);
  const std::vector<unsigned char> full = Save(source);
  // Tries each length from an empty stream to one byte short. archive.ok is checked directly
  // because Load would also return false for a mere length mismatch.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<unsigned char> stream(full.begin(), full.begin() + static_cast<long>(cut));
    SH2 target(*machine, true);
    Archive archive{&stream, 0, false, true};
    target.Serialize(archive);
    ASSERT_FALSE(archive.ok) << "cut at " << cut;
    ASSERT_LE(archive.position, stream.size()) << "cut at " << cut;
  }
}

// A block that does not fit leaves all its fields as they were (none zeroed).
TEST_F(Sh2State, CutInsideABlockLeavesItsFields) {
  SH2 source(*machine, true);
  Scramble(source, 3);
  const std::vector<unsigned char> full = Save(source);

  // Keeps 154 bytes: everything before the timer block and 10 of that block's 24 bytes.
  std::vector<unsigned char> stream(full.begin(), full.begin() + kTimerBlock + 10);
  SH2 target(*machine, true);
  Scramble(target, 4);
  // Has the same seed as target, so it shows what target held before the load.
  SH2 expected(*machine, true);
  Scramble(expected, 4);
  Archive archive{&stream, 0, false, true};
  target.Serialize(archive);
  EXPECT_FALSE(archive.ok);
  EXPECT_EQ(target.pc, source.pc); // before the cut
  EXPECT_EQ(target.VCRDMA1, source.VCRDMA1);
  EXPECT_EQ(target.TIER, expected.TIER); // the timer block did not fit
  EXPECT_EQ(target.FRC, expected.FRC);
  EXPECT_EQ(target.timerRemainder, expected.timerRemainder);
  EXPECT_EQ(target.DVSR, expected.DVSR);
  EXPECT_EQ(target.dma[1].CHCR, expected.dma[1].CHCR);
  EXPECT_EQ(std::memcmp(target.cacheArray, expected.cacheArray, sizeof target.cacheArray), 0);

  // Cut in the cache array: everything else arrives, the array stays.
  std::vector<unsigned char> late(full.begin(), full.end() - 1);
  // Only the last byte is lost, yet the whole cache array has to keep its values from seed 4.
  SH2 almost(*machine, true);
  Scramble(almost, 4);
  Archive lateArchive{&late, 0, false, true};
  almost.Serialize(lateArchive);
  EXPECT_FALSE(lateArchive.ok);
  EXPECT_EQ(almost.DMAOR, source.DMAOR);
  EXPECT_EQ(almost.CCR, source.CCR);
  EXPECT_EQ(std::memcmp(almost.cacheArray, expected.cacheArray, sizeof almost.cacheArray), 0);
}

TEST_F(Sh2State, WrongTagFails) {
  SH2 source(*machine, true);
  Scramble(source, 9);
  std::vector<unsigned char> stream = Save(source);
  // Changes the last of the four tag bytes and leaves the length alone, so only the tag can make
  // the load fail.
  stream[3] = 'X';
  SH2 target(*machine, true);
  EXPECT_FALSE(Load(target, stream));
}
