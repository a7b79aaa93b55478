/*
 * Moves a range of bytes from one open file to the start of another, first in blocks, then singly.
 * Both loops read through ReadExactly, which throws on a short read before the watcher or the
 * destination gets that piece. The transfer buffers are shared, so one copy must end before
 * another begins.
 */
#include "package/block_copy.h"

#include <string>

#include "package/transfer_buffers.h"

namespace kv {

namespace {

// A DOS read past the end succeeds with fewer bytes (and zeros in the buffer); here
// that means the source is shorter than its header or length said.
void ReadExactly(DosFiles& files, const BlockCopySource& source, std::int64_t position, void* buffer,
                 std::size_t size) {
  const std::size_t got = files.ReadAt(source.file, position, buffer, size);
  if (got != size) {
    // A read from byte 101 that gets 20 bytes ends at byte 120.
    const std::int64_t end = position + static_cast<std::int64_t>(got) - 1;
    throw DosError(DosErrorCode::kReadFault, std::string(source.dosPath),
                   "ends at byte " + std::to_string(end) + ", short of the " +
                       std::to_string(size) + " bytes to copy from byte " + std::to_string(position));
  }
}

}  // namespace

void BlockCopy(DosFiles& files, const BlockCopySource& source, FileHandle destination, std::int64_t length,
               const std::function<void(std::int64_t)>& progress, CopyWatcher* watcher) {
  // Holds one whole block back for the byte loop: for 20000 bytes this is 2 - 1 = 1, so bytes 8193
  // to 20000 go singly.
  const std::int64_t blocks = length / kTransferBlockSize - 1;
  std::int64_t p = 1;
  if (blocks > 0) {
    for (std::int64_t k = 0; k < blocks; ++k) {
      ReadExactly(files, source, source.start + k * kTransferBlockSize, TransferBlock.data(), TransferBlock.size());
      if (watcher) watcher->Passed(TransferBlock.data(), TransferBlock.size());
      files.WriteAt(destination, 1 + k * kTransferBlockSize, TransferBlock.data(), TransferBlock.size());
      if (progress) progress(kTransferBlockSize);
    }
    p = 1 + blocks * kTransferBlockSize;
  }
  for (; p <= length; ++p) {
    ReadExactly(files, source, source.start + p - 1, &TransferByte, 1);
    if (watcher) watcher->Passed(&TransferByte, 1);
    files.WriteAt(destination, p, &TransferByte, 1);
    if (progress && p < length) progress(1);
  }
}

}  // namespace kv
