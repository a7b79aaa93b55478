// Copying one stored file out of the package.
#include "package/extract_entry.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "package/block_copy.h"
#include "package/checksum_list.h"
#include "package/package_integrity.h"
#include "package/package_reader.h"
#include "platform/ascii_case.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/service_point.h"
#include "shared/durable_run.h"
#include "shared/run_context.h"

namespace kv {

namespace {

bool MustKeepExisting(std::string_view storedName) {
  const std::string lower = AsciiLower(storedName);
  return std::any_of(KeepExistingWords.begin(), KeepExistingWords.end(),
                     [&lower](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// One name a package, so that a copy cut off by a power cut leaves at most one such
// file, and the next copy into that directory clears it.
constexpr std::string_view kTemporaryStem = "KVNEW";
constexpr std::string_view kTemporaryExtension = ".$$$";

// How far a copy came before it failed, for the words of its error.
enum class CopyStage { kNewFile, kReplacing, kOldFileGone };

// The error of a copy that failed, named after the file the user knows.
DosError CopyFailure(const DosError& error, const std::string& destinationPath, const std::string& temporaryPath,
                     CopyStage stage) {
  const std::string what = error.what();
  const std::string prefix = destinationPath + ": ";
  const std::string cause = what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
  switch (stage) {
    case CopyStage::kNewFile: return DosError(error.code(), destinationPath, "not copied: " + cause);
    case CopyStage::kReplacing:
      return DosError(error.code(), destinationPath, "not replaced, the file there is left as it was: " + cause);
    case CopyStage::kOldFileGone: break;
  }
  return DosError(error.code(), destinationPath, "the new copy is left as " + temporaryPath + ": " + cause);
}

// The check of a copy: the checksum of the bytes the copy moves, taken as they pass,
// against the one the list gives the entry; and, once the run keeps the digest of the
// package it checked, that the file the copy read from is still that package: its
// header and list are read again through the copy's own open file, after the bytes,
// so that a package put in the file's place between the header's read and the copy
// is caught by the copy it would feed.
class CopyCheck final : public CopyWatcher {
 public:
  CopyCheck(const PackageFile& file, const PackageCheck& package, std::size_t index)
      : file_(file), package_(package), index_(index), listIndex_(FindChecksumList(package.entries)) {}
  void Passed(const std::uint8_t* bytes, std::size_t size) override {
    if (Checksummed()) checksum_.Add(bytes, size);
  }

  // Reads the header and the list through the copy's own open package file.
  void ReadPackageAgain(FileHandle source) {
    std::string list;
    if (listIndex_) list = ReadChecksumListText(source, file_.path, package_.entries, *listIndex_);
    std::uint64_t digest = 0;
    if (file_.digest) {
      std::array<std::uint8_t, kPackageHeaderSize> header{};
      Sys().files->ReadAt(source, 1, header.data(), header.size());
      digest = HeaderAndListDigest(header, list);
      RequireExpectedDigest(file_, digest);
    }
    if (!Checksummed()) return;
    const auto parse = [&] {
      ChecksumListCheck check = ParseChecksumList(list, package_.entries, *listIndex_);
      if (check.fault) throw PackageFault(file_.path + ": " + *check.fault);
      return std::move(check.checksums);
    };
    // Bytes that gave the digest of the check at start are the list parsed before.
    listed_ = file_.digest ? ListedChecksumOf(file_.path, digest, index_, parse) : parse()[index_];
  }

  // Before the new file takes the old one's place: damaged bytes are a PackageFault.
  void Decide() const {
    if (Checksummed() && checksum_.Value() != listed_) {
      throw PackageFault(file_.path + ": " + DamagedEntryFault(package_.entries[index_], checksum_.Value(), listed_));
    }
  }

 private:
  // The list does not list itself.
  bool Checksummed() const { return listIndex_ && index_ != *listIndex_; }

  const PackageFile& file_;
  const PackageCheck& package_;
  std::size_t index_;
  std::optional<std::size_t> listIndex_;
  EntryChecksum checksum_;
  std::uint64_t listed_ = 0;
};

// Writes the stored bytes to `temporaryPath`, showing them to `check` on the way. The
// caller removes it on a failure.
void CopyToTemporary(DosFiles& files, const PackageFile& file, const PackageEntry& entry,
                     const std::string& temporaryPath, CopyCheck& check) {
  // A copy that was cut off (the machine switched off) may have left one; it goes, and
  // the copy is made new, so a name linked in meanwhile is never written through.
  OpenDosFile source(files, file.path, OpenMode::kInput);
  OpenDosFile destination(files, temporaryPath, OpenMode::kBinary, kMadeAnew);
  BlockCopy(files, {source.get(), file.path, entry.offset}, destination.get(), entry.size, {}, &check);
  // Its bytes on the disk before the rename puts it in place: a file system may keep
  // the rename and lose the bytes.
  destination.Commit();
  destination.Close();
  check.ReadPackageAgain(source.get());
  source.Close();
}

}  // namespace

void ExtractPackageEntry(RunContext& run, std::string_view entryName, std::string_view destinationDir) {
  const PackageFile& file = run.package;
  const PackageCheck package = ReadCheckedPackage(file);
  const std::string wanted = dos::UpperCp437(entryName);
  const auto match = std::find_if(package.entries.begin(), package.entries.end(),
                                  [&wanted](const PackageEntry& entry) { return dos::UpperCp437(entry.name) == wanted; });
  if (match == package.entries.end()) {
    throw PackageFault(file.path + ": the package holds no entry " + std::string(entryName));
  }

  const std::string storedName = match->name.substr(1);
  const std::string destinationPath = std::string(destinationDir) + storedName;
  DosFiles& files = *Sys().files;
  const bool replacing = files.Exists(destinationPath);
  if (replacing && MustKeepExisting(storedName)) return;

  CopyCheck check(file, package, static_cast<std::size_t>(match - package.entries.begin()));

  const std::string temporaryPath = TemporaryCopyPath(destinationDir, package.entries);
  CopyStage stage = replacing ? CopyStage::kReplacing : CopyStage::kNewFile;
  NoteNameChangedOf(run, destinationPath);
  try {
    // Declared before the copy opens the file, so that it is closed before it goes.
    PendingOutput complete(files, temporaryPath);
    CopyToTemporary(files, file, *match, temporaryPath, check);
    // Damaged bytes never take the old file's place: the temporary copy goes again.
    check.Decide();
    // DOS renames over no existing name: the old file goes first, and only now.
    if (replacing) {
      files.Delete(destinationPath);
      // From here the new copy is the only one: it stays, whatever the rename says.
      stage = CopyStage::kOldFileGone;
      complete.Keep();
    }
    files.Rename(temporaryPath, destinationPath);
    complete.Keep();
  } catch (const DosError& error) {
    throw CopyFailure(error, destinationPath, temporaryPath, stage);
  }
}

std::string TemporaryCopyPath(std::string_view destinationDir, const std::vector<PackageEntry>& entries) {
  const auto stored = [&entries](const std::string& name) {
    return std::any_of(entries.begin(), entries.end(),
                       [&name](const PackageEntry& entry) { return dos::UpperCp437(entry.name.substr(1)) == name; });
  };
  // At most 255 entries, so one of the first 256 names is free.
  for (int n = 0;; ++n) {
    const std::string name =
        std::string(kTemporaryStem) + (n == 0 ? "" : std::to_string(n)) + std::string(kTemporaryExtension);
    if (!stored(name)) return std::string(destinationDir) + name;
  }
}

bool KeepsExistingFile(std::string_view storedName) { return MustKeepExisting(storedName); }

}  // namespace kv
