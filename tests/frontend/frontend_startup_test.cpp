// The front end's start-up and shut-down: what Init wires to the machine and
// the runtime, the backup image it chooses, its failures, and the order of
// the shut-down reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "frontend_fixture.h"
#include "runtime/game.h"

namespace {

using front_test::PatternDisc;

// Starts the front end headless on a small pattern disc, then compares its public state, its files
// and the text it prints to stderr with exact expectations. Started runs Init in its constructor
// and keeps the result and the captured text, so a start that is meant to fail can be examined
// too. It doesn't shut the port down, so a test whose start succeeds calls Shutdown itself. Tests
// that need further options fill in a port::Port by hand before Init. Googletest allows one stderr
// capture at a time, so each is read out before the next begins. The last two tests check free
// functions and start nothing.
struct Started {
  port::Port port;
  std::string err;
  bool ok = false;

  Started(const std::string& disc, const std::string& backup) {
    port.options.disc = disc;
    port.options.backup = backup;
    port.options.headless = true;
    // The capture ends right after Init, so err holds start-up text only and the caller is free to
    // open a capture of its own.
    testing::internal::CaptureStderr();
    ok = port.Init();
    err = testing::internal::GetCapturedStderr();
  }
};

TEST(FrontendStartup, EveryImageKindStartsAndTheCallbacksReachTheDisc) {
  // One audio track of four raw 2,352-byte sectors, all 0x11. Of the three images only the cue
  // sheet gives access to it.
  PatternDisc disc({std::vector<uint8_t>(2352 * 4, 0x11)});
  for (const std::string& path : {disc.paths.iso, disc.paths.cue, disc.paths.raw}) {
    SCOPED_TRACE(path);
    Started s(path, disc.folder.File("saves/backup.bin"));
    ASSERT_TRUE(s.ok) << s.err;
    port::Port& port = s.port;
    vantor::machine::Machine& machine = *port.machine;

    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(machine.tracks.size(), port.files.image.tracks.size());
    for (size_t i = 0; i < machine.tracks.size(); ++i) {
      const auto& track = port.files.image.tracks[i];
      EXPECT_EQ(machine.tracks[i].number, track.number);
      // In a CD's table of contents, bit 2 of the control value marks a data track, hence 4 for
      // data and 0 for audio.
      EXPECT_EQ(machine.tracks[i].control, track.audio ? 0 : 4);
      EXPECT_EQ(machine.tracks[i].startFad, track.firstFad);
      EXPECT_EQ(machine.tracks[i].endFad, track.lastFad);
    }
    EXPECT_EQ(machine.leadOut, port.files.image.leadOut);
    EXPECT_EQ(port.renderer, machine.renderer.get());

    // Data sectors by frame address: nothing below 150, the user data above.
    std::vector<uint8_t> want(2048), got(2048, 0xEE);
    // ReadSector counts from the start of the image, the callbacks by frame address, which is 150
    // higher: sector 16 is frame 166, and 149 lies just below sector 0.
    ASSERT_TRUE(port.files.ReadSector(16, want.data()));
    EXPECT_FALSE(machine.readSector(149, got.data()));
    // The 0xEE filling shows that a refused read leaves the caller's buffer untouched.
    EXPECT_EQ(got, std::vector<uint8_t>(2048, 0xEE));
    EXPECT_FALSE(vantor::ReadDiscSector(0, got.data()));
    ASSERT_TRUE(machine.readSector(166, got.data()));
    EXPECT_EQ(got, want);
    // Cleared so that the next match has to come from the runtime's own read, not from the bytes
    // the machine's callback left here.
    got.assign(2048, 0);
    ASSERT_TRUE(vantor::ReadDiscSector(166, got.data()));
    EXPECT_EQ(got, want);

    // Disc files by name, letter case aside.
    std::vector<uint8_t> file;
    ASSERT_TRUE(vantor::ReadDiscFile("data.bin", file));
    // 5,000 bytes is two full sectors and 904 bytes of a third, so the result must have the file's
    // own length, not one rounded up to 6,144.
    EXPECT_EQ(file, std::vector<uint8_t>(5000, 0x77));
    EXPECT_FALSE(vantor::ReadDiscFile("none.bin", file));

    // Pads: port number taken modulo 2, the three low bits never set.
    port.pads[0].exchange(0x1234);
    port.pads[1].exchange(0xFFFF);
    // 0x1234 loses its low bits 100 and becomes 0x1230; 0xFFFF becomes 0xFFF8. Port 3 then gives
    // pad 1, and port 2 gives pad 0.
    EXPECT_EQ(machine.readPad(0), 0x1230);
    EXPECT_EQ(machine.readPad(1), 0xFFF8);
    EXPECT_EQ(machine.readPad(3), 0xFFF8);
    EXPECT_EQ(vantor::ReadPad(2), 0x1230);

    // Raw audio sectors by frame address: only inside an audio track.
    const bool hasAudio = path != disc.paths.iso && path != disc.paths.raw;
    std::vector<uint8_t> raw(2352, 0);
    for (const auto& track : port.files.image.tracks) {
      // A frame well inside the track, so the answer depends on the track's kind and not on how
      // its borders are treated.
      const uint32_t middle = (track.firstFad + track.lastFad) / 2;
      EXPECT_EQ(port.ReadAudioAt(middle, raw.data()), track.audio != 0);
    }
    EXPECT_FALSE(port.ReadAudioAt(port.files.image.leadOut + 10, raw.data()));
    if (hasAudio) {
      const auto& audio = port.files.image.tracks.back();
      ASSERT_EQ(audio.audio, 1);
      // lastFad is inclusive: the frame it names still belongs to the track and must be readable.
      ASSERT_TRUE(port.ReadAudioAt(audio.lastFad, raw.data()));
      EXPECT_EQ(raw, std::vector<uint8_t>(2352, 0x11));
    }

    // Headless without a video choice draws in software: a black picture.
    EXPECT_EQ(machine.renderer->active, 1);
    EXPECT_EQ(machine.renderer->gpu, 0);
    EXPECT_FALSE(port.gpu);
    EXPECT_EQ(port.gpuDevice, nullptr);

    testing::internal::CaptureStderr();
    port.Shutdown();
    testing::internal::GetCapturedStderr();
  }
}

TEST(FrontendStartup, FailuresSayWhatWentWrong) {
  test_disc::TempFolder folder;
  const std::string junk = folder.File("junk.iso");
  {
    std::FILE* file = std::fopen(junk.c_str(), "wb");
    // Twenty zeroed sectors reach past sector 16, where an ISO 9660 volume descriptor would start.
    // The file is therefore long enough, but has no file system in it.
    std::vector<uint8_t> zeros(2048 * 20, 0);
    std::fwrite(zeros.data(), 1, zeros.size(), file);
    std::fclose(file);
  }
  // The first line is the program's own; the second is the reader's reason.
  struct Case {
    std::string path;
    // A part of the reader's line. For the zeroed image it is just the common prefix, so that case
    // leaves the wording open.
    std::string reason;
  };
  const Case cases[] = {
      {junk, "disc: "},
      {folder.File("missing.cue"), "does not exist"},
      {folder.path, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Started s(c.path, folder.File("backup.bin"));
    EXPECT_FALSE(s.ok);
    const std::string first = "Cannot read '" + c.path + "' as a Saturn disc image\n";
    // ASSERT, because the next line cuts the text at this length.
    ASSERT_EQ(s.err.substr(0, first.size()), first);
    const std::string reason = s.err.substr(first.size());
    // rfind with position 0 can match only at the very start, which makes it a starts-with test.
    EXPECT_EQ(reason.rfind("disc: ", 0), 0u) << reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // Exactly one line break here means the whole failure takes two lines.
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
  }
}

TEST(FrontendStartup, BiosOptionIsOnlyNoted) {
  PatternDisc disc;
  port::Port port;
  port.options.disc = disc.paths.iso;
  port.options.backup = disc.folder.File("backup.bin");
  port.options.headless = true;
  port.options.bios = "saturn.bin";
  testing::internal::CaptureStderr();
  ASSERT_TRUE(port.Init());
  // The whole text is compared, so a headless start with a given backup path must print nothing
  // besides this note.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "(--bios is not used: this build has its own start-up code)\n");
  testing::internal::CaptureStderr();
  port.Shutdown();
  testing::internal::GetCapturedStderr();
}

TEST(FrontendStartup, BackupFolderIsMadeAndATemporaryImageGoesAtExit) {
  PatternDisc disc;
  {
    // Two folder levels, so Init has to make the parents as well as the last folder.
    const std::string backup = disc.folder.File("player/saves/backup.bin");
    Started s(disc.paths.iso, backup);
    ASSERT_TRUE(s.ok) << s.err;
    EXPECT_TRUE(std::filesystem::is_directory(disc.folder.File("player/saves")));
    EXPECT_FALSE(s.port.temporaryBackup);
    testing::internal::CaptureStderr();
    s.port.Shutdown();
    testing::internal::GetCapturedStderr();
  }
  std::filesystem::path temporary;
  {
    // A headless run's image lies in a new folder of its own in the
    // temporary folder, which only this user can open.
    Started s(disc.paths.iso, "");
    ASSERT_TRUE(s.ok) << s.err;
    EXPECT_TRUE(s.port.temporaryBackup);
    // Init writes the path it chose back into the options; that is how the test learns it.
    temporary = s.port.options.backup;
    EXPECT_EQ(temporary.filename(), "backup.bin");
    EXPECT_EQ(temporary.parent_path().parent_path(), std::filesystem::temp_directory_path());
    EXPECT_EQ(temporary.parent_path().filename().string().rfind("vantor-", 0), 0u) << temporary;
    // An exact comparison: any permission for group or others fails it.
    EXPECT_EQ(std::filesystem::status(temporary.parent_path()).permissions(), std::filesystem::perms::owner_all);
    {
      // Started while the first one is still running, so both folders exist at once and the names
      // have to differ.
      Started other(disc.paths.iso, "");
      ASSERT_TRUE(other.ok) << other.err;
      EXPECT_NE(other.port.options.backup, s.port.options.backup) << "each run has its own";
      testing::internal::CaptureStderr();
      other.port.Shutdown();
      testing::internal::GetCapturedStderr();
    }
    testing::internal::CaptureStderr();
    s.port.Shutdown();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_FALSE(std::filesystem::exists(temporary.parent_path()));
  }
  {
    // A state saved into a slot beside it keeps the folder.
    Started s(disc.paths.iso, "");
    ASSERT_TRUE(s.ok) << s.err;
    // The slot's path lies in the same temporary folder as the backup image.
    const std::filesystem::path slot = s.port.StatePath(1);
    std::string message;
    ASSERT_TRUE(s.port.SaveState(slot.string(), message)) << message;
    testing::internal::CaptureStderr();
    s.port.Shutdown();
    testing::internal::GetCapturedStderr();
    // Shutdown still deletes the image, but the folder now holds the slot and has to stay.
    EXPECT_FALSE(std::filesystem::exists(s.port.options.backup));
    EXPECT_TRUE(std::filesystem::exists(slot));
    // Shutdown left this folder in place on purpose, so the test clears it away itself.
    std::filesystem::remove_all(slot.parent_path());
  }
  std::string chosen;
  {
    // A start-up that fails after the backup was chosen leaves no image behind.
    port::Port port;
    port.options.disc = disc.paths.iso;
    port.options.headless = true;
    // The movie is read after the backup path is chosen, so this missing file fails Init at a
    // point where there is already something to clean up.
    port.options.movie = disc.folder.File("no-movie.txt");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.Init());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot read the movie '" + port.options.movie + "'\n");
    // Copied out because the port is gone at the end of this block. Shutdown isn't called here, so
    // the clean-up must not depend on it.
    chosen = port.options.backup;
    // With an empty path the last check would pass without testing anything.
    ASSERT_FALSE(chosen.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(chosen).parent_path()));
}

// A backup path that holds no image stops the start with one line and is
// left as it stands: /dev/null stays a device, a pipe stalls nothing.
TEST(FrontendStartup, BackupNamesThatHoldNoImageStopTheStart) {
  PatternDisc disc;
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. An Init that
  // simply opened the path would hang the test.
  ASSERT_EQ(mkfifo(disc.folder.File("pipe.bin").c_str(), 0666), 0);
  std::filesystem::create_symlink("/dev/null", disc.folder.File("null.bin"));
  struct Case {
    std::string path;
    const char* kind;
    std::filesystem::file_type type;
  };
  const Case cases[] = {
      {disc.folder.File("pipe.bin"), "a pipe", std::filesystem::file_type::fifo},
      {disc.folder.File("null.bin"), "a device", std::filesystem::file_type::character},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Started s(disc.paths.iso, c.path);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.err, "backup: cannot read '" + c.path + "': it is " + c.kind + ", not a regular file\n");
    // status follows symbolic links, so for null.bin this is the type of the device behind the
    // link.
    EXPECT_EQ(std::filesystem::status(c.path).type(), c.type);
  }
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);

  // A damaged image is kept beside the new one and the game starts.
  const std::string damaged = disc.folder.File("damaged.bin");
  // The temporary stream closes at the end of the statement, so the text is on disk before Init
  // looks. It is far shorter than the 32,768 bytes of a full image.
  std::ofstream(damaged, std::ios::binary) << "BackUpRam Formal and the saves behind it";
  Started s(disc.paths.iso, damaged);
  ASSERT_TRUE(s.ok) << s.err;
  EXPECT_NE(s.err.find("kept it as '" + damaged + ".damaged-1'"), std::string::npos) << s.err;
  // The copy must hold the old bytes unchanged, so that a player's saves could still be recovered
  // from it.
  EXPECT_EQ(front_test::ReadText(damaged + ".damaged-1"), "BackUpRam Formal and the saves behind it");
  testing::internal::CaptureStderr();
  s.port.Shutdown();
  testing::internal::GetCapturedStderr();
}

