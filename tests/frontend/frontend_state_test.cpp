// Save states and the reset point: a state loaded and run on matches the
// run that went on from the save point; blobs and slot files that are not
// whole states are refused and leave the running game as it was; a save
// that fails keeps the slot file it would have replaced.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "frontend/movie.h"
#include "frontend_running.h"
#include "machine/state.h"

namespace {

using Blob = std::vector<uint8_t>;
using front_test::Running;

const char kOtherVersion[] = "This state is from another version of the game program.";
// In the machine section: its tag and eight memories, then the scheduler
// values and the device records.
constexpr size_t kNowAt = 4 + 8 * 8 + 2 * 1048576 + 3 * 524288 + 2 * 262144 + 4096;
constexpr size_t kVideoRecordAt = kNowAt + 4 * 8 + 4 + 1 + 1 + 440 + 112;

std::unique_ptr<Running> Start() {
  return std::make_unique<Running>(std::function<void(port::Port&)>{}, "movie_pads");
}

// Runs frames with pads that depend only on the frame's place in the run,
// and returns the state hash after each.
std::vector<uint64_t> RunOn(port::Port& port, int frames) {
  std::vector<uint64_t> hashes;
  for (int i = 0; i < frames; ++i) {
    port.pads[0].exchange(static_cast<uint16_t>(0x0400 << (i % 3)));
    port.pads[1].exchange(static_cast<uint16_t>(i % 4 == 0 ? 0x1000 : 0));
    port.RunFrame();
    hashes.push_back(port.StateHash());
  }
  return hashes;
}

bool ReadBlob(const std::string& path, Blob& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Loading leaves "vantor: " notes on standard error when it fails.
bool QuietLoad(port::Port& port, const Blob& blob, std::string& message) {
  testing::internal::CaptureStderr();
  const bool ok = port.LoadStateData(blob, message);
  testing::internal::GetCapturedStderr();
  return ok;
}

TEST(FrontendState, ALoadedStateRunsOnLikeTheRunFromItsSavePoint) {
  std::unique_ptr<Running> saved = Start();
  RunOn(saved->port, 5);
  Blob blob;
  saved->port.SaveStateData(blob);
  const std::vector<uint64_t> fromSavePoint = RunOn(saved->port, 12);

  // The same process, after running elsewhere...
  std::string message;
  RunOn(saved->port, 7);
  ASSERT_TRUE(saved->port.LoadStateData(blob, message)) << message;
  EXPECT_EQ(RunOn(saved->port, 12), fromSavePoint);

  // ...and a machine that never ran the frames before the save.
  std::unique_ptr<Running> fresh = Start();
  ASSERT_TRUE(fresh->port.LoadStateData(blob, message)) << message;
  EXPECT_EQ(RunOn(fresh->port, 12), fromSavePoint);
  EXPECT_EQ(fresh->port.frame, 12u) << "the frame counter is no part of a state";
}

TEST(FrontendState, TheBlobStartsWithItsHeader) {
  std::unique_ptr<Running> run = Start();
  Blob blob;
  run->port.SaveStateData(blob);
  ASSERT_GT(blob.size(), 48u);
  Blob header(blob.begin(), blob.begin() + 40);
  Blob expected = {'T', 'S', 'R', 'S', 8, 0, 0, 0, 's', 'k', 'y', 'r', 'e', 'n', 'd'};
  expected.resize(40, 0);
  EXPECT_EQ(header, expected);
  EXPECT_EQ(Blob(blob.end() - 4, blob.end()), (Blob{'S', 'D', 'N', 'E'}));
}

TEST(FrontendState, BlobsThatAreNoWholeStateAreRefusedAndChangeNothing) {
  std::unique_ptr<Running> run = Start();
  RunOn(run->port, 2);
  Blob good;
  run->port.SaveStateData(good);
  RunOn(run->port, 4); // the blobs below would take the game back, were they read

  // Where the BIOS section begins: right after the machine's.
  Blob machineOnly;
  vantor::Archive archive{&machineOnly, 0, true, true};
  run->port.machine->Serialize(archive);
  const size_t biosAt = 40 + machineOnly.size();

  struct Case {
    const char* name;
    std::function<void(Blob&)> spoil;
  };
  const Case cases[] = {
      {"empty", [](Blob& b) { b.clear(); }},
      {"39 bytes with the right magic and version", [](Blob& b) { b.resize(39); }},
      {"header only", [](Blob& b) { b.resize(40); }},
      {"another magic", [](Blob& b) { b[0] ^= 1; }},
      {"another version", [](Blob& b) { b[4] = 7; }},
      {"another game", [](Blob& b) { b[8] = 'S'; }},
      {"an id without its zero byte", [](Blob& b) { b[15] = 'x'; }},
      {"a longer id", [](Blob& b) { b[15] = '2'; b[16] = '\0'; }},
      {"cut short in the machine section", [&](Blob& b) { b.resize(40 + machineOnly.size() / 2); }},
      {"the machine's tag wrong", [](Blob& b) { b[40] ^= 0xFF; }},
      {"the BIOS tag wrong, after the machine was read", [&](Blob& b) { b[biosAt] ^= 0xFF; }},
      // Well formed but impossible: no machine holds these values.
      {"the video record's V-blank flag 56", [&](Blob& b) { b[40 + kVideoRecordAt + 517] = 56; }},
      {"the frame end line changed", [&](Blob& b) { b[40 + kVideoRecordAt + 540 + 21] = 0x10; }},
      {"the high bit of the machine's time flipped", [&](Blob& b) { b[40 + kNowAt + 7] ^= 0x80; }},
      {"the BIOS clock-change flag 2", [&](Blob& b) { b[biosAt + 4] = 2; }},
      {"the BIOS clock mode 2", [&](Blob& b) { b[biosAt + 5] = 2; }},
      {"no end tag", [](Blob& b) { b.resize(b.size() - 4); }},
      {"the audio hash cut short", [](Blob& b) { b.resize(b.size() - 7); }},
      {"the end tag wrong", [](Blob& b) { b.back() ^= 0xFF; }},
  };
  const uint64_t before = run->port.StateHash();
  Blob now;
  run->port.SaveStateData(now);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blob blob = good;
    c.spoil(blob);
    std::string message;
    EXPECT_FALSE(QuietLoad(run->port, blob, message));
    EXPECT_EQ(message, kOtherVersion);
    EXPECT_EQ(run->port.StateHash(), before);
    Blob after;
    run->port.SaveStateData(after);
    EXPECT_EQ(after == now, true) << "every section as it was";
  }
  // And the game goes on as if nothing had been tried. (One front end at a
  // time: the runtime is one per process.)
  const std::vector<uint64_t> wentOn = RunOn(run->port, 5);
  run.reset();
  std::unique_ptr<Running> untouched = Start();
  RunOn(untouched->port, 2);
  RunOn(untouched->port, 4);
  EXPECT_EQ(untouched->port.StateHash(), before);
  EXPECT_EQ(RunOn(untouched->port, 5), wentOn);
}

TEST(FrontendState, AnIdWithBytesAfterItsZeroIsAccepted) {
  std::unique_ptr<Running> run = Start();
  Blob blob;
  run->port.SaveStateData(blob);
  blob[16] = 'x';
  blob[39] = 0xFF;
  std::string message;
  EXPECT_TRUE(run->port.LoadStateData(blob, message)) << message;
}

TEST(FrontendState, SlotFilesSaveAndLoad) {
  std::unique_ptr<Running> run = Start();
  RunOn(run->port, 3);
  const std::string slot = run->port.StatePath(1);
  std::string message;
  ASSERT_TRUE(run->port.SaveState(slot, message)) << message;
  Blob blob;
  run->port.SaveStateData(blob);
  Blob file;
  ASSERT_TRUE(ReadBlob(slot, file));
  EXPECT_EQ(file == blob, true);
  const std::vector<uint64_t> fromSave = RunOn(run->port, 6);
  ASSERT_TRUE(run->port.LoadState(slot, message)) << message;
  EXPECT_EQ(RunOn(run->port, 6), fromSave);
  // Only the slot file is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(run->disc.folder.path))
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST(FrontendState, SlotFilesThatCantBeUsedSayWhyAndChangeNothing) {
  std::unique_ptr<Running> run = Start();
  RunOn(run->port, 3);
  Blob good;
  run->port.SaveStateData(good);
  RunOn(run->port, 2);
  const uint64_t before = run->port.StateHash();
  struct Case {
    const char* name;
    std::string path;
    bool write; // the content is written to the path first
    std::string content;
    const char* message;
  };
  const std::string folder = run->disc.folder.path;
  const Case cases[] = {
      {"missing", folder + "/state7.bin", false, "", "There is no state in this slot."},
      {"a folder", folder, false, "", "There is no state in this slot."},
      {"empty file", folder + "/empty.bin", true, "", kOtherVersion},
      {"truncated", folder + "/cut.bin", true, std::string(good.begin(), good.begin() + good.size() / 3),
       kOtherVersion},
      {"text", folder + "/text.bin", true, "not a state at all\n", kOtherVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.write)
      std::ofstream(c.path, std::ios::binary) << c.content;
    std::string message;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run->port.LoadState(c.path, message));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(run->port.StateHash(), before);
  }
}

TEST(FrontendState, ASaveThatFailsKeepsTheSlotItWouldReplace) {
  std::unique_ptr<Running> run = Start();
  RunOn(run->port, 2);
  const std::string slot = run->port.StatePath(2);
  std::string message;
  ASSERT_TRUE(run->port.SaveState(slot, message)) << message;
  Blob kept;
  ASSERT_TRUE(ReadBlob(slot, kept));

  // A file-size limit far below a state's size makes every write of the
  // new state fail part-way, as a full disc would.
  RunOn(run->port, 2);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = run->port.SaveState(slot, message);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(message, "The state could not be written.");
  Blob after;
  ASSERT_TRUE(ReadBlob(slot, after));
  EXPECT_EQ(after == kept, true) << "the earlier state is still in its slot";
  for (const auto& entry : std::filesystem::directory_iterator(run->disc.folder.path))
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();

  EXPECT_FALSE(run->port.SaveState(run->disc.folder.File("no/such/folder/state1.bin"), message));
  EXPECT_EQ(message, "The state could not be written.");
}

// A slot name that holds no file is neither read (a pipe would stall the
// game) nor replaced (a link to /dev/null stays one), and a file too large
// to be a state is refused unread; each says why in one line.
TEST(FrontendState, SlotNamesThatHoldNoStateAreLeftAlone) {
  std::unique_ptr<Running> run = Start();
  RunOn(run->port, 2);
  Blob blob;
  run->port.SaveStateData(blob);
  EXPECT_LT(blob.size(), port::kLargestState) << "a real state fits the bound with room to spare";
  const uint64_t before = run->port.StateHash();

  const std::string pipe = run->disc.folder.File("pipe.bin");
  const std::string null = run->disc.folder.File("null.bin");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  std::filesystem::create_symlink("/dev/null", null);
  for (const auto& [path, kind] : {std::pair{pipe, "a pipe"}, std::pair{null, "a device"}}) {
    SCOPED_TRACE(path);
    std::string message;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run->port.SaveState(path, message));
    EXPECT_EQ(message, "The state could not be written.");
    EXPECT_FALSE(run->port.LoadState(path, message));
    EXPECT_EQ(message, "There is no state in this slot.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "state: cannot write '" + std::string(path == null ? "/dev/null" : path) + "': it is " + kind +
                  ", not a regular file\nstate: cannot read '" + path + "': it is " + kind +
                  ", not a regular file\n");
  }
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);

  const std::string huge = run->disc.folder.File("huge.bin");
  {
    std::ofstream out(huge, std::ios::binary);
    out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  }
  std::filesystem::resize_file(huge, port::kLargestState + 1);
  std::string message;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(run->port.LoadState(huge, message));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "state: cannot read '" + huge + "': it holds " + std::to_string(port::kLargestState + 1) +
                " bytes, more than the 8 MiB such a file may have\n");
  EXPECT_EQ(run->port.StateHash(), before);
}

