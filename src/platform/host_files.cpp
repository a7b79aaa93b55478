/*
 * Reads, writes, probes and removes host files by direct system calls, and joins or splits path
 * names as plain text without touching the disk. Both writers go through WriteTo and differ only
 * in the open flag they hand it, O_TRUNC or O_APPEND. A failed call comes back as false or
 * nullopt, and an opened descriptor is closed before the return.
 */
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kv {

namespace {

// O_CLOEXEC keeps the descriptor out of a program started by exec; the mode 0666 counts only when
// O_CREAT makes the file.
int OpenRetrying(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A write may take less than it was given (a full disk, a signal): the rest follows
// until all is written or the host refuses.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = ::write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of zero bytes sets no errno, so the caller gets EIO as the reason.
      if (wrote == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool WriteTo(const std::string& path, int flags, std::string_view text) {
  const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | flags);
  if (fd < 0) return false;
  const bool wrote = WriteAll(fd, text);
  // The close may overwrite errno, so the write's own error is kept and put back when the write
  // failed.
  const int error = errno;
  // Some file systems report a failed write only at the close.
  const bool closed = ::close(fd) == 0;
  if (!wrote) errno = error;
  return wrote && closed;
}

}  // namespace

std::optional<std::string> ReadHostFileHead(const std::string& path, std::size_t limit) {
  const int fd = OpenRetrying(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string head(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t read = ::read(fd, head.data() + got, limit - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  ::close(fd);
  head.resize(got);
  return head;
}

bool WriteHostFile(const std::string& path, std::string_view text) { return WriteTo(path, O_TRUNC, text); }

bool AppendHostFile(const std::string& path, std::string_view text) { return WriteTo(path, O_APPEND, text); }

bool IsHostFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HostPathExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string JoinHostPath(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::string HostFolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // Doubled separators go too: in "/a//b" the last slash is at 2, end drops to 1 and "/a" is left.
  std::size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  // The root keeps its separator: it is all there is of it.
  return std::string(path.substr(0, end == 0 ? 1 : end));
}

std::string HostStemOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // ".." has its last dot at 1 and would be cut to "." without its own test.
  if (name == ".." || dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

bool RemoveHostTree(const std::string& path) {
  struct stat info {};
  // lstat looks at a link itself, so a link to a folder is unlinked below and its target stays
  // untouched.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0;
  if (DIR* dir = ::opendir(path.c_str())) {
    // The names are collected and the folder closed before anything in it is removed, so the
    // listing does not change while it is read and a deep tree holds no chain of open folders.
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir)) {
      const std::string_view name = item->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) RemoveHostTree(JoinHostPath(path, name));
  }
  return ::rmdir(path.c_str()) == 0;
}

}  // namespace kv