// A recording run checks first that its block database can be written at
// the end: a run that could not keep its blocks does not start.
TEST(FrontendStartup, ABlockDatabaseThatCantBeWrittenStopsTheStart) {
  PatternDisc disc;
  ASSERT_EQ(mkfifo(disc.folder.File("pipe.txt").c_str(), 0666), 0);
  // Two ways to be unwritable: the folder doesn't exist, or the name belongs to a pipe.
  const std::string cases[] = {disc.folder.File("missing/blocks.txt"), disc.folder.File("pipe.txt")};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    port::Port port;
    port.options.disc = disc.paths.iso;
    port.options.backup = disc.folder.File("backup.bin");
    port.options.headless = true;
    port.options.recordBlocks = path;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(port.Init());
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the text up to the path is fixed; the reason after the colon may vary.
    EXPECT_EQ(err.rfind("vantor: cannot record blocks: cannot write '" + path + "': ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// A windowed run without --backup keeps its saves and state slots in the
// player's folder, where the launcher keeps them, and says so.
TEST(FrontendStartup, AWindowedRunKeepsItsSavesInThePlayersFolder) {
  PatternDisc disc;
  const std::string home = disc.folder.File("player");
  const char* before = std::getenv("SKYREND_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = before != nullptr ? before : "";
  setenv("SKYREND_HOME", home.c_str(), 1);
  {
    port::Port port;
    port.options.disc = disc.paths.iso;
    port.options.video = "software"; // no window is needed to start
    testing::internal::CaptureStderr();
    const bool ok = port.Init();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    const std::string backup = home + "/saves/backup.bin";
    EXPECT_EQ(port.options.backup, backup);
    EXPECT_FALSE(port.temporaryBackup);
    EXPECT_EQ(err, "backup: the saves are kept in '" + backup + "'\n");
    EXPECT_EQ(port.StatePath(1), home + "/saves/state1.bin");
    testing::internal::CaptureStderr();
    port.Shutdown();
    testing::internal::GetCapturedStderr();
    // 32,768 bytes is the size of the Saturn's internal backup memory.
    EXPECT_EQ(std::filesystem::file_size(backup), 32768u) << "the image stays after the run";
  }
  // Tests the pointer, not the copy, since a variable set to an empty string differs from one that
  // was not set.
  if (before != nullptr)
    setenv("SKYREND_HOME", saved.c_str(), 1);
  else
    unsetenv("SKYREND_HOME");
}

TEST(FrontendStartup, ShutdownReportsInOrderAndDumpsTheRam) {
  PatternDisc disc;
  Started s(disc.paths.iso, disc.folder.File("backup.bin"));
  ASSERT_TRUE(s.ok) << s.err;
  port::Port& port = s.port;
  // Set after Init, because these two take effect in Shutdown.
  port.options.stats = true;
  port.options.dumpRam = disc.folder.File("ram_");
  // The index is the command code and the value its count: 3 at 0x10 is reported as "10 x3", and
  // codes with no count are left out.
  port.machine->smpcCommands[0x10] = 3;
  port.machine->smpcCommands[0x19] = 1;
  port.machine->cdCommands[0x00] = 12;
  port.machine->ramHigh[0] = 0xAB;
  // The last byte of the 1 MiB low RAM; with the first byte of the high RAM above, it shows that a
  // dump starts and ends in the right place.
  port.machine->ramLow[0xFFFFF] = 0xCD;
  port.machine->master.pc = 0x06004010;
  port.machine->master.r[15] = 0x06002000;
  port.machine->slave.pr = 0x1234;

  testing::internal::CaptureStderr();
  port.Shutdown();
  const std::string err = testing::internal::GetCapturedStderr();

  const size_t hardware = err.find("hardware: SMPC commands: 10 x3 19 x1; CD drive commands: 00 x12\n");
  const size_t video = err.find("video: ");
  const size_t master = err.find("master PC=06004010 PR=");
  const size_t slave = err.find("slave  PC=");
  // All four positions are checked first, since npos would make the order comparisons below
  // meaningless.
  ASSERT_NE(hardware, std::string::npos) << err;
  ASSERT_NE(video, std::string::npos) << err;
  ASSERT_NE(master, std::string::npos) << err;
  ASSERT_NE(slave, std::string::npos) << err;
  EXPECT_LT(hardware, video);
  EXPECT_LT(video, master);
  EXPECT_LT(master, slave);
  // Searched from the master line on; r[15] is the last register printed, so a line break follows
  // it.
  EXPECT_NE(err.find(" 06002000\n", master), std::string::npos);
  EXPECT_NE(err.find("PR=00001234 R:", slave), std::string::npos);

  const std::string high = front_test::ReadText(disc.folder.File("ram_high.bin"));
  const std::string low = front_test::ReadText(disc.folder.File("ram_low.bin"));
  ASSERT_EQ(high.size(), 1u << 20);
  ASSERT_EQ(low.size(), 1u << 20);
  // char may be signed, in which case 0xAB would read as a negative number and never match.
  EXPECT_EQ(static_cast<uint8_t>(high[0]), 0xAB);
  EXPECT_EQ(static_cast<uint8_t>(low[0xFFFFF]), 0xCD);
}

TEST(FrontendStartup, PicturesAndSamplesGoWhereTheyShould) {
  PatternDisc disc;
  Started s(disc.paths.iso, disc.folder.File("backup.bin"));
  ASSERT_TRUE(s.ok) << s.err;
  port::Port& port = s.port;

  // Two pixels more than a 2 by 2 picture needs; they must not end up in the stored copy.
  const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
  port.Present(pixels, 2, 2);
  EXPECT_EQ(port.picture, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(port.pictureWidth, 2u);
  EXPECT_EQ(port.pictureHeight, 2u);
  EXPECT_EQ(port.pictureSerial, 1u);

  // The sample sink sees every sample; the hash depends on the order of
  // the channels and of the samples.
  struct Heard {
    std::vector<std::pair<int16_t, int16_t>> samples;
  } heard;
  port.audioUser = &heard;
  // The lambda captures nothing and finds its list through the user pointer set above.
  port.audioSink = [](int16_t left, int16_t right, void* user) {
    static_cast<Heard*>(user)->samples.push_back({left, right});
  };
  // One sample goes through the sound chip's callback and the next straight to TakeSample; both
  // must reach the same sink and the same hash.
  port.machine->chip->sampleSink(-1, 2);
  port.TakeSample(3, -4);
  EXPECT_EQ(heard.samples, (std::vector<std::pair<int16_t, int16_t>>{{-1, 2}, {3, -4}}));
  // The 64-bit FNV-1a constants, applied here to whole 16-bit samples, left before right. As
  // unsigned values -1 is 0xFFFF and -4 is 0xFFFC.
  const uint64_t prime = 0x100000001b3ull;
  uint64_t hash = 0xcbf29ce484222325ull;
  hash = ((hash ^ 0xFFFF) * prime ^ 2) * prime;
  hash = ((hash ^ 3) * prime ^ 0xFFFC) * prime;
  EXPECT_EQ(port.audioHash, hash);

  testing::internal::CaptureStderr();
  port.Shutdown();
  testing::internal::GetCapturedStderr();
}

TEST(FrontendStartup, WidescreenColumnsFollowTheAspect) {
  struct Case {
    float aspect;
    // Extra columns on each side of the picture, not in total.
    uint32_t columns;
    uint32_t outputWidth;
    float pictureAspect;
  };
  // The rows fit columns = aspect * 132 - 176, rounded: 16:9 gives 58.67, so 59. 1.34 would give
  // 0.88 but must yield none, so aspects that close to 4:3 count as 4:3. 1e30 must be capped
  // before it becomes an integer, as converting a float that is out of range is undefined.
  const Case cases[] = {
      {16.0f / 9.0f, 59, 940, 1.780303f},
      {4.0f / 3.0f, 0, 704, 4.0f / 3.0f},
      {1.34f, 0, 704, 4.0f / 3.0f},
      {21.0f / 9.0f, 132, 1232, 2.3333333f},
      {32.0f / 9.0f, 293, 1876, 3.5530303f},
      {10.0f, 304, 1920, 3.6363637f}, // the widest margin the renderer draws
      {1e30f, 304, 1920, 3.6363637f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const uint32_t columns = port::WideColumns(c.aspect);
    EXPECT_EQ(columns, c.columns);
    // For 59 columns this is 4 * 235 = 940; without any it is 704.
    EXPECT_EQ(4 * (176 + columns), c.outputWidth);
    if (columns != 0) {
      // The picture aspect is (176 + columns) / 132: 235 / 132 is 1.780303, slightly off 16:9
      // because columns are whole.
      EXPECT_NEAR(port::WidePictureAspect(columns), c.pictureAspect, 1e-5);
    }
  }
}

TEST(FrontendStartup, SyncPointsAreHexadecimalAddresses) {
  struct Case {
    // Null stands for a setting that isn't there and gives no points, like an empty text.
    const char* text;
    std::vector<uint32_t> points;
  };
  // Spaces and empty items between commas are skipped. Text that isn't a hexadecimal number gives
  // a single 0: in "600;700" the semicolon doesn't separate, so 0x600 is read and the rest becomes
  // 0.
  const Case cases[] = {
      {nullptr, {}},
      {"", {}},
      {"6001000, 6002000", {0x6001000, 0x6002000}},
      {"600;700", {0x600, 0}},
      {"10,, 20 ,", {0x10, 0x20}},
      {"zz", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    EXPECT_EQ(port::ParseSyncPoints(c.text), c.points);
  }
}

} // namespace
