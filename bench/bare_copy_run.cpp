// The floor of the copy scheme, for the benchmark's reference: the same 8192-byte
// block reads and writes as the copy out of KV299.EXE, then its last 8192 to 16383
// bytes one at a time, through one 64 KiB read-ahead and one 64 KiB write-behind
// buffer, with nothing else: no DOS layer, no checks, no status line.
//
//   kv_bench_bare_copy SOURCE SKIP DESTINATION
//
// copies SOURCE from byte SKIP (0-based) to its end into DESTINATION.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kBlock = 8192;
constexpr std::size_t kBuffer = 64 * 1024;

[[noreturn]] void Fail(const char* what) {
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

ReadAhead* source;
WriteBehind* destination;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: kv_bench_bare_copy SOURCE SKIP DESTINATION\n", stderr);
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY);
  if (in < 0) Fail(argv[1]);
  const std::int64_t skip = std::atoll(argv[2]);
  const std::int64_t length = ::lseek(in, 0, SEEK_END) - skip;
  const int out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) Fail(argv[3]);
  source = new ReadAhead(in, skip);
  destination = new WriteBehind(out);

  static unsigned char block[kBlock];
  static unsigned char byte;
  const std::int64_t blocks = length / static_cast<std::int64_t>(kBlock) - 1;
  std::int64_t p = 1;
  for (std::int64_t k = 0; k < blocks; ++k) {
    source->Read(block, kBlock);
    destination->Write(block, kBlock);
  }
  if (blocks > 0) p = 1 + blocks * static_cast<std::int64_t>(kBlock);
  for (; p <= length; ++p) {
    source->Read(&byte, 1);
    destination->Write(&byte, 1);
  }
  destination->Flush();
  if (::close(out) != 0) Fail("close");
  ::close(in);
  return 0;
}
