#pragma once
// An output file that appears under its name only when it is complete: the bytes go
// to a temporary file in the same folder, renamed over the name by Commit. Dropped
// without Commit (a failure, an exception), the temporary file is removed and an
// earlier file of that name stays as it was. An interrupt (SIGINT, SIGTERM, SIGHUP)
// removes the temporary file before the program dies of it.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kv::pack {

class OutputFile {
 public:
  // Throws PackError naming `target` when the temporary file cannot be made.
  explicit OutputFile(std::filesystem::path target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, std::size_t size);
  void WriteZeros(std::int64_t count);
  std::int64_t written() const { return written_; }
  // Gives the file `mode` (less the umask) and puts it in place of the target.
  void Commit(mode_t mode);

 private:
  std::filesystem::path target_;
  std::string tempPath_;
  int fd_ = -1;
  std::int64_t written_ = 0;
  bool committed_ = false;
};

}  // namespace kv::pack
