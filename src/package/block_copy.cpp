#include "package/block_copy.h"

#include <algorithm>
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

// The last 8192 to 16383 bytes of a copy (all of a shorter one), as if moved one at a
// time through the byte buffer: the same bytes read, seen, written and counted, in
// runs through the block buffer. The first byte goes alone, as it would, so that the
// DOS files buffer the rest as they buffer single bytes that follow one another, and
// the host sees the same writes; `progress` is still told every byte but the last.
void CopyTail(DosFiles& files, const BlockCopySource& source, FileHandle destination, std::int64_t from,
              std::int64_t length, const std::function<void(std::int64_t)>& progress, CopyWatcher* watcher) {
  for (std::int64_t p = from; p <= length;) {
    const auto run = static_cast<std::size_t>(std::min<std::int64_t>(length - p + 1, kTransferBlockSize));
    const std::int64_t position = source.start + p - 1;
    const std::size_t got = files.ReadAt(source.file, position, TransferBlock.data(), run);
    const std::size_t sound = std::min(got, run);
    if (watcher && sound > 0) watcher->Passed(TransferBlock.data(), sound);
    std::size_t done = 0;
    if (p == from && sound > 0) {
      files.WriteAt(destination, p, TransferBlock.data(), 1);
      done = 1;
    }
    if (sound > done) files.WriteAt(destination, p + static_cast<std::int64_t>(done), TransferBlock.data() + done, sound - done);
    if (progress) {
      for (std::size_t i = 0; i < sound; ++i) {
        if (p + static_cast<std::int64_t>(i) < length) progress(1);
      }
    }
    if (got != run) {
      // Where a read of the single byte there would have stopped.
      const std::int64_t missing = position + static_cast<std::int64_t>(got);
      throw DosError(DosErrorCode::kReadFault, std::string(source.dosPath),
                     "ends at byte " + std::to_string(missing - 1) + ", short of the 1 bytes to copy from byte " +
                         std::to_string(missing));
    }
    p += static_cast<std::int64_t>(run);
  }
}

}  // namespace

void BlockCopy(DosFiles& files, const BlockCopySource& source, FileHandle destination, std::int64_t length,
               const std::function<void(std::int64_t)>& progress, CopyWatcher* watcher) {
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
  CopyTail(files, source, destination, p, length, progress, watcher);
}

}  // namespace kv
