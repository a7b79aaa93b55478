#pragma once
// The bare loops' own file I/O, for the benchmark's references: one 64 KiB read-ahead
// and one 64 KiB write-behind buffer, plain positional reads and writes, and the copy
// scheme of the program (whole 8192-byte blocks, then the last 8192 to 16383 bytes
// one at a time) with nothing else: no DOS layer, no status line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv::bench::bare {

inline constexpr std::size_t kBlock = 8192;
inline constexpr std::size_t kBuffer = 64 * 1024;

[[noreturn]] inline void Fail(const char* what) {
  std::perror(what);
  std::exit(2);
}

class ReadAhead {
 public:
  ReadAhead(int fd, std::int64_t start) : fd_(fd), next_(start) {}
  void Read(unsigned char* out, std::size_t size) {
    while (size > 0) {
      if (used_ == length_) Fill();
      const std::size_t take = std::min(size, length_ - used_);
      std::memcpy(out, buffer_ + used_, take);
      used_ += take;
      out += take;
      size -= take;
    }
  }

 private:
  void Fill() {
    const ssize_t got = ::pread(fd_, buffer_, kBuffer, next_);
    if (got <= 0) Fail("read");
    next_ += got;
    length_ = static_cast<std::size_t>(got);
    used_ = 0;
  }
  int fd_;
  std::int64_t next_;
  unsigned char buffer_[kBuffer];
  std::size_t length_ = 0, used_ = 0;
};

class WriteBehind {
 public:
  explicit WriteBehind(int fd) : fd_(fd) {}
  void Write(const unsigned char* data, std::size_t size) {
    if (length_ + size > kBuffer) Flush();
    std::memcpy(buffer_ + length_, data, size);
    length_ += size;
  }
  void Flush() {
    if (length_ > 0 && ::pwrite(fd_, buffer_, length_, next_) != static_cast<ssize_t>(length_)) Fail("write");
    next_ += static_cast<std::int64_t>(length_);
    length_ = 0;
  }

 private:
  int fd_;
  std::int64_t next_ = 0;
  unsigned char buffer_[kBuffer];
  std::size_t length_ = 0;
};

// Sees every byte of a copy once, in order, as it passes.
struct NoWatch {
  void operator()(const unsigned char*, std::size_t) const {}
};

// `length` bytes from `source` to `destination` in the program's scheme, each block
// and byte shown to `watch` on the way. The caller flushes the destination.
template <typename Watch = NoWatch>
void CopyBlocks(ReadAhead& source, WriteBehind& destination, std::int64_t length, Watch&& watch = {}) {
  static unsigned char block[kBlock];
  unsigned char byte = 0;
  const std::int64_t blocks = length / static_cast<std::int64_t>(kBlock) - 1;
  std::int64_t p = 1;
  for (std::int64_t k = 0; k < blocks; ++k) {
    source.Read(block, kBlock);
    watch(block, kBlock);
    destination.Write(block, kBlock);
  }
  if (blocks > 0) p = 1 + blocks * static_cast<std::int64_t>(kBlock);
  for (; p <= length; ++p) {
    source.Read(&byte, 1);
    watch(&byte, 1);
    destination.Write(&byte, 1);
  }
}

}  // namespace kv::bench::bare
