#pragma once
// Reaching a host folder below a drive's root so that nothing that changes on the
// way can lead outside it: the folder is opened one component at a time from the
// root, each relative to the one above and without following a link. The *at calls
// (openat with O_NOFOLLOW, mkdirat, unlinkat, renameat) on the descriptor then act
// inside the drive however the folders were swapped after they were checked.
#include <string>
#include <utility>

namespace kv::host {

// A descriptor that closes itself; -1 when there is none.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The folder `folder` (an absolute host path without links, `root` itself or below
// it) opened as a directory descriptor (O_PATH). Not valid, with errno set, when a
// component is missing, is not a folder or is a link (ELOOP or ENOTDIR), or when
// `folder` does not lie below `root` (EXDEV).
Descriptor OpenFolderBeneath(const std::string& root, const std::string& folder);

}  // namespace kv::host
