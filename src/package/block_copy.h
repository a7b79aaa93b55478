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

// Copies `length` bytes of `source` to `destination` from its position 1. `progress`,
// when given, is told the bytes moved after every block and every single byte but the
// last. A source that ends before `length` bytes fails with DosError naming it, and
// nothing of the missing part is written.
void BlockCopy(DosFiles& files, const BlockCopySource& source, FileHandle destination, std::int64_t length,
               const std::function<void(std::int64_t)>& progress = {});

}  // namespace kv
