#pragma once
// The one copy scheme of the program, shared by the copy out of the setup executable,
// the extraction of a stored file and so the component copy: whole 8192-byte blocks
// through the block buffer, then the last 8192 to 16383 bytes (all of a copy below
// 16384 bytes) one at a time through the byte buffer.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/dos_files.h"

namespace kv {

struct BlockCopySource {
  FileHandle file;
  std::string_view dosPath;  // named in the error when the file is shorter than said
  std::int64_t start;        // 1-based position of the first byte to copy
};

// Sees the bytes of a copy as they pass through the transfer buffers, every byte once
// and in order, so that they can be checked without being read a second time.
class CopyWatcher {
 public:
  virtual void Passed(const std::uint8_t* bytes, std::size_t size) = 0;

 protected:
  ~CopyWatcher() = default;
};

// Copies `length` bytes of `source` to `destination` from its position 1. `progress`,
// when given, is told the bytes moved after every block and every single byte but the
// last; `watcher`, when given, sees each block once it has been read, and the single
// bytes in runs of up to a block (the same bytes in the same order). The single bytes
// are moved in such runs too, as the DOS files would see them moved one at a time. A
// source that ends before `length` bytes fails with DosError naming it, and nothing
// of the missing part is written.
void BlockCopy(DosFiles& files, const BlockCopySource& source, FileHandle destination, std::int64_t length,
               const std::function<void(std::int64_t)>& progress = {}, CopyWatcher* watcher = nullptr);

}  // namespace kv
