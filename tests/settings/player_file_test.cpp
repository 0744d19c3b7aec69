// Reading and replacing the player's files: whatever stands under the name
// (a folder, a device, a pipe), however the write fails (a full disc, a
// folder that takes no new files), the old file is there whole afterwards,
// nothing is left beside it, and the reason is one clear line.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "scratch.h"
#include "settings/player_file.h"
#include "support/file_size_limit.h"
#include "support/plain_user.h"

namespace {

using settings_test::Scratch;

class PlayerFile : public Scratch {
protected:
  // The names that are no regular file: a folder, a pipe, a link to
  // /dev/null and, where the test may make one, a device node of its own.
  struct Odd {
    std::string what;
    std::filesystem::path path;
    mode_t type; // what stands there, after the link
  };
  std::vector<Odd> OddNames() {
    std::vector<Odd> odd;
    std::filesystem::create_directory(File("folder"));
    odd.push_back({"a folder", File("folder"), S_IFDIR});
    EXPECT_EQ(::mkfifo(File("pipe").c_str(), 0666), 0);
    odd.push_back({"a pipe", File("pipe"), S_IFIFO});
    std::filesystem::create_symlink("/dev/null", File("null"));
    odd.push_back({"a link to /dev/null", File("null"), S_IFCHR});
    if (::mknod(File("zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0)
      odd.push_back({"a device node", File("zero"), S_IFCHR});
    return odd;
  }
  static mode_t TypeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
  }
};

TEST_F(PlayerFile, NamesThatAreNoFileAreNeitherReadNorReplaced) {
  for (const Odd& odd : OddNames()) {
    SCOPED_TRACE(odd.what);
    const int entries = Entries();
    std::string message;
    // A pipe without a writer would stall a reader that opened it.
    std::string text = "old";
    EXPECT_FALSE(recomp::ReadFile(odd.path, 1024, text, message));
    EXPECT_EQ(text, "old");
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;

    EXPECT_FALSE(recomp::CanReplaceFile(odd.path, message));
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_FALSE(recomp::ReplaceFile(odd.path, std::string_view("new"), message));
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_EQ(TypeOf(odd.path), odd.type) << "what stands there stays";
    EXPECT_EQ(Entries(), entries) << "no file is left beside it";
  }
  EXPECT_EQ(TypeOf("/dev/null"), mode_t{S_IFCHR});
}

TEST_F(PlayerFile, ReadsTakeEveryByteUpToTheLimit) {
  const std::string bytes("a\0b\r\n\xff", 6);
  Write(File("blob.bin"), bytes);
  std::string message = "old";
  std::vector<uint8_t> out = {9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(recomp::ReadFile(File("blob.bin"), 6, out, message));
  EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(message, "");

  // One byte over the limit is refused and leaves the buffer; the start of
  // a longer file can still be read.
  std::vector<uint8_t> kept = {1, 2, 3};
  EXPECT_FALSE(recomp::ReadFile(File("blob.bin"), 5, kept, message));
  EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_NE(message.find("more than the 5 bytes"), std::string::npos) << message;
  ASSERT_TRUE(recomp::ReadFileStart(File("blob.bin"), 3, kept, message));
  EXPECT_EQ(kept, (std::vector<uint8_t>{'a', 0, 'b'}));

  // A large file is refused by its size, before anything is read.
  const int fd = ::open(File("huge.ini").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{16} << 20), 0);
  ::close(fd);
  std::string text;
  EXPECT_FALSE(recomp::ReadFile(File("huge.ini"), uint64_t{4} << 20, text, message));
  EXPECT_EQ(message, "cannot read '" + File("huge.ini").string() + "': it holds 16 MiB, more than the 4 MiB such a "
                     "file may have");
  EXPECT_EQ(text, "");

  // Nothing there: false without a message.
  EXPECT_FALSE(recomp::ReadFile(File("missing.bin"), 100, kept, message));
  EXPECT_EQ(message, "");
}

TEST_F(PlayerFile, AFullDiscKeepsTheOldFileAndLeavesNothingBeside) {
  Write(File("settings.ini"), "old\n");
  std::string message;
  bool ok = true;
  {
    testing_support::FileSizeLimit limit(100);
    ok = recomp::ReplaceFile(File("settings.ini"), std::string(1000, 'x'), message);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "cannot write '" + File("settings.ini").string() + "': " + std::strerror(EFBIG));
  EXPECT_EQ(Read(File("settings.ini")), "old\n");
  EXPECT_EQ(Entries(), 1);
  // Room again: the new text takes the old file's place.
  ASSERT_TRUE(recomp::ReplaceFile(File("settings.ini"), std::string_view("new\n"), message)) << message;
  EXPECT_EQ(Read(File("settings.ini")), "new\n");
  EXPECT_EQ(Entries(), 1);
}

// As a user whom permissions bind: a file that may be written in a folder
// that takes no new files is said to be just that; a read-only file stays.
TEST_F(PlayerFile, FoldersAndFilesThatMayNotBeWrittenAreSaidSo) {
  struct stat above {};
  if (::stat(dir.parent_path().c_str(), &above) != 0 || (above.st_mode & S_IXOTH) == 0)
    GTEST_SKIP() << "the temporary folder " << dir.parent_path() << " is closed to other users";
  ::chmod(dir.c_str(), 0755);
  const std::filesystem::path lockedFolder = File("locked");
  std::filesystem::create_directory(lockedFolder);
  const std::filesystem::path writable = lockedFolder / "backup.bin";
  Write(writable, "saves");
  ::chmod(writable.c_str(), 0666);
  ::chmod(lockedFolder.c_str(), 0555);
  const std::filesystem::path readOnly = File("read-only.ini");
  Write(readOnly, "kept");
  ::chmod(readOnly.c_str(), 0444);

  const std::string problems = testing_support::RunAsPlainUser([&]() -> std::string {
    std::string result;
    std::string message;
    if (recomp::CanReplaceFile(writable, message) || recomp::ReplaceFile(writable, std::string_view("new"), message))
      result += "the file in the locked folder was taken as replaceable; ";
    if (message.find("the file may be written but its folder '" + lockedFolder.string() + "' takes no new files") ==
        std::string::npos)
      result += "unclear message: " + message + "; ";
    if (recomp::ReplaceFile(readOnly, std::string_view("new"), message))
      result += "the read-only file was replaced; ";
    if (message.find(std::strerror(EACCES)) == std::string::npos)
      result += "unclear message: " + message + "; ";
    return result;
  });
  ::chmod(lockedFolder.c_str(), 0755);
  if (problems == testing_support::kNoPlainUser)
    GTEST_SKIP() << problems;
  EXPECT_EQ(problems, "");
  EXPECT_EQ(Read(writable), "saves");
  EXPECT_EQ(Read(readOnly), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lockedFolder), {}), 1);
}

TEST_F(PlayerFile, ReplacingKeepsTheLinkThePermissionsAndMakesMissingFiles) {
  Write(File("real.bin"), "old");
  ::chmod(File("real.bin").c_str(), 0604);
  std::filesystem::create_symlink("real.bin", File("link.bin"));
  std::string message;
  ASSERT_TRUE(recomp::ReplaceFile(File("link.bin"), std::string_view("new"), message)) << message;
  EXPECT_TRUE(std::filesystem::is_symlink(File("link.bin")));
  EXPECT_EQ(Read(File("real.bin")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(File("real.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  // A link to a file that is not there yet makes that file.
  std::filesystem::create_symlink("later.bin", File("dangling.bin"));
  const std::vector<uint8_t> bytes = {0, 1, 2};
  ASSERT_TRUE(recomp::ReplaceFile(File("dangling.bin"), bytes, message)) << message;
  EXPECT_EQ(Read(File("later.bin")), std::string("\0\1\2", 3));
  EXPECT_TRUE(std::filesystem::is_symlink(File("dangling.bin")));

  EXPECT_FALSE(recomp::ReplaceFile(File("no/such/folder/x.bin"), std::string_view("x"), message));
  EXPECT_NE(message.find("cannot make a file in"), std::string::npos) << message;
  EXPECT_EQ(Entries(), 4); // the two files and the two links
}

} // namespace
