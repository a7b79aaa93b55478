// A full drive: a tiny tmpfs mounted, in a child of its own mount namespace, over a
// drive folder. Skipped where the host allows no such mount.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/drives/temp_drives.h"

namespace kv {
namespace {

constexpr int kCannotMount = 77;

// A private mount namespace; as another user, inside a user namespace of our own.
bool EnterPrivateMounts() {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

TEST(DiskFullTest, WritesOnAFullDriveFailWithDiskFull) {
  test::TempDrives drives("C");
  const std::string folder = drives.DriveDir('C').string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!EnterPrivateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) ::_exit(kCannotMount);
    auto files = MakeHostDosFiles(drives.mappings(), folder);
    const std::string block(4096, 'x');
    int failures = 0;
    // Binary writes and text writes both reach the end of the space.
    for (const OpenMode mode : {OpenMode::kBinary, OpenMode::kOutput}) {
      const std::string name = mode == OpenMode::kBinary ? "FILL.BIN" : "FILL.TXT";
      const FileHandle file = files->Open(name, mode);
      try {
        for (int i = 0; i < 64; ++i) {
          if (mode == OpenMode::kBinary) {
            files->WriteAt(file, 1 + static_cast<std::int64_t>(i) * 4096, block.data(), block.size());
          } else {
            files->WriteText(file, block, false);
          }
        }
      } catch (const DosError& error) {
        if (error.code() == DosErrorCode::kDiskFull && std::string(error.what()).find("C:\\" + name) == 0) {
          ++failures;
        }
      }
      files->Close(file);
      files->Delete(name);
    }
    ::_exit(failures == 2 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotMount) GTEST_SKIP() << "no private tmpfs mount on this host";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a full drive was not reported as disk full with its DOS path";
}

// Single bytes at consecutive positions are written behind, so a full drive may only
// show when they go out: by Close at the latest, still as disk full with the DOS path,
// and the handle is gone all the same.
TEST(DiskFullTest, BytesWrittenBehindReportAFullDriveByClose) {
  test::TempDrives drives("C");
  const std::string folder = drives.DriveDir('C').string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!EnterPrivateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) ::_exit(kCannotMount);
    auto files = MakeHostDosFiles(drives.mappings(), folder);
    const FileHandle file = files->Open("TAIL.BIN", OpenMode::kBinary);
    bool reported = false;
    const auto isDiskFull = [](const DosError& error) {
      return error.code() == DosErrorCode::kDiskFull && std::string(error.what()).find("C:\\TAIL.BIN") == 0;
    };
    try {
      for (std::int64_t p = 1; p <= 40000; ++p) files->WriteAt(file, p, "x", 1);
    } catch (const DosError& error) {
      reported = isDiskFull(error);
    }
    try {
      files->Close(file);
    } catch (const DosError& error) {
      reported = reported || isDiskFull(error);
    }
    bool closed = false;
    try {
      files->Length(file);
    } catch (const DosError& error) {
      closed = error.code() == DosErrorCode::kInvalidHandle;
    }
    ::_exit(reported && closed ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotMount) GTEST_SKIP() << "no private tmpfs mount on this host";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bytes that did not fit were not reported as disk full by Close";
}

}  // namespace
}  // namespace kv
