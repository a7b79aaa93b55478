// Preloaded into a run (LD_PRELOAD) by the benchmark only, to measure what the
// flushes cost: fsync, fdatasync, syncfs, sync and sync_file_range succeed at once and
// flush nothing. With NO_FLUSH_SHIM_LOG naming a file, each call appends its name
// there, so that the benchmark can see that the shim took the calls.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

void Note(const char* call) {
  const char* log = std::getenv("NO_FLUSH_SHIM_LOG");
  if (log == nullptr || *log == '\0') return;
  const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const std::size_t length = std::strlen(call);
  if (::write(fd, call, length) == static_cast<ssize_t>(length)) (void)::write(fd, "\n", 1);
  ::close(fd);
}

}  // namespace

extern "C" {

int fsync(int) {
  Note("fsync");
  return 0;
}

int fdatasync(int) {
  Note("fdatasync");
  return 0;
}

int syncfs(int) {
  Note("syncfs");
  return 0;
}

void sync() { Note("sync"); }

int sync_file_range(int, off64_t, off64_t, unsigned int) {
  Note("sync_file_range");
  return 0;
}

}  // extern "C"
