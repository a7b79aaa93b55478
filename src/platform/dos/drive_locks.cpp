// The drive locks of this process: flock on a descriptor of each drive's root folder.
#include "platform/dos/drive_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kv {

namespace {

struct HeldLock {
  dev_t device = 0;
  ino_t inode = 0;
  int fd = -1;
};

struct Locks {
  bool inheritedRead = false;
  std::vector<int> inherited;  // descriptors named by the setting, not yet taken up
  std::vector<HeldLock> held;
};

Locks& State() {
  static Locks locks;
  return locks;
}

// "5,7": the descriptors a setup before us passed on. A value that is no list of
// numbers is nobody's lock: it is passed over.
void ReadInherited(Locks& locks) {
  if (locks.inheritedRead) return;
  locks.inheritedRead = true;
  const char* value = std::getenv(kDriveLocksSetting);
  if (value == nullptr) return;
  int number = -1;
  for (const char* at = value;; ++at) {
    if (*at >= '0' && *at <= '9') {
      number = (number < 0 ? 0 : number * 10) + (*at - '0');
      if (number > 1 << 20) return;
    } else if (*at == ',' || *at == '\0') {
      // Only a folder's descriptor can be a lock passed on: any other number is stale.
      struct stat info {};
      if (number >= 0 && ::fstat(number, &info) == 0 && S_ISDIR(info.st_mode)) locks.inherited.push_back(number);
      number = -1;
      if (*at == '\0') break;
    } else {
      locks.inherited.clear();
      return;
    }
  }
  ::unsetenv(kDriveLocksSetting);
}

bool SameFolder(int fd, const struct stat& folder) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == folder.st_dev &&
         info.st_ino == folder.st_ino;
}

void KeepFromExec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace

DriveLockResult LockHostFolder(const std::string& root) {
  Locks& locks = State();
  ReadInherited(locks);
  struct stat folder {};
  if (::stat(root.c_str(), &folder) != 0) return DriveLockResult::kHostError;
  for (const HeldLock& lock : locks.held) {
    if (lock.device == folder.st_dev && lock.inode == folder.st_ino) return DriveLockResult::kLocked;
  }
  // An inherited descriptor of this folder shares the lock of the setup that passed it
  // on, so taking the lock through it succeeds where a new descriptor would wait.
  for (auto it = locks.inherited.begin(); it != locks.inherited.end(); ++it) {
    if (!SameFolder(*it, folder)) continue;
    const int fd = *it;
    locks.inherited.erase(it);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return DriveLockResult::kHeldByAnother;
    KeepFromExec(fd);
    locks.held.push_back({folder.st_dev, folder.st_ino, fd});
    return DriveLockResult::kLocked;
  }
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DriveLockResult::kHostError;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EWOULDBLOCK ? DriveLockResult::kHeldByAnother : DriveLockResult::kHostError;
  }
  locks.held.push_back({folder.st_dev, folder.st_ino, fd});
  return DriveLockResult::kLocked;
}

void UnlockHostFolder(const std::string& root) {
  Locks& locks = State();
  struct stat folder {};
  if (::stat(root.c_str(), &folder) != 0) return;
  for (auto it = locks.held.begin(); it != locks.held.end(); ++it) {
    if (it->device != folder.st_dev || it->inode != folder.st_ino) continue;
    ::close(it->fd);  // the last descriptor of that open: the lock goes with it
    locks.held.erase(it);
    return;
  }
}

std::optional<std::pair<std::string, std::string>> DriveLocksForStart() {
  Locks& locks = State();
  ReadInherited(locks);
  std::string value;
  const auto pass = [&value](int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
    value += (value.empty() ? "" : ",") + std::to_string(fd);
  };
  for (const HeldLock& lock : locks.held) pass(lock.fd);
  for (const int fd : locks.inherited) pass(fd);
  if (value.empty()) return std::nullopt;
  return std::make_pair(std::string(kDriveLocksSetting), value);
}

}  // namespace kv