TEST(FrontendState, SlotPathsLieBesideTheBackupImage) {
  struct Case {
    std::string backup;
    int slot;
    std::string path;
  };
  const Case cases[] = {
      {"/home/p/saves/backup.bin", 3, "/home/p/saves/state3.bin"},
      {"backup.bin", 3, "state3.bin"},
      {"saves/backup.bin", 0, "saves/state0.bin"},
      {"/tmp/vantor-backup-4711.bin", -2, "/tmp/state-2.bin"},
  };
  for (const Case& c : cases) {
    port::Port port;
    port.options.backup = c.backup;
    EXPECT_EQ(port.StatePath(c.slot), c.path) << c.backup;
  }
}

TEST(FrontendState, TheResetPointKeepsTheLastStateSet) {
  std::unique_ptr<Running> run = Start();
  std::string message;
  EXPECT_FALSE(run->port.GoToResetPoint(message));
  EXPECT_EQ(message, "No reset point has been set.");

  RunOn(run->port, 2);
  EXPECT_TRUE(run->port.SetResetPoint(message));
  RunOn(run->port, 3);
  EXPECT_TRUE(run->port.SetResetPoint(message));
  const std::vector<uint64_t> fromSecond = RunOn(run->port, 5);
  ASSERT_TRUE(run->port.GoToResetPoint(message)) << message;
  EXPECT_EQ(RunOn(run->port, 5), fromSecond);
  ASSERT_TRUE(run->port.GoToResetPoint(message)) << message;
  EXPECT_EQ(RunOn(run->port, 5), fromSecond) << "the reset point stays for another try";
}

