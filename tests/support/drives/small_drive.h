#pragma once
// A DosFiles whose drive C is small: it answers function 36h with clusters of a given
// size and only so many of them free, and it holds no more than that. Every file below
// the drive's host folder takes whole clusters and every folder one; a write or a
// make-directory after which they take more than the drive holds fails as a full
// drive does. The other drives pass on as they are.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/drives/forwarding_dos_files.h"

namespace kv::test {

class SmallDrive final : public ForwardingDosFiles {
 public:
  // `freeClusters` of `bytesPerCluster` free beyond what `hostRoot` takes now.
  SmallDrive(DosFiles& inner, std::filesystem::path hostRoot, std::int64_t bytesPerCluster, std::int64_t freeClusters)
      : ForwardingDosFiles(inner), root_(std::move(hostRoot)), cluster_(bytesPerCluster) {
    capacity_ = Taken() + freeClusters;
  }

  DiskFreeSpace GetDiskFreeSpace(std::string_view path) override {
    DiskFreeSpace space = inner().GetDiskFreeSpace(path);
    if (!OnDriveC(path)) return space;
    space.sectorsPerCluster = cluster_ % 512 == 0 ? cluster_ / 512 : 1;
    space.bytesPerSector = cluster_ % 512 == 0 ? 512 : cluster_;
    space.totalClusters = capacity_;
    space.freeClusters = capacity_ > Taken() ? capacity_ - Taken() : 0;
    return space;
  }
  void WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) override {
    inner().WriteAt(file, position, data, size);
    Require("a write");
  }
  void WriteText(FileHandle file, std::string_view text, bool endLine) override {
    inner().WriteText(file, text, endLine);
    Require("a write");
  }
  void WriteRecord(FileHandle file, std::int64_t record, const void* data) override {
    inner().WriteRecord(file, record, data);
    Require("a write");
  }
  void MakeDirectory(std::string_view path) override {
    inner().MakeDirectory(path);
    Require(std::string(path));
  }

 private:
  bool OnDriveC(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') return path[0] == 'C' || path[0] == 'c';
    return inner().CurrentDrive() == "C:";
  }

  std::int64_t Taken() const {
    std::int64_t clusters = 0;
    std::error_code error;
    for (auto item = std::filesystem::recursive_directory_iterator(root_, error);
         item != std::filesystem::recursive_directory_iterator(); item.increment(error)) {
      if (item->is_directory()) {
        ++clusters;
      } else if (item->is_regular_file()) {
        const auto bytes = static_cast<std::int64_t>(item->file_size());
        clusters += (bytes + cluster_ - 1) / cluster_;
      }
    }
    return clusters;
  }

  void Require(const std::string& what) {
    if (Taken() > capacity_) throw DosError(DosErrorCode::kDiskFull, what, "disk full");
  }

  std::filesystem::path root_;
  std::int64_t cluster_;
  std::int64_t capacity_ = 0;
};

}  // namespace kv::test
