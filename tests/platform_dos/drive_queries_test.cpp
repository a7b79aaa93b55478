// What a caller asks of a drive before it writes: the free space (as INT 21h function
// 36h gives it), whether a path is a directory, and whether files can be made in it.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "support/drives/temp_drives.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::int64_t HostFreeBytes(const fs::path& folder) {
  struct statvfs info {};
  EXPECT_EQ(::statvfs(folder.c_str(), &info), 0);
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

void ExpectDosError(const std::function<void()>& operation, DosErrorCode code, const std::string& what) {
  try {
    operation();
    ADD_FAILURE() << what << ": no error";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), code) << what << ": " << error.what();
    EXPECT_FALSE(error.reason().empty()) << what;
  }
}

TEST(DriveQueryTest, FreeSpaceIsTheHostsRoomForAMappedDriveAndNoneOnAWriteProtectedOne) {
  test::TempDrives drives("CD", "D");
  drives.MakeHostDir('C', "KV");
  DosFiles& files = drives.files();
  for (const char* path : {"C:", "c:", "C:\\", "C:\\KV", "c:\\kv\\", "", "KV"}) {
    SCOPED_TRACE(path);
    // Other programs on the machine write meanwhile: the answer lies between two
    // readings of the host's own, give or take what they may write in between.
    const std::int64_t before = HostFreeBytes(drives.DriveDir('C'));
    const std::int64_t free = files.FreeSpace(path);
    const std::int64_t after = HostFreeBytes(drives.DriveDir('C'));
    constexpr std::int64_t kSlack = 64LL << 20;
    EXPECT_GT(free, 0);
    EXPECT_GE(free, std::min(before, after) - kSlack);
    EXPECT_LE(free, std::max(before, after) + kSlack);
  }
  EXPECT_EQ(files.FreeSpace("D:"), 0);
  EXPECT_EQ(files.FreeSpace("d:\\"), 0);
  ExpectDosError([&] { files.FreeSpace("E:"); }, DosErrorCode::kInvalidDrive, "unmapped");
  ExpectDosError([&] { files.FreeSpace("1:"); }, DosErrorCode::kInvalidDrive, "no letter");
}

TEST(DriveQueryTest, IsDirectoryTellsAnExistingDirectoryFromAnythingElse) {
  test::TempDrives drives("C");
  drives.WriteHostFile('C', "Kv/KV.EXE", "MZ");
  drives.MakeHostDir('C', "Kv/Sub");
  DosFiles& files = drives.files();
  struct Case {
    const char* path;
    bool directory;
  };
  const Case cases[] = {
      {"C:\\", true},           {"C:", true},           {"C:\\KV", true},          {"c:\\kv\\", true},
      {"\\KV\\SUB", true},      {"KV\\SUB\\..", true},  {"C:\\KV\\KV.EXE", false}, {"C:\\KV\\NEW", false},
      {"C:\\NO\\SUCH", false},  {"C:\\KV\\NUL", false}, {"E:\\", false},           {"C:\\KV\\A*", false},
      {"C:\\LONGNAMEHERE", false},
  };
  for (const Case& c : cases) EXPECT_EQ(files.IsDirectory(c.path), c.directory) << c.path;
}

TEST(DriveQueryTest, AnExistingDirectoryThatCannotBeWrittenIsSaidToBeSoWithWhy) {
  test::TempDrives drives("CD", "D");
  drives.MakeHostDir('C', "KV");
  drives.WriteHostFile('C', "FILE.TXT", "x");
  drives.MakeHostDir('D', "KV");
  DosFiles& files = drives.files();
  EXPECT_NO_THROW(files.RequireWritableDirectory("C:\\KV"));
  EXPECT_NO_THROW(files.RequireWritableDirectory("C:\\"));
  ExpectDosError([&] { files.RequireWritableDirectory("D:\\KV"); }, DosErrorCode::kWriteProtected, "read-only drive");
  ExpectDosError([&] { files.RequireWritableDirectory("C:\\NEW"); }, DosErrorCode::kPathNotFound, "missing");
  ExpectDosError([&] { files.RequireWritableDirectory("C:\\FILE.TXT"); }, DosErrorCode::kPathNotFound, "a file");
  try {
    files.RequireWritableDirectory("D:\\KV");
  } catch (const DosError& error) {
    EXPECT_EQ(error.path(), "D:\\KV");
    EXPECT_NE(error.reason().find("write-protected"), std::string::npos) << error.what();
  }
  // The host's own refusal: a folder without write permission, for all but root,
  // who may write it (as the creates in it then would).
  fs::permissions(drives.HostPath('C', "KV"), fs::perms::owner_all, fs::perm_options::remove);
  fs::permissions(drives.HostPath('C', "KV"), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add);
  if (::geteuid() == 0) {
    EXPECT_NO_THROW(files.RequireWritableDirectory("C:\\KV"));
  } else {
    ExpectDosError([&] { files.RequireWritableDirectory("C:\\KV"); }, DosErrorCode::kAccessDenied, "no write bit");
  }
  fs::permissions(drives.HostPath('C', "KV"), fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace
}  // namespace kv