// The hash of each frame in the game program's hash log, by frame number.
std::map<uint64_t, std::string> LoggedHashes(const std::string& path) {
  std::map<uint64_t, std::string> hashes;
  std::ifstream in(path);
  uint64_t frame = 0;
  std::string hash;
  while (in >> frame >> hash)
    hashes[frame] = hash;
  return hashes;
}

TEST(FrontendState, TheProgramsStateListsAndResetTestGoBackInTime) {
  front_test::PatternDisc disc({}, "movie_pads");
  const std::string log = disc.folder.File("hashes.txt");
  const std::string state = disc.folder.File("at3.bin");
  const front_test::AppResult app = front_test::RunApp(
      disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", "20", "--hash-log", log, "--state-save",
                         "3:" + state, "--state-load", "8:" + state, "--reset-test", "12:16"});
  ASSERT_EQ(app.status, 0) << app.err;
  EXPECT_TRUE(std::filesystem::exists(state));
  const std::map<uint64_t, std::string> hashes = LoggedHashes(log);
  ASSERT_EQ(hashes.size(), 20u);
  // Loaded before frame 8's machine frame: frame 8 runs as frame 3 did.
  for (uint64_t i = 0; i < 4; ++i)
    EXPECT_EQ(hashes.at(9 + i), hashes.at(4 + i)) << i;
  // The reset point set before frame 12, gone back to before frame 16.
  for (uint64_t i = 0; i < 4; ++i)
    EXPECT_EQ(hashes.at(17 + i), hashes.at(13 + i)) << i;
  EXPECT_NE(hashes.at(9), hashes.at(8));
}

} // namespace
