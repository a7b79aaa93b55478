// The drive lock: held against every other open of the drive's root folder (another
// setup), let go by UnlockDrive, and passed to a program started in our place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/dos/drive_locks.h"
#include "support/drives/temp_drives.h"

namespace kv {
namespace {

// Another setup: a descriptor of its own on the drive's root folder.
class OtherSetup {
 public:
  explicit OtherSetup(const std::string& root) : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OtherSetup() { ::close(fd_); }
  bool TryLock() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

 private:
  int fd_;
};

TEST(DriveLock, HeldAgainstAnotherSetupUntilUnlocked) {
  test::TempDrives drives("CD");
  DosFiles& files = drives.files();
  files.LockDrive("C:");
  files.LockDrive("c");  // asked again: still ours
  OtherSetup other(drives.DriveDir('C').string());
  EXPECT_FALSE(other.TryLock());
  OtherSetup onD(drives.DriveDir('D').string());
  EXPECT_TRUE(onD.TryLock()) << "only the drive asked for is locked";
  files.UnlockDrive("C:");
  EXPECT_TRUE(other.TryLock());
}

TEST(DriveLock, ADriveAnotherSetupHoldsIsALockViolationNamingIt) {
  test::TempDrives drives("CD");
  OtherSetup other(drives.DriveDir('D').string());
  ASSERT_TRUE(other.TryLock());
  try {
    drives.files().LockDrive("D:");
    ADD_FAILURE() << "locked a drive another setup holds";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), DosErrorCode::kLockViolation);
    EXPECT_EQ(error.path(), "D:");
  }
  try {
    drives.files().LockDrive("E:");
    ADD_FAILURE() << "locked a drive that is not there";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), DosErrorCode::kInvalidDrive);
  }
}

// A start in place keeps the lock's descriptor open across the exec and names it; a
// stale number in the setting that is no folder is never passed on.
TEST(DriveLock, AStartInPlacePassesTheDescriptorOn) {
  test::TempDrives drives("C");
  ::setenv(kDriveLocksSetting, "0", 1);  // standard input: not a lock of ours
  drives.files().LockDrive("C:");
  const auto setting = DriveLocksForStart();
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->first, kDriveLocksSetting);
  const int fd = std::stoi(setting->second);
  EXPECT_NE(fd, 0);
  EXPECT_EQ(setting->second, std::to_string(fd)) << "one descriptor, the lock's";
  EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "closed by the exec";
  OtherSetup other(drives.DriveDir('C').string());
  EXPECT_FALSE(other.TryLock());
}

}  // namespace
}  // namespace kv
