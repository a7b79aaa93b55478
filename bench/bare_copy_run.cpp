// The floor of the copy scheme, for the benchmark's reference: the same 8192-byte
// block reads and writes as the copy out of KV299.EXE, then its last 8192 to 16383
// bytes one at a time, through one 64 KiB read-ahead and one 64 KiB write-behind
// buffer, with nothing else: no DOS layer, no checks, no status line.
//
//   kv_bench_bare_copy SOURCE SKIP DESTINATION
//
// copies SOURCE from byte SKIP (0-based) to its end into DESTINATION.
#include "bare_io.h"

using namespace kv::bench::bare;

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
  auto* source = new ReadAhead(in, skip);
  auto* destination = new WriteBehind(out);
  CopyBlocks(*source, *destination, length);
  destination->Flush();
  if (::close(out) != 0) Fail("close");
  ::close(in);
  return 0;
}
