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

#include "support/dos_error_check.h"
#include "support/drives/temp_drives.h"

namespace kv {
namespace {

using test::ExpectDosError;

namespace fs = std::filesystem;

std::int64_t HostFreeBytes(const fs::path& folder) {
  struct statvfs info {};
  EXPECT_EQ(::statvfs(folder.c_str(), &info), 0);
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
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

// The allocation unit is the host's fragment size, and the cluster counts are the
// host's own, not cut to 16 bits as DOS would cut them (a 256 MiB release on a drive
// of 4 KiB clusters needs 65,536 of them).
TEST(DriveQueryTest, DiskFreeSpaceGivesTheHostsClustersUncut) {
  test::TempDrives drives("CD", "D");
  DosFiles& files = drives.files();
  struct statvfs info {};
  ASSERT_EQ(::statvfs(drives.DriveDir('C').c_str(), &info), 0);
  const DiskFreeSpace space = files.GetDiskFreeSpace("C:\\");
  EXPECT_EQ(space.BytesPerCluster(), static_cast<std::int64_t>(info.f_frsize));
  EXPECT_EQ(space.bytesPerSector * space.sectorsPerCluster, space.BytesPerCluster());
  EXPECT_EQ(space.totalClusters, static_cast<std::int64_t>(info.f_blocks));
  const auto hostFree = static_cast<std::int64_t>(info.f_bavail);
  constexpr std::int64_t kSlack = 16384;  // clusters other programs may take or give meanwhile
  EXPECT_NEAR(static_cast<double>(space.freeClusters), static_cast<double>(hostFree), kSlack);
  if (hostFree > 65535 + kSlack) {
    EXPECT_GT(space.freeClusters, 65535) << "cut to 16 bits";
  }
  EXPECT_EQ(space.FreeBytes(), space.freeClusters * space.BytesPerCluster());

  const DiskFreeSpace protectedDrive = files.GetDiskFreeSpace("D:");
  EXPECT_EQ(protectedDrive.freeClusters, 0);
  EXPECT_GT(protectedDrive.BytesPerCluster(), 0);
  ExpectDosError([&] { files.GetDiskFreeSpace("E:"); }, DosErrorCode::kInvalidDrive, "unmapped");
}

TEST(DriveQueryTest, AFileTakesWholeClusters) {
  DiskFreeSpace space;
  space.sectorsPerCluster = 8;
  space.bytesPerSector = 512;
  struct Case {
    std::int64_t bytes, clusters;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{4095, 1}, Case{4096, 1}, Case{4097, 2}, Case{256LL << 20, 65536}}) {
    EXPECT_EQ(space.ClustersFor(c.bytes), c.clusters) << c.bytes;
  }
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
