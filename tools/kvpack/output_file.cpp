/*
 * Writes an output through a temporary file and renames it over the target once its bytes are on
 * the disk. The constructor makes the temporary file and notes its path in process-wide variables
 * for the signal handler, the write methods append to it, and Commit comes last, as it closes the
 * file. The destructor removes what was not committed. Since the noted path is a single buffer,
 * one OutputFile has to be gone before the next is made.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pack_error.h"

namespace kv::pack {

namespace {

std::string Describe(const std::filesystem::path& path, const char* what) {
  return path.string() + ": " + what + ": " + std::strerror(errno);
}

// The temporary file being written, for the signal handler: an interrupted build
// must not leave a half-written file behind, even under a hidden name. The tool
// writes one output at a time.
char PendingTemp[4096];
volatile std::sig_atomic_t HavePendingTemp = 0;

// The default action is restored before the signal is raised again, so the program ends by that
// signal and its parent can tell. Only calls allowed in a signal handler are used.
extern "C" void RemovePendingTempAndDie(int signal) {
  if (HavePendingTemp != 0) ::unlink(PendingTemp);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void RemoveTempOnSignals() {
  // The static makes the handlers go in once, with the first output file.
  static const bool installed = [] {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction action {};
      action.sa_handler = RemovePendingTempAndDie;
      sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

// The umask can only be read by setting it, so it is put back at once.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target_.filename().string() + ".kvpack-XXXXXX")).string();
  // mkstemp writes the final name over the X's, so it needs a buffer of its own that ends in a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) throw PackError(Describe(target_, "cannot create the output file"));
  tempPath_ = name.data();
  RemoveTempOnSignals();
  // The path is copied before the flag is raised, as the handler goes by the flag. A path too long
  // for the buffer is left to the destructor.
  if (tempPath_.size() < sizeof PendingTemp) {
    std::memcpy(PendingTemp, tempPath_.c_str(), tempPath_.size() + 1);
    HavePendingTemp = 1;
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
  HavePendingTemp = 0;
}

void OutputFile::Write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd_, bytes, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      throw PackError(Describe(target_, "write failed"));
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
    written_ += done;
  }
}

void OutputFile::WriteZeros(std::int64_t count) {
  static const std::array<char, 65536> kZeros{};
  while (count > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, kZeros.size()));
    Write(kZeros.data(), chunk);
    count -= static_cast<std::int64_t>(chunk);
  }
}

// The bytes on the disk before the rename that puts them in place, and the folder
// after it, so that a power cut leaves the old output or the whole new one.
void OutputFile::Commit(mode_t mode) {
  // mkstemp makes the file private to its owner; 0666 under a umask of 022 becomes 0644, before
  // the file gets its final name.
  if (::fchmod(fd_, mode & ~CurrentUmask()) != 0) throw PackError(Describe(target_, "cannot set its mode"));
  while (::fdatasync(fd_) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) break;  // nothing to keep there
    throw PackError(Describe(target_, "cannot commit the output file"));
  }
  const int fd = fd_;
  // Cleared before the close, so that the destructor does not close the same number again when
  // this one fails.
  fd_ = -1;
  if (::close(fd) != 0) throw PackError(Describe(target_, "write failed"));
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0)
    throw PackError(Describe(target_, "cannot put the output file in place"));
  // From here the new file is in place, and a failure to sync the folder is reported without
  // undoing that.
  committed_ = true;
  HavePendingTemp = 0;
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) throw PackError(Describe(folder, "cannot commit the folder"));
  int synced;
  while ((synced = ::fsync(folderFd)) != 0 && errno == EINTR) {
  }
  const bool kept = synced == 0 || errno == EINVAL || errno == EROFS;
  ::close(folderFd);
  if (!kept) throw PackError(Describe(folder, "cannot commit the folder"));
}

}  // namespace kv::pack
