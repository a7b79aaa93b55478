#include "platform/dos/host_beneath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace kv::host {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor OpenFolderBeneath(const std::string& root, const std::string& folder) {
  std::string_view rest;
  if (folder != root) {
    const std::size_t prefix = root == "/" ? 1 : root.size() + 1;
    const bool below = folder.size() > prefix && folder.compare(0, root.size(), root) == 0 &&
                       folder[prefix - 1] == '/';
    if (!below) {
      errno = EXDEV;
      return Descriptor();
    }
    rest = std::string_view(folder).substr(prefix);
  }
  Descriptor current(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::size_t start = 0;
  while (current.valid() && start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string name(rest.substr(start, end - start));
    start = end + 1;
    // A canonical path has no "." or ".." and no empty component; one that does was
    // not made by realpath, and must not walk back up.
    if (name.empty() || name == "." || name == "..") {
      errno = EXDEV;
      return Descriptor();
    }
    // O_DIRECTORY with O_NOFOLLOW refuses a link in the folder's place (ENOTDIR).
    current = Descriptor(::openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return current;
}

}  // namespace kv::host
