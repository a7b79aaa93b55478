// The DOS file services over host folders, one folder a drive letter.
//
// What DOS sees of a host folder: entries whose UTF-8 name maps to CP437 and is a
// plain 8.3 name. Everything else (long names, names starting with a dot, names with
// characters outside the code page) is invisible: not found, not openable. Names are
// compared the DOS way, in upper case; a new entry keeps the case it was given, and
// an existing entry of another case is reused, so no folder ever holds two entries
// that DOS would take for one. Names of DOS devices (NUL, CON, ...) are never files.
//
// A call that opens, creates, deletes or renames checks the path by name, then acts
// through a descriptor of the folder opened beneath the drive's root without
// following links, and never follows a link in the entry's own place: a link swapped
// in after the check cannot take it outside the drive.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/cp437.h"
#include "platform/dos_devices.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/sorted_order.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/drive_locks.h"
#include "platform/dos/host_beneath.h"
#include "platform/dos/power_cut.h"
#include "platform/dos/power_journal.h"

namespace kv {

namespace {

using dos::DosPath;
using dos::DriveName;
using dos::kDriveCount;

// A host entry DOS can see.
struct VisibleEntry {
  std::string hostName;  // UTF-8, as on the host
  dos::NameFields fields;
  // What lstat said of it where the look-up asked the host already.
  std::optional<struct stat> linkInfo;
};

// Where a DOS path lands on the host.
struct HostEntry {
  std::string hostPath;  // of the entry, or where it would be created
  bool exists = false;
  struct stat info {};   // symbolic links followed (but see `isLink`)
  // The entry itself is a symbolic link. Walked with LastLink::kAsItIs, `info` is then
  // the link's own and nothing it leads to was looked at.
  bool isLink = false;
  // No component on the way to the entry was a symbolic link: the folder of
  // `hostPath` is the drive's root or host names below it, as realpath gives it.
  bool folderWithoutLinks = false;
  std::vector<std::string> hostParts;  // host names of the components found
  // A device name in the folder (which exists): no host entry at all.
  dos::DosDevice device = dos::DosDevice::kNone;
  std::string_view deviceName;  // "NUL"
  bool IsFolder() const { return exists && S_ISDIR(info.st_mode); }
  bool IsFile() const { return exists && S_ISREG(info.st_mode); }
  // DOS read-only: judged from the owner's write bit, so it holds for root too.
  bool ReadOnly() const { return exists && (info.st_mode & S_IWUSR) == 0; }
  // A write through it would reach a file that another name also shows: a symbolic
  // link, or a file the host holds under more than one name.
  bool Linked() const { return isLink || (IsFile() && info.st_nlink > 1); }
};

// What Walk makes of a symbolic link in the last place of a path: followed (as long
// as it stays on its drive), or taken as it is, for a call that acts on the link.
enum class LastLink { kFollow, kAsItIs };

// What a host entry that is no normal file is, for a message that says what is in
// the way: "is a directory, not a file".
std::string WhatIsThere(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "is a directory, not a file";
  if (S_ISFIFO(info.st_mode)) return "is a named pipe, not a file";
  if (S_ISSOCK(info.st_mode)) return "is a socket, not a file";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is a host device, not a file";
  if (S_ISLNK(info.st_mode)) return "is a link";
  return "is not a normal file";
}

struct Drive {
  bool mapped = false;
  bool writeProtected = false;
  std::string root;                // canonical host folder
  std::vector<std::string> cwd;    // host names from the root down
};

// Binary and random files read ahead and write behind through a buffer when they are
// read or written at consecutive positions in pieces smaller than it: a copy by single
// bytes or by 8192-byte blocks then costs one host call per buffer instead of one a
// byte or a block. A buffer holds 64 KiB, so that memory stays flat whatever the size
// of the package. None of it shows: a read sees
// every earlier write through any handle on the same file, and a write that fails in
// the buffer fails the call that writes it out (a later write, a read or the length
// of that file, an open that may truncate it, HostPathOf, or at the latest its Close).
constexpr std::size_t kStreamBufferSize = 64 * 1024;

struct OpenFile {
  int fd = -1;
  OpenMode mode = OpenMode::kInput;
  int recordLength = 128;
  std::string dosPath;
  std::string hostPath;  // as it was opened, for the power-loss model
  // The host file, so that every handle on it can be found.
  dev_t device = 0;
  ino_t inode = 0;
  // Set for a binary or random file opened read-only (a read-only file, a
  // write-protected drive, a link): every write is refused with this, and why.
  std::optional<DosErrorCode> writeRefusal;
  std::string refusalWhy;
  // Text input read ahead.
  std::string buffer;
  std::size_t next = 0;
  bool ended = false;
  // Binary and random access: the bytes read ahead from 0-based `readStart`, and
  // those still to be written at 0-based `writeStart`. A read or a write that starts
  // where the last one ended (`nextRead`, `nextWrite`) fills a buffer, others go
  // straight to the host.
  std::unique_ptr<unsigned char[]> readAhead;  // kStreamBufferSize bytes once used
  std::size_t readLength = 0;
  std::int64_t readStart = 0;
  std::int64_t nextRead = -1;
  std::unique_ptr<unsigned char[]> writeBehind;  // kStreamBufferSize bytes once used
  std::size_t writeLength = 0;
  std::int64_t writeStart = 0;
  std::int64_t nextWrite = -1;

  bool Is(dev_t otherDevice, ino_t otherInode) const { return device == otherDevice && inode == otherInode; }
  bool SameFile(const OpenFile& other) const { return Is(other.device, other.inode); }
};

[[noreturn]] void Fail(DosErrorCode code, const std::string& dosPath, const std::string& message) {
  throw DosError(code, dosPath, message);
}

// A host failure in the words and code DOS would use.
[[noreturn]] void FailErrno(int error, const std::string& dosPath, const std::string& doing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      Fail(DosErrorCode::kPathNotFound, dosPath, doing + ": path not found");
    case EACCES:
    case EPERM:
    case ETXTBSY:  // a program that is running
    case EISDIR:
    case EEXIST:
      Fail(DosErrorCode::kAccessDenied, dosPath, doing + ": access denied");
    case EROFS:
      Fail(DosErrorCode::kWriteProtected, dosPath, doing + ": the drive is write-protected");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      Fail(DosErrorCode::kDiskFull, dosPath, doing + ": disk full");
    case ENAMETOOLONG:
      Fail(DosErrorCode::kBadFileName, dosPath, doing + ": name too long");
    default:
      Fail(DosErrorCode::kAccessDenied, dosPath, doing + ": " + std::strerror(error));
  }
}

bool Inside(const std::string& root, const std::string& path) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::optional<std::string> RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// The fields of a host name when DOS can see it. A name DOS would spell differently
// ("KV01." is "KV01" to DOS) is not one it could have made, so it stays invisible.
std::optional<dos::NameFields> VisibleFields(const std::string& hostName) {
  if (hostName.empty() || hostName[0] == '.') return std::nullopt;  // hidden on the host
  const std::optional<std::string> cp437 = Utf8ToCp437(hostName);
  if (!cp437) return std::nullopt;
  const std::optional<dos::NameFields> fields = dos::ParseName(*cp437);
  if (!fields || dos::FieldsToName(*fields) != dos::UpperCp437(*cp437)) return std::nullopt;
  // DOS opens the device for such a name, so a host file of that name is out of reach.
  if (dos::DeviceOf(*fields) != dos::DosDevice::kNone) return std::nullopt;
  return fields;
}

// The visible entries of a host folder, sorted by DOS name; of entries that DOS would
// take for one (they differ in case only) the first in byte order of the host name
// stands for all.
std::vector<VisibleEntry> ListVisible(const std::string& folder) {
  std::vector<VisibleEntry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (const auto fields = VisibleFields(name)) entries.push_back({name, *fields, std::nullopt});
  }
  ::closedir(dir);
  SortStably(entries, [](const VisibleEntry& a, const VisibleEntry& b) {
    return a.fields != b.fields ? a.fields < b.fields : a.hostName < b.hostName;
  });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const VisibleEntry& a, const VisibleEntry& b) { return a.fields == b.fields; }),
                entries.end());
  return entries;
}

// False when the host name cannot be the one DOS sees as `dosName` (upper case, as
// FieldsToName gives it): a plain ASCII name maps to itself, so it must be `dosName`
// in some letter case. Others are left to VisibleFields.
bool MayBeNamed(std::string_view hostName, std::string_view dosName) {
  const bool ascii = std::all_of(hostName.begin(), hostName.end(), [](char ch) { return (ch & 0x80) == 0; });
  if (!ascii) return true;
  return std::equal(hostName.begin(), hostName.end(), dosName.begin(), dosName.end(), [](char host, char dos) {
    return AsciiUpper(host) == dos;
  });
}

// The entry ListVisible would give for `fields`, found without listing and sorting
// the whole folder: a path lookup in a folder of some hundred files must not cost
// that for each of its components.
std::optional<VisibleEntry> FindVisible(const std::string& folder, const dos::NameFields& fields) {
  if (dos::DeviceOf(fields) != dos::DosDevice::kNone) return std::nullopt;
  const std::string dosName = dos::FieldsToName(fields);
  // An ASCII name in upper case comes first in byte order among the names that differ
  // from it in case only (the others would be CP437 letters, above ASCII), so when it
  // is there it is the entry, without reading the folder.
  if (std::all_of(dosName.begin(), dosName.end(), [](char ch) { return (ch & 0x80) == 0; })) {
    struct stat info {};
    const std::string path = folder + (folder == "/" ? "" : "/") + dosName;
    if (::lstat(path.c_str(), &info) == 0) return VisibleEntry{dosName, fields, info};
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<VisibleEntry> found;
  while (const dirent* item = ::readdir(dir)) {
    const std::string_view name = item->d_name;
    if (!MayBeNamed(name, dosName) || (found && name >= found->hostName)) continue;
    const std::optional<dos::NameFields> itemFields = VisibleFields(std::string(name));
    if (itemFields && *itemFields == fields) found = VisibleEntry{std::string(name), *itemFields, std::nullopt};
  }
  ::closedir(dir);
  return found;
}

// The other entries of host folder `folder` that DOS would take for `hostName`, the
// one it sees as `fields`: they differ from it in letter case only.
std::vector<std::string> CaseTwins(const std::string& folder, const std::string& hostName,
                                   const dos::NameFields& fields) {
  std::vector<std::string> twins;
  const std::string dosName = dos::FieldsToName(fields);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return twins;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == hostName || !MayBeNamed(name, dosName)) continue;
    if (const std::optional<dos::NameFields> itemFields = VisibleFields(name); itemFields && *itemFields == fields) {
      twins.push_back(name);
    }
  }
  ::closedir(dir);
  SortStably(twins);
  return twins;
}

// The host folder of a host path, and the name in it.
std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == 0) return {"/", hostPath.substr(1)};
  return {hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

// A drive's current directory as DOS names it, from the host names kept for it.
std::vector<std::string> DosNamesOf(const std::vector<std::string>& hostNames) {
  std::vector<std::string> names;
  for (const std::string& name : hostNames) names.push_back(dos::UpperCp437(*Utf8ToCp437(name)));
  return names;
}

class HostDosFiles final : public DosFiles {
 public:
  HostDosFiles(const std::vector<DriveMapping>& drives, const std::string& hostCwd, HostCallHook beforeHostCall);
  ~HostDosFiles() override;

  FileHandle Open(std::string_view path, OpenMode mode, int recordLength) override;
  FileHandle CreateNew(std::string_view path, OpenMode mode) override;
  FileHandle CreateAnew(std::string_view path, OpenMode mode) override;
  void Commit(FileHandle file) override;
  void CommitDirectory(std::string_view path) override;
  void Close(FileHandle file) override;
  std::int64_t Length(FileHandle file) override;
  std::size_t ReadAt(FileHandle file, std::int64_t position, void* buffer, std::size_t size) override;
  void WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) override;
  std::size_t ReadRecord(FileHandle file, std::int64_t record, void* buffer) override;
  void WriteRecord(FileHandle file, std::int64_t record, const void* data) override;
  bool ReadLine(FileHandle file, std::string* line) override {
    return ReadLineUpTo(file, line, std::string::npos, nullptr);
  }
  bool ReadLineUpTo(FileHandle file, std::string* line, std::size_t maxLength, bool* cut) override;
  void WriteText(FileHandle file, std::string_view text, bool endLine) override;
  void Delete(std::string_view path) override;
  void MakeDirectory(std::string_view path) override;
  void Rename(std::string_view from, std::string_view to) override;
  std::vector<std::string> FindAll(std::string_view pattern) override;
  bool Exists(std::string_view pattern) override { return !FindAll(pattern).empty(); }
  std::string CurrentDrive() override { return DriveName(current_); }
  std::string CurrentDirectory() override;
  void ChangeDrive(std::string_view drive) override;
  void ChangeDirectory(std::string_view path) override;
  std::string HostPathOf(std::string_view path) override;
  DiskFreeSpace GetDiskFreeSpace(std::string_view path) override;
  bool IsDirectory(std::string_view path) override;
  void RequireWritableDirectory(std::string_view path) override;
  void LockDrive(std::string_view drive) override;
  void UnlockDrive(std::string_view drive) override;

 private:
  // Where a host call acts: the folder opened beneath the drive's root, and the name.
  struct HostPlace {
    host::Descriptor folder;
    std::string name;
    std::string hostPath;  // of the entry itself
  };
  HostPlace PlaceOf(const DosPath& path, const std::string& hostPath, bool followLink, bool folderWithoutLinks) const;
  std::vector<HostPlace> TwinsToDelete(const DosPath& path, const HostEntry& entry) const;
  // CreateNew and Delete once the name is looked up (`entry`, a file or a link for
  // DeleteAt); ParseNewFile: the path and mode CreateNew takes.
  DosPath ParseNewFile(std::string_view path, OpenMode mode) const;
  FileHandle CreateNewAt(const DosPath& dosPath, const HostEntry& entry, OpenMode mode);
  void DeleteAt(const DosPath& dosPath, const HostEntry& entry);
  static void RefuseDevice(const DosPath& path, const HostEntry& entry);
  FileHandle AddHandle(OpenFile file);
  DosPath Parse(std::string_view path) const;
  HostEntry Walk(const DosPath& path, LastLink lastLink = LastLink::kFollow) const;
  const Drive& MappedDrive(std::string_view drive) const;
  void CheckLink(const Drive& drive, const std::string& hostPath, const DosPath& path) const;
  OpenFile& Handle(FileHandle file);
  void RequireWritable(const DosPath& path, const HostEntry& entry) const;
  static void CheckPosition(const OpenFile& file, std::int64_t position, DosErrorCode code);
  // The buffers of binary and random access.
  static std::size_t ReadHost(const OpenFile& file, std::int64_t offset, unsigned char* bytes, std::size_t size);
  static void WriteHost(const OpenFile& file, std::int64_t offset, const unsigned char* bytes, std::size_t size);
  static void WriteOut(OpenFile& file);
  void WriteOutAllOf(dev_t device, ino_t inode);
  void WriteOutAllOf(const OpenFile& file);
  void ForgetReadAheadOf(const OpenFile& file);
  void ForgetAllReadAhead();
  void Settle();

  std::array<Drive, kDriveCount> drives_{};
  int current_ = 2;
  std::map<FileHandle, OpenFile> files_;
  HostCallHook beforeHostCall_;
};

HostDosFiles::HostDosFiles(const std::vector<DriveMapping>& drives, const std::string& hostCwd,
                           HostCallHook beforeHostCall)
    : beforeHostCall_(std::move(beforeHostCall)) {
  for (const DriveMapping& mapping : drives) {
    if (mapping.letter < 'A' || mapping.letter > 'Z') {
      throw std::invalid_argument(std::string("drive letter '") + mapping.letter + "' is not A to Z");
    }
    Drive& drive = drives_[mapping.letter - 'A'];
    if (drive.mapped) throw std::invalid_argument(std::string("drive ") + mapping.letter + ": is mapped twice");
    const std::optional<std::string> root = RealPath(mapping.hostDir);
    if (!root || !IsHostFolder(*root)) {
      throw std::invalid_argument(std::string("drive ") + mapping.letter + ": folder " + mapping.hostDir +
                                  " does not exist");
    }
    drive.mapped = true;
    drive.writeProtected = mapping.readOnly;
    drive.root = *root;
  }

  // The current drive is the deepest one holding the host current folder.
  const std::optional<std::string> cwd = RealPath(hostCwd);
  int best = -1;
  for (int i = 0; i < kDriveCount; ++i) {
    if (drives_[i].mapped && cwd && Inside(drives_[i].root, *cwd) &&
        (best < 0 || drives_[i].root.size() > drives_[best].root.size())) {
      best = i;
    }
  }
  if (best < 0) {
    throw std::invalid_argument("the current folder " + hostCwd + " lies outside every DOS drive (KV_DRIVES)");
  }
  current_ = best;
  Drive& drive = drives_[best];
  const std::string rest = cwd->substr(std::min(cwd->size(), drive.root == "/" ? 1 : drive.root.size() + 1));
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string name = rest.substr(start, end - start);
    if (!VisibleFields(name)) {
      const char* const why = Utf8ToCp437(name) ? "is not a DOS 8.3 name" : "has characters outside code page 437";
      throw std::invalid_argument("the current folder " + hostCwd + " has no DOS path on drive " +
                                  DriveName(best) + " (\"" + name + "\" " + why + ")");
    }
    drive.cwd.push_back(name);
    start = end + 1;
  }
}

HostDosFiles::~HostDosFiles() {
  for (auto& [handle, file] : files_) {
    try {
      WriteOut(file);
    } catch (const DosError&) {
      // Nobody is left to tell; the handle was never closed.
    }
    ::close(file.fd);
  }
}

DosPath HostDosFiles::Parse(std::string_view path) const {
  const dos::DriveAndRest split = dos::SplitDrive(path, current_);
  const Drive& drive = drives_[split.drive];
  if (!drive.mapped) {
    Fail(DosErrorCode::kDriveNotReady, std::string(path), "drive " + DriveName(split.drive) + " is not ready");
  }
  return dos::ResolvePath(path, split.drive, split.rest, DosNamesOf(drive.cwd));
}

// A symbolic link is followed only while it stays on its drive.
void HostDosFiles::CheckLink(const Drive& drive, const std::string& hostPath, const DosPath& path) const {
  const std::optional<std::string> real = RealPath(hostPath);
  if (!real) Fail(DosErrorCode::kPathNotFound, path.text, "a link that leads nowhere");
  if (!Inside(drive.root, *real)) {
    Fail(DosErrorCode::kAccessDenied, path.text, "a link that leads outside drive " + DriveName(path.drive));
  }
}

HostEntry HostDosFiles::Walk(const DosPath& path, LastLink lastLink) const {
  const Drive& drive = drives_[path.drive];
  HostEntry entry;
  std::string folder = drive.root;
  bool linkOnTheWay = false;
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    const bool last = i + 1 == path.parts.size();
    const dos::NameFields fields = dos::ComponentFields(path, i);
    if (last && dos::DeviceOf(fields) != dos::DosDevice::kNone) {
      entry.device = dos::DeviceOf(fields);
      entry.deviceName = dos::DeviceNameOf(fields);
      entry.hostPath = folder;
      return entry;
    }
    const std::optional<VisibleEntry> found = FindVisible(folder, fields);
    const std::string hostPath = folder + (folder == "/" ? "" : "/");
    if (!found) {
      if (!last) Fail(DosErrorCode::kPathNotFound, path.text, "path not found");
      entry.hostPath = hostPath + Cp437ToUtf8(dos::NewEntryName(path.parts[i]));
      entry.folderWithoutLinks = !linkOnTheWay;
      return entry;
    }
    const std::string child = hostPath + found->hostName;
    struct stat linkInfo {};
    bool seen = found->linkInfo.has_value();
    if (seen) {
      linkInfo = *found->linkInfo;
    } else {
      seen = ::lstat(child.c_str(), &linkInfo) == 0;
    }
    const bool isLink = seen && S_ISLNK(linkInfo.st_mode);
    if (last && isLink && lastLink == LastLink::kAsItIs) {
      entry.hostParts.push_back(found->hostName);
      entry.hostPath = child;
      entry.exists = true;
      entry.isLink = true;
      entry.info = linkInfo;
      entry.folderWithoutLinks = !linkOnTheWay;
      return entry;
    }
    if (isLink) CheckLink(drive, child, path);
    if (last) entry.isLink = isLink;
    if (!last) linkOnTheWay = linkOnTheWay || isLink;
    // What lstat said of an entry that is no link is what stat would say.
    struct stat info {};
    if (seen && !isLink) {
      info = linkInfo;
    } else if (::stat(child.c_str(), &info) != 0) {
      FailErrno(errno, path.text, "cannot reach it");
    }
    if (!last && !S_ISDIR(info.st_mode)) Fail(DosErrorCode::kPathNotFound, path.text, "path not found");
    entry.hostParts.push_back(found->hostName);
    folder = child;
    if (last) {
      entry.exists = true;
      entry.info = info;
    }
  }
  entry.hostPath = folder;
  entry.folderWithoutLinks = !linkOnTheWay && !path.parts.empty();
  if (path.parts.empty()) {
    entry.exists = true;
    ::stat(folder.c_str(), &entry.info);
  }
  return entry;
}

void HostDosFiles::RequireWritable(const DosPath& path, const HostEntry& entry) const {
  if (drives_[path.drive].writeProtected) {
    Fail(DosErrorCode::kWriteProtected, path.text, "drive " + DriveName(path.drive) + " is write-protected");
  }
  if (entry.ReadOnly()) Fail(DosErrorCode::kAccessDenied, path.text, "the file is read-only");
}

// The folder of `hostPath` reached beneath the drive's root, and the entry's name
// in it. With `followLink` a link in the entry's own place is resolved first (Walk
// has checked that it stays on the drive); the caller then acts on the name with
// O_NOFOLLOW or an *at call that follows no link, so that whatever is put in its
// place or on its way after the check is never followed. A folder that Walk reached
// without a link (`folderWithoutLinks`), or that realpath gave, is canonical already:
// it is opened as it is, and a link put on its way since then makes the open fail.
HostDosFiles::HostPlace HostDosFiles::PlaceOf(const DosPath& path, const std::string& hostPath, bool followLink,
                                              bool folderWithoutLinks) const {
  const Drive& drive = drives_[path.drive];
  std::string target = hostPath;
  bool canonical = folderWithoutLinks;
  struct stat info {};
  if (followLink && ::lstat(hostPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    const std::optional<std::string> real = RealPath(hostPath);
    if (!real) Fail(DosErrorCode::kPathNotFound, path.text, "a link that leads nowhere");
    target = *real;
    canonical = true;
  }
  auto [folder, name] = SplitHostPath(target);
  const std::optional<std::string> realFolder = canonical ? std::optional<std::string>(folder) : RealPath(folder);
  if (!realFolder) FailErrno(errno, path.text, "cannot reach it");
  if (!Inside(drive.root, *realFolder)) {
    Fail(DosErrorCode::kAccessDenied, path.text, "a link that leads outside drive " + DriveName(path.drive));
  }
  if (beforeHostCall_) beforeHostCall_(hostPath);
  HostPlace place{host::OpenFolderBeneath(drive.root, *realFolder), std::move(name), target};
  if (!place.folder.valid()) {
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR || error == EXDEV) {
      Fail(DosErrorCode::kAccessDenied, path.text, "access denied: a folder on its way was changed into a link");
    }
    FailErrno(error, path.text, "cannot reach it");
  }
  return place;
}

void HostDosFiles::RefuseDevice(const DosPath& path, const HostEntry& entry) {
  if (entry.device == dos::DosDevice::kNone) return;
  Fail(DosErrorCode::kAccessDenied, path.text,
       "access denied: " + std::string(entry.deviceName) + " is a device, not a file");
}

// The entries that differ from the one a delete removes in letter case only: the
// delete takes them too, or it would only bring one of them into view under the
// name, and a replace (delete, then rename the new copy into the name) would end
// with the new copy left under its temporary name. One that is no normal file, or is
// read-only, keeps the delete from starting.
std::vector<HostDosFiles::HostPlace> HostDosFiles::TwinsToDelete(const DosPath& path, const HostEntry& entry) const {
  const auto [folder, name] = SplitHostPath(entry.hostPath);
  std::vector<HostPlace> places;
  for (const std::string& twin : CaseTwins(folder, name, dos::ComponentFields(path, path.parts.size() - 1))) {
    const std::string twinPath = folder + (folder == "/" ? "" : "/") + twin;
    struct stat info {};
    const bool normal = ::lstat(twinPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (!normal || (info.st_mode & S_IWUSR) == 0) {
      Fail(DosErrorCode::kAccessDenied, path.text,
           "access denied: the host folder also holds " + Utf8ToCp437(twin).value_or("?") + ", " +
               (normal ? "read-only" : "no normal file") + ", which DOS cannot tell from it");
    }
    places.push_back(PlaceOf(path, twinPath, false, entry.folderWithoutLinks));
  }
  return places;
}

FileHandle HostDosFiles::AddHandle(OpenFile file) {
  FileHandle handle = 1;  // the lowest free number, as BASIC FREEFILE gives
  while (files_.count(handle) != 0) ++handle;
  files_.emplace(handle, std::move(file));
  return handle;
}

FileHandle HostDosFiles::Open(std::string_view path, OpenMode mode, int recordLength) {
  ForgetAllReadAhead();
  const DosPath dosPath = Parse(path);
  if (dosPath.namesFolder) Fail(DosErrorCode::kBadFileName, dosPath.text, "no file name given");
  const HostEntry entry = Walk(dosPath);
  if (entry.device == dos::DosDevice::kOther) {
    // No device stands behind these names here; a host file must not pass for one.
    Fail(DosErrorCode::kDriveNotReady, dosPath.text,
         "device not ready: " + std::string(entry.deviceName) + " is a device, not a file");
  }
  if (entry.IsFolder()) Fail(DosErrorCode::kAccessDenied, dosPath.text, "is a directory, not a file");
  if (entry.exists && !entry.IsFile()) Fail(DosErrorCode::kAccessDenied, dosPath.text, "not a normal file");
  if (mode == OpenMode::kRandom && recordLength <= 0) {
    Fail(DosErrorCode::kAccessDenied, dosPath.text, "record length must be 1 or more");
  }

  OpenFile file;
  file.mode = mode;
  file.recordLength = recordLength;
  file.dosPath = dosPath.text;
  if (entry.device == dos::DosDevice::kNull) {
    // The null device, on any drive and in any mode: writes vanish, reads find the end.
    file.fd = ::open("/dev/null", (mode == OpenMode::kInput ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
      const int error = errno;
      if (file.fd >= 0) ::close(file.fd);
      Fail(DosErrorCode::kDriveNotReady, dosPath.text, std::string("device not ready: ") + std::strerror(error));
    }
    file.device = info.st_dev;
    file.inode = info.st_ino;
    return AddHandle(std::move(file));
  }

  // What other handles still hold for this file goes out first: this open may
  // truncate it.
  if (entry.exists) WriteOutAllOf(entry.info.st_dev, entry.info.st_ino);

  // A new file is made with O_EXCL and an existing one opened with O_NOFOLLOW, so that
  // nothing that appeared since the look-up (a link out of the drive) is followed;
  // O_NONBLOCK keeps a named pipe put there from stopping the open (it changes nothing
  // for a regular file).
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  const int create = entry.exists ? 0 : O_CREAT | O_EXCL;
  switch (mode) {
    case OpenMode::kInput:
      if (!entry.exists) Fail(DosErrorCode::kFileNotFound, dosPath.text, "file not found");
      flags |= O_RDONLY;
      break;
    case OpenMode::kOutput:
    case OpenMode::kAppend:
      RequireWritable(dosPath, entry);
      if (entry.Linked()) {
        Fail(DosErrorCode::kAccessDenied, dosPath.text,
             "access denied: a link to a file that another name also shows, which is never written through");
      }
      // Emptied only once it is known to be the file looked at (below), never a link
      // put in its place.
      flags |= O_WRONLY | create | (mode == OpenMode::kAppend ? O_APPEND : 0);
      break;
    case OpenMode::kBinary:
    case OpenMode::kRandom:
      // As BASIC does for these modes: read and write when allowed, otherwise an
      // existing file opens for reading only (a program on a write-protected drive
      // can still read itself), and writes fail.
      if (entry.exists && drives_[dosPath.drive].writeProtected) {
        file.writeRefusal = DosErrorCode::kWriteProtected;
      } else if (entry.ReadOnly()) {
        file.writeRefusal = DosErrorCode::kAccessDenied;
      } else if (entry.Linked()) {
        file.writeRefusal = DosErrorCode::kAccessDenied;
        file.refusalWhy = "a link to a file that another name also shows, which is never written through";
      }
      if (!entry.exists) RequireWritable(dosPath, entry);
      flags |= (file.writeRefusal ? O_RDONLY : O_RDWR) | create;
      break;
  }
  const bool writing = mode == OpenMode::kOutput || mode == OpenMode::kAppend ||
                       ((mode == OpenMode::kBinary || mode == OpenMode::kRandom) && !file.writeRefusal);
  const HostPlace place = PlaceOf(dosPath, entry.hostPath, entry.exists && !writing, entry.folderWithoutLinks);
  file.fd = ::openat(place.folder.get(), place.name.c_str(), flags, 0666);
  if (file.fd < 0 && !file.writeRefusal && entry.exists && (mode == OpenMode::kBinary || mode == OpenMode::kRandom) &&
      (errno == EACCES || errno == EPERM || errno == ETXTBSY || errno == EROFS)) {
    // The host refuses writing (another owner, a running program, a read-only
    // mount): reading is still allowed, as above.
    file.writeRefusal = errno == EROFS ? DosErrorCode::kWriteProtected : DosErrorCode::kAccessDenied;
    file.fd = ::openat(place.folder.get(), place.name.c_str(), O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_RDONLY);
  }
  if (file.fd < 0) {
    if (errno == ELOOP) Fail(DosErrorCode::kAccessDenied, dosPath.text, "access denied: a link was put in its place");
    FailErrno(errno, dosPath.text, entry.exists ? "cannot open the file" : "cannot create the file");
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    const int error = errno;
    ::close(file.fd);
    FailErrno(error, dosPath.text, "cannot open the file");
  }
  if (!S_ISREG(info.st_mode)) {  // something else put in its place since the look-up
    ::close(file.fd);
    Fail(DosErrorCode::kAccessDenied, dosPath.text, "not a normal file");
  }
  if (writing && !file.writeRefusal && info.st_nlink > 1) {  // a hard link put in its place
    if (mode == OpenMode::kOutput || mode == OpenMode::kAppend) {
      ::close(file.fd);
      Fail(DosErrorCode::kAccessDenied, dosPath.text,
           "access denied: a link to a file that another name also shows, which is never written through");
    }
    file.writeRefusal = DosErrorCode::kAccessDenied;
    file.refusalWhy = "a link to a file that another name also shows, which is never written through";
  }
  file.hostPath = place.hostPath;
  if (writing && !file.writeRefusal && entry.exists) {
    power_loss::OpenedForWriting(file.hostPath, dosPath.text, info.st_size, mode == OpenMode::kOutput);
  }
  if (mode == OpenMode::kOutput && entry.exists && ::ftruncate(file.fd, 0) != 0) {
    const int error = errno;
    ::close(file.fd);
    FailErrno(error, dosPath.text, "cannot empty the file");
  }
  file.device = info.st_dev;
  file.inode = info.st_ino;
  // Writes from the start of the file are consecutive ones from the first: the buffer
  // is then written out at whole multiples of its size, where the host's page cache
  // takes each write in one large page rather than several small ones.
  file.nextWrite = 0;
  if (!entry.exists) power_loss::Created(file.hostPath);
  if (!entry.exists || mode == OpenMode::kOutput) NoteDiskChange(DiskChange::kCreate, dosPath.text);
  return AddHandle(std::move(file));
}

// A new file only: O_EXCL makes the host refuse any name that is there by the time
// of the call, so a link or a file put in its place since the look-up is never
// opened, let alone written.
FileHandle HostDosFiles::CreateNew(std::string_view path, OpenMode mode) {
  ForgetAllReadAhead();
  const DosPath dosPath = ParseNewFile(path, mode);
  const HostEntry entry = Walk(dosPath, LastLink::kAsItIs);
  RefuseDevice(dosPath, entry);
  return CreateNewAt(dosPath, entry, mode);
}

// A name that does not hold anything now is looked up once: a missing name costs a
// read of its folder (for a name in another letter case), which the delete and the
// create would otherwise each make.
FileHandle HostDosFiles::CreateAnew(std::string_view path, OpenMode mode) {
  ForgetAllReadAhead();
  const DosPath dosPath = ParseNewFile(path, mode);
  HostEntry entry = Walk(dosPath, LastLink::kAsItIs);
  RefuseDevice(dosPath, entry);
  if (entry.exists) {
    DeleteAt(dosPath, entry);
    entry = Walk(dosPath, LastLink::kAsItIs);
  }
  return CreateNewAt(dosPath, entry, mode);
}

DosPath HostDosFiles::ParseNewFile(std::string_view path, OpenMode mode) const {
  const DosPath dosPath = Parse(path);
  if (dosPath.namesFolder) Fail(DosErrorCode::kBadFileName, dosPath.text, "no file name given");
  if (mode != OpenMode::kOutput && mode != OpenMode::kBinary) {
    Fail(DosErrorCode::kAccessDenied, dosPath.text, "a new file is made for text output or binary access only");
  }
  return dosPath;
}

FileHandle HostDosFiles::CreateNewAt(const DosPath& dosPath, const HostEntry& entry, OpenMode mode) {
  if (entry.exists) {
    Fail(DosErrorCode::kFileExists, dosPath.text,
         "file exists: " + std::string(entry.IsFile() ? "a file of that name is there" : WhatIsThere(entry.info)));
  }
  RequireWritable(dosPath, entry);
  const HostPlace place = PlaceOf(dosPath, entry.hostPath, false, entry.folderWithoutLinks);
  const int access = mode == OpenMode::kOutput ? O_WRONLY : O_RDWR;
  OpenFile file;
  file.mode = mode;
  file.dosPath = dosPath.text;
  file.fd = ::openat(place.folder.get(), place.name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file.fd < 0) {
    if (errno == EEXIST) Fail(DosErrorCode::kFileExists, dosPath.text, "file exists: the name appeared as it was made");
    FailErrno(errno, dosPath.text, "cannot create the file");
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    const int error = errno;
    ::close(file.fd);
    FailErrno(error, dosPath.text, "cannot create the file");
  }
  file.device = info.st_dev;
  file.inode = info.st_ino;
  file.nextWrite = 0;
  file.hostPath = place.hostPath;
  power_loss::Created(file.hostPath);
  NoteDiskChange(DiskChange::kCreate, dosPath.text);
  return AddHandle(std::move(file));
}

void HostDosFiles::Commit(FileHandle file) {
  OpenFile& open = Handle(file);
  WriteOut(open);
  if (open.mode == OpenMode::kInput || open.writeRefusal) return;  // nothing of ours to keep
  while (::fdatasync(open.fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) break;  // the null device: nothing to keep
    FailErrno(errno, open.dosPath, "cannot commit the file");
  }
  if (power_loss::Armed()) {
    struct stat info {};
    if (!open.hostPath.empty() && ::fstat(open.fd, &info) == 0) power_loss::Committed(open.hostPath, info.st_size);
  }
  NoteDiskCommit(false, open.dosPath);
}

void HostDosFiles::CommitDirectory(std::string_view path) {
  const DosPath dosPath = Parse(path);
  const HostEntry entry = Walk(dosPath);
  if (!entry.IsFolder()) Fail(DosErrorCode::kPathNotFound, dosPath.text, "directory not found");
  const Drive& drive = drives_[dosPath.drive];
  const std::optional<std::string> real = RealPath(entry.hostPath);
  if (!real || !Inside(drive.root, *real)) FailErrno(ENOENT, dosPath.text, "cannot commit the directory");
  const host::Descriptor beneath = host::OpenFolderBeneath(drive.root, *real);
  const host::Descriptor folder(beneath.valid() ? ::openat(beneath.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
  if (!folder.valid()) FailErrno(errno, dosPath.text, "cannot commit the directory");
  while (::fsync(folder.get()) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) break;  // a file system that keeps nothing to flush
    FailErrno(errno, dosPath.text, "cannot commit the directory");
  }
  power_loss::CommittedDirectory(entry.hostPath);
  NoteDiskCommit(true, dosPath.text);
}

const Drive& HostDosFiles::MappedDrive(std::string_view drive) const {
  const int index = dos::ParseDriveSpec(drive);
  if (!drives_[index].mapped) Fail(DosErrorCode::kInvalidDrive, DriveName(index), "invalid drive");
  return drives_[index];
}

void HostDosFiles::LockDrive(std::string_view drive) {
  const Drive& mapped = MappedDrive(drive);
  const std::string name = DriveName(dos::ParseDriveSpec(drive));
  switch (LockHostFolder(mapped.root)) {
    case DriveLockResult::kLocked:
      return;
    case DriveLockResult::kHeldByAnother:
      Fail(DosErrorCode::kLockViolation, name, "lock violation: another program holds drive " + name);
    case DriveLockResult::kHostError:
      FailErrno(errno, name, "cannot lock the drive");
  }
}

void HostDosFiles::UnlockDrive(std::string_view drive) { UnlockHostFolder(MappedDrive(drive).root); }

OpenFile& HostDosFiles::Handle(FileHandle file) {
  const auto found = files_.find(file);
  if (found == files_.end()) Fail(DosErrorCode::kInvalidHandle, "", "file handle " + std::to_string(file) + " is not open");
  return found->second;
}

void HostDosFiles::Close(FileHandle file) {
  OpenFile& open = Handle(file);
  // The handle goes whatever happens; a write that fails now is still reported.
  std::optional<DosError> failure;
  try {
    WriteOut(open);
  } catch (const DosError& error) {
    failure = error;
  }
  const int fd = open.fd;
  const std::string dosPath = open.dosPath;
  files_.erase(file);
  const bool closed = ::close(fd) == 0 || errno == EINTR;
  if (failure) throw *failure;
  if (!closed) FailErrno(errno, dosPath, "cannot close the file");
}

// The buffered bytes of one handle to the host. They are dropped when that fails, so
// that a later write at their place is not undone by a retry.
void HostDosFiles::WriteOut(OpenFile& file) {
  const std::size_t length = std::exchange(file.writeLength, 0);
  if (length == 0) return;
  try {
    WriteHost(file, file.writeStart, file.writeBehind.get(), length);
  } catch (const DosError&) {
    file.nextWrite = -1;
    throw;
  }
}

// Before anything reads or writes a host file another way, every handle's buffered
// writes to it reach the host. Only one handle of a file holds buffered writes at a
// time (a handle starts buffering only after this), so they keep their order.
void HostDosFiles::WriteOutAllOf(dev_t device, ino_t inode) {
  for (auto& [handle, other] : files_) {
    if (other.writeLength > 0 && other.Is(device, inode)) WriteOut(other);
  }
}

void HostDosFiles::WriteOutAllOf(const OpenFile& file) { WriteOutAllOf(file.device, file.inode); }

// After a write, what any handle read ahead of that file may be out of date.
void HostDosFiles::ForgetReadAheadOf(const OpenFile& file) {
  for (auto& [handle, other] : files_) {
    if (other.SameFile(file)) other.readLength = 0;
  }
}

// Nothing read ahead outlives a call that names a path, so that a file the host
// changed meanwhile is read afresh.
void HostDosFiles::ForgetAllReadAhead() {
  for (auto& [handle, file] : files_) file.readLength = 0;
}

// Every buffer written out, before the host itself is given a path (to start a
// program there, say): the host folders then hold all the program wrote. The first
// failing write is reported, after all the others have been tried.
void HostDosFiles::Settle() {
  ForgetAllReadAhead();
  std::optional<DosError> failure;
  for (auto& [handle, file] : files_) {
    try {
      WriteOut(file);
    } catch (const DosError& error) {
      if (!failure) failure = error;
    }
  }
  if (failure) throw *failure;
}

std::int64_t HostDosFiles::Length(FileHandle file) {
  OpenFile& open = Handle(file);
  WriteOutAllOf(open);
  struct stat info {};
  if (::fstat(open.fd, &info) != 0) FailErrno(errno, open.dosPath, "cannot read the length");
  return info.st_size;
}

void HostDosFiles::CheckPosition(const OpenFile& file, std::int64_t position, DosErrorCode code) {
  if (position < 1) {
    Fail(code, file.dosPath, "position " + std::to_string(position) + " is before the start (positions count from 1)");
  }
}

std::size_t HostDosFiles::ReadAt(FileHandle file, std::int64_t position, void* buffer, std::size_t size) {
  OpenFile& open = Handle(file);
  if (open.mode == OpenMode::kOutput || open.mode == OpenMode::kAppend) {
    Fail(DosErrorCode::kAccessDenied, open.dosPath, "the file is open for writing only");
  }
  CheckPosition(open, position, DosErrorCode::kReadFault);
  WriteOutAllOf(open);
  auto* bytes = static_cast<unsigned char*>(buffer);
  const std::int64_t offset = position - 1;
  const std::int64_t end = offset + static_cast<std::int64_t>(size);
  std::size_t done = 0;
  if (open.readLength > 0 && offset >= open.readStart &&
      end <= open.readStart + static_cast<std::int64_t>(open.readLength)) {
    std::memcpy(bytes, open.readAhead.get() + (offset - open.readStart), size);
    done = size;
  } else if (offset == open.nextRead && size < kStreamBufferSize) {
    open.readLength = 0;
    if (!open.readAhead) open.readAhead = std::make_unique_for_overwrite<unsigned char[]>(kStreamBufferSize);
    const std::size_t got = ReadHost(open, offset, open.readAhead.get(), kStreamBufferSize);
    open.readStart = offset;
    open.readLength = got;
    done = std::min(got, size);
    std::memcpy(bytes, open.readAhead.get(), done);
  } else {
    done = ReadHost(open, offset, bytes, size);
  }
  std::memset(bytes + done, 0, size - done);
  open.nextRead = end;
  return done;
}

// Up to `size` bytes from 0-based `offset`, fewer at the end of the file.
std::size_t HostDosFiles::ReadHost(const OpenFile& file, std::int64_t offset, unsigned char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(file.fd, bytes + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      Fail(DosErrorCode::kReadFault, file.dosPath, std::string("read fault: ") + std::strerror(error));
    }
    if (got == 0) break;  // the end of the file
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void HostDosFiles::WriteHost(const OpenFile& file, std::int64_t offset, const unsigned char* bytes, std::size_t size) {
  power_loss::Writing(file.hostPath, file.dosPath, offset);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(file.fd, bytes + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno, file.dosPath, "cannot write");
    }
    done += static_cast<std::size_t>(put);
  }
  NoteDiskChange(DiskChange::kWrite, file.dosPath);
}

void HostDosFiles::WriteAt(FileHandle file, std::int64_t position, const void* data, std::size_t size) {
  OpenFile& open = Handle(file);
  if (open.mode != OpenMode::kBinary && open.mode != OpenMode::kRandom) {
    Fail(DosErrorCode::kAccessDenied, open.dosPath, "the file is not open for binary or random access");
  }
  if (open.writeRefusal) {
    Fail(*open.writeRefusal, open.dosPath,
         !open.refusalWhy.empty()                            ? open.refusalWhy
         : *open.writeRefusal == DosErrorCode::kWriteProtected ? "the drive is write-protected"
                                                             : "the file is read-only or in use");
  }
  CheckPosition(open, position, DosErrorCode::kWriteFault);
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::int64_t offset = position - 1;
  ForgetReadAheadOf(open);
  // Bytes that go on from the buffer's end fill it to the full before it goes out, so
  // that a run written in one call reaches the host in the same writes as the same
  // bytes written one at a time.
  if (size < kStreamBufferSize && open.writeLength > 0 &&
      offset == open.writeStart + static_cast<std::int64_t>(open.writeLength) &&
      open.writeLength + size > kStreamBufferSize) {
    const std::size_t room = kStreamBufferSize - open.writeLength;
    std::memcpy(open.writeBehind.get() + open.writeLength, bytes, room);
    open.writeLength = kStreamBufferSize;
    bytes += room;
    offset += static_cast<std::int64_t>(room);
    size -= room;
    open.nextWrite = offset;
  }
  if (open.writeLength > 0 && offset == open.writeStart + static_cast<std::int64_t>(open.writeLength) &&
      open.writeLength + size <= kStreamBufferSize) {
    std::memcpy(open.writeBehind.get() + open.writeLength, bytes, size);
    open.writeLength += size;
  } else {
    WriteOutAllOf(open);
    if (offset == open.nextWrite && size < kStreamBufferSize) {
      if (!open.writeBehind) open.writeBehind = std::make_unique_for_overwrite<unsigned char[]>(kStreamBufferSize);
      std::memcpy(open.writeBehind.get(), bytes, size);
      open.writeStart = offset;
      open.writeLength = size;
    } else {
      WriteHost(open, offset, bytes, size);
    }
  }
  open.nextWrite = offset + static_cast<std::int64_t>(size);
}

std::size_t HostDosFiles::ReadRecord(FileHandle file, std::int64_t record, void* buffer) {
  OpenFile& open = Handle(file);
  if (record < 1) Fail(DosErrorCode::kReadFault, open.dosPath, "record " + std::to_string(record) + " (records count from 1)");
  const auto length = static_cast<std::size_t>(open.recordLength);
  return ReadAt(file, (record - 1) * open.recordLength + 1, buffer, length);
}

void HostDosFiles::WriteRecord(FileHandle file, std::int64_t record, const void* data) {
  OpenFile& open = Handle(file);
  if (record < 1) Fail(DosErrorCode::kWriteFault, open.dosPath, "record " + std::to_string(record) + " (records count from 1)");
  WriteAt(file, (record - 1) * open.recordLength + 1, data, static_cast<std::size_t>(open.recordLength));
}

bool HostDosFiles::ReadLineUpTo(FileHandle file, std::string* line, std::size_t maxLength, bool* cut) {
  OpenFile& open = Handle(file);
  if (open.mode != OpenMode::kInput) Fail(DosErrorCode::kAccessDenied, open.dosPath, "the file is not open for text input");
  WriteOutAllOf(open);
  line->clear();
  bool any = false;
  bool longer = false;
  const auto done = [&](bool result) {
    if (cut != nullptr) *cut = longer;
    return result;
  };
  for (;;) {
    if (open.next == open.buffer.size()) {
      if (open.ended) return done(any);
      char chunk[4096];
      ssize_t got;
      do {
        got = ::read(open.fd, chunk, sizeof chunk);
      } while (got < 0 && errno == EINTR);
      if (got < 0) {
        const int error = errno;
        Fail(DosErrorCode::kReadFault, open.dosPath, std::string("read fault: ") + std::strerror(error));
      }
      open.buffer.assign(chunk, static_cast<std::size_t>(got));
      open.next = 0;
      if (got == 0) {
        open.ended = true;
        return done(any);
      }
    }
    const char ch = open.buffer[open.next++];
    if (ch == '\x1A') {  // Ctrl-Z: the end of a DOS text file, whatever follows
      open.ended = true;
      open.buffer.clear();
      open.next = 0;
      return done(any);
    }
    if (ch == '\n') return done(true);
    if (ch == '\r') {
      // CR LF ends a line; so does a lone CR. Look one byte ahead for the LF.
      if (open.next == open.buffer.size() && !open.ended) {
        char following;
        ssize_t got;
        do {
          got = ::read(open.fd, &following, 1);
        } while (got < 0 && errno == EINTR);
        if (got == 1) {
          open.buffer.assign(1, following);
          open.next = 0;
        } else {
          open.ended = true;
        }
      }
      if (open.next < open.buffer.size() && open.buffer[open.next] == '\n') ++open.next;
      return done(true);
    }
    // Past `maxLength` the line is read on to its end, but not kept.
    if (line->size() < maxLength) {
      line->push_back(ch);
    } else {
      longer = true;
    }
    any = true;
  }
}

void HostDosFiles::WriteText(FileHandle file, std::string_view text, bool endLine) {
  OpenFile& open = Handle(file);
  if (open.mode != OpenMode::kOutput && open.mode != OpenMode::kAppend) {
    Fail(DosErrorCode::kAccessDenied, open.dosPath, "the file is not open for text output");
  }
  ForgetReadAheadOf(open);
  WriteOutAllOf(open);
  std::string bytes(text);
  if (endLine) bytes += "\r\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(open.fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno, open.dosPath, "cannot write");
    }
    done += static_cast<std::size_t>(put);
  }
  NoteDiskChange(DiskChange::kWrite, open.dosPath);
}

void HostDosFiles::Delete(std::string_view path) {
  ForgetAllReadAhead();
  const DosPath dosPath = Parse(path);
  if (dosPath.namesFolder) Fail(DosErrorCode::kBadFileName, dosPath.text, "no file name given");
  // A link goes itself, wherever it leads: removing a name never reaches what it shows.
  const HostEntry entry = Walk(dosPath, LastLink::kAsItIs);
  RefuseDevice(dosPath, entry);
  if (!entry.exists) Fail(DosErrorCode::kFileNotFound, dosPath.text, "file not found");
  DeleteAt(dosPath, entry);
}

void HostDosFiles::DeleteAt(const DosPath& dosPath, const HostEntry& entry) {
  if (!entry.IsFile() && !entry.isLink) Fail(DosErrorCode::kAccessDenied, dosPath.text, WhatIsThere(entry.info));
  RequireWritable(dosPath, entry);
  // The twins first: should one refuse, the file DOS sees is still there.
  for (const HostPlace& twin : TwinsToDelete(dosPath, entry)) {
    power_loss::KeepAside(twin.folder.get(), twin.name, twin.hostPath);
    if (::unlinkat(twin.folder.get(), twin.name.c_str(), 0) != 0) {
      FailErrno(errno, dosPath.text, "cannot delete the file");
    }
    NoteDiskChange(DiskChange::kDelete, dosPath.text);
  }
  const HostPlace place = PlaceOf(dosPath, entry.hostPath, false, entry.folderWithoutLinks);
  power_loss::KeepAside(place.folder.get(), place.name, place.hostPath);
  if (::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0) {
    FailErrno(errno, dosPath.text, "cannot delete the file");
  }
  NoteDiskChange(DiskChange::kDelete, dosPath.text);
}

void HostDosFiles::MakeDirectory(std::string_view path) {
  ForgetAllReadAhead();
  const DosPath dosPath = Parse(path);
  if (dosPath.parts.empty()) Fail(DosErrorCode::kAccessDenied, dosPath.text, "the root directory exists");
  const HostEntry entry = Walk(dosPath);
  RefuseDevice(dosPath, entry);
  if (entry.exists) Fail(DosErrorCode::kAccessDenied, dosPath.text, "a file or directory of that name exists");
  RequireWritable(dosPath, entry);
  const HostPlace place = PlaceOf(dosPath, entry.hostPath, false, entry.folderWithoutLinks);
  if (::mkdirat(place.folder.get(), place.name.c_str(), 0777) != 0) {
    FailErrno(errno, dosPath.text, "cannot make the directory");
  }
  power_loss::MadeDirectory(place.hostPath);
  NoteDiskChange(DiskChange::kMakeDirectory, dosPath.text);
}

void HostDosFiles::Rename(std::string_view from, std::string_view to) {
  ForgetAllReadAhead();
  const DosPath source = Parse(from);
  const DosPath target = Parse(to);
  if (source.namesFolder) Fail(DosErrorCode::kBadFileName, source.text, "no file name given");
  if (target.namesFolder) Fail(DosErrorCode::kBadFileName, target.text, "no file name given");
  if (source.drive != target.drive) {
    Fail(DosErrorCode::kNotSameDevice, target.text, "not on the same drive as " + source.text);
  }
  const HostEntry sourceEntry = Walk(source);
  RefuseDevice(source, sourceEntry);
  if (!sourceEntry.exists) Fail(DosErrorCode::kFileNotFound, source.text, "file not found");
  if (!sourceEntry.IsFile()) Fail(DosErrorCode::kAccessDenied, source.text, "not a normal file");
  if (drives_[source.drive].writeProtected) {
    Fail(DosErrorCode::kWriteProtected, source.text, "drive " + DriveName(source.drive) + " is write-protected");
  }
  const HostEntry targetEntry = Walk(target);
  RefuseDevice(target, targetEntry);
  // DOS never renames over an existing name; the caller deletes it first.
  if (targetEntry.exists) Fail(DosErrorCode::kAccessDenied, target.text, "a file or directory of that name exists");
  const HostPlace oldPlace = PlaceOf(source, sourceEntry.hostPath, false, sourceEntry.folderWithoutLinks);
  const HostPlace newPlace = PlaceOf(target, targetEntry.hostPath, false, targetEntry.folderWithoutLinks);
  // A link is renamed, not the file it leads to: moved into another folder, a relative
  // one would lead elsewhere or nowhere, and the file DOS renamed would be gone. So a
  // link keeps to its folder.
  struct stat link {}, oldFolder {}, newFolder {};
  if (::fstatat(oldPlace.folder.get(), oldPlace.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(link.st_mode) &&
      (::fstat(oldPlace.folder.get(), &oldFolder) != 0 || ::fstat(newPlace.folder.get(), &newFolder) != 0 ||
       oldFolder.st_dev != newFolder.st_dev || oldFolder.st_ino != newFolder.st_ino)) {
    Fail(DosErrorCode::kAccessDenied, source.text, "a link, which cannot be moved to another directory");
  }
  // Nor over a name that appeared since it was looked up.
  int renamed = ::renameat2(oldPlace.folder.get(), oldPlace.name.c_str(), newPlace.folder.get(), newPlace.name.c_str(),
                            RENAME_NOREPLACE);
  if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system that cannot promise it: the look-up above has to do.
    renamed = ::renameat(oldPlace.folder.get(), oldPlace.name.c_str(), newPlace.folder.get(), newPlace.name.c_str());
  }
  if (renamed != 0) FailErrno(errno, target.text, "cannot rename " + source.text);
  power_loss::Renamed(oldPlace.hostPath, newPlace.hostPath);
  NoteDiskChange(DiskChange::kRename, source.text, target.text);
}

// The order of a find: by name as shown (upper case, CP437 byte order), the same on
// every host and every run, where DOS would give directory order.
std::vector<std::string> HostDosFiles::FindAll(std::string_view pattern) {
  ForgetAllReadAhead();
  std::vector<std::string> names;
  try {
    DosPath dosPath = Parse(pattern);
    if (dosPath.namesFolder || dosPath.parts.empty()) return names;
    const std::optional<dos::NameFields> wanted = dos::ParsePattern(dosPath.parts.back());
    if (!wanted) return names;
    dosPath.parts.pop_back();
    const HostEntry folder = Walk(dosPath);
    if (!folder.IsFolder()) return names;
    const Drive& drive = drives_[dosPath.drive];
    const auto take = [&](const VisibleEntry& entry) {
      const std::string hostPath = folder.hostPath + (folder.hostPath == "/" ? "" : "/") + entry.hostName;
      struct stat info {};
      if (entry.linkInfo) {
        info = *entry.linkInfo;
      } else if (::lstat(hostPath.c_str(), &info) != 0) {
        return;
      }
      if (S_ISLNK(info.st_mode)) {
        const std::optional<std::string> real = RealPath(hostPath);
        if (!real || !Inside(drive.root, *real) || ::stat(hostPath.c_str(), &info) != 0) return;
      }
      if (!S_ISREG(info.st_mode)) return;  // directories, devices: never found
      names.push_back(dos::FieldsToName(entry.fields));
    };
    // A name without wildcards (whether a file exists) is one look-up.
    if (std::find(wanted->begin(), wanted->end(), '?') == wanted->end()) {
      if (const std::optional<VisibleEntry> entry = FindVisible(folder.hostPath, *wanted)) take(*entry);
    } else {
      for (const VisibleEntry& entry : ListVisible(folder.hostPath)) {
        if (dos::FieldsMatch(*wanted, entry.fields)) take(entry);
      }
    }
  } catch (const DosError&) {
    names.clear();  // a missing path or an unmapped drive: no match
  }
  SortStably(names);
  return names;
}

std::string HostDosFiles::CurrentDirectory() {
  return dos::JoinPath(current_, DosNamesOf(drives_[current_].cwd));
}

void HostDosFiles::ChangeDrive(std::string_view drive) {
  const int index = dos::ParseDriveSpec(drive);
  if (!drives_[index].mapped) Fail(DosErrorCode::kInvalidDrive, std::string(drive), "invalid drive");
  current_ = index;
}

void HostDosFiles::ChangeDirectory(std::string_view path) {
  const DosPath dosPath = Parse(path);
  const HostEntry entry = Walk(dosPath);
  if (!entry.IsFolder()) Fail(DosErrorCode::kPathNotFound, dosPath.text, "directory not found");
  drives_[dosPath.drive].cwd = entry.hostParts;
}

std::string HostDosFiles::HostPathOf(std::string_view path) {
  Settle();
  const DosPath dosPath = Parse(path);
  const HostEntry entry = Walk(dosPath);
  if (entry.device != dos::DosDevice::kNone) {
    Fail(DosErrorCode::kFileNotFound, dosPath.text,
         "file not found: " + std::string(entry.deviceName) + " is a device");
  }
  if (!entry.exists) Fail(DosErrorCode::kFileNotFound, dosPath.text, "file not found");
  return entry.hostPath;
}

// INT 21h function 36h: the room on a drive as a whole, whatever folder is asked. The
// host's fragment size is the cluster (what a file's last piece takes up), in sectors
// of 512 bytes where it is a whole number of them.
DiskFreeSpace HostDosFiles::GetDiskFreeSpace(std::string_view path) {
  const int index = dos::SplitDrive(path, current_).drive;
  const Drive& drive = drives_[index];
  if (!drive.mapped) Fail(DosErrorCode::kInvalidDrive, DriveName(index), "invalid drive");
  struct statvfs info {};
  if (::statvfs(drive.root.c_str(), &info) != 0) FailErrno(errno, DriveName(index), "cannot read the free space");
  DiskFreeSpace space;
  const auto cluster = static_cast<std::int64_t>(info.f_frsize > 0 ? info.f_frsize : info.f_bsize);
  if (cluster % 512 == 0 && cluster > 0) {
    space.sectorsPerCluster = cluster / 512;
  } else {
    space.bytesPerSector = std::max<std::int64_t>(cluster, 1);
  }
  space.totalClusters = static_cast<std::int64_t>(info.f_blocks);
  // A write-protected drive, or a read-only mount, takes nothing.
  const bool writable = !drive.writeProtected && (info.f_flag & ST_RDONLY) == 0;
  space.freeClusters = writable ? static_cast<std::int64_t>(info.f_bavail) : 0;
  return space;
}

bool HostDosFiles::IsDirectory(std::string_view path) {
  try {
    return Walk(Parse(path)).IsFolder();
  } catch (const DosError&) {
    return false;  // a bad name, a missing path, an unmapped drive: no directory
  }
}

// Judged as the creates in it would be: the drive's protection, then the host's own
// answer for this process (root may write a folder without write bits, not a
// read-only mount).
void HostDosFiles::RequireWritableDirectory(std::string_view path) {
  const DosPath dosPath = Parse(path);
  const HostEntry entry = Walk(dosPath);
  if (!entry.IsFolder()) Fail(DosErrorCode::kPathNotFound, dosPath.text, "directory not found");
  if (drives_[dosPath.drive].writeProtected) {
    Fail(DosErrorCode::kWriteProtected, dosPath.text, "drive " + DriveName(dosPath.drive) + " is write-protected");
  }
  if (::faccessat(AT_FDCWD, entry.hostPath.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    if (error == EROFS) {
      Fail(DosErrorCode::kWriteProtected, dosPath.text, "the host holds it on a read-only file system");
    }
    Fail(DosErrorCode::kAccessDenied, dosPath.text,
         std::string("files cannot be created there: ") + std::strerror(error));
  }
}

}  // namespace

std::unique_ptr<DosFiles> MakeHostDosFiles(std::vector<DriveMapping> drives, const std::string& hostCwd,
                                           HostCallHook beforeHostCall) {
  return std::make_unique<HostDosFiles>(drives, hostCwd, std::move(beforeHostCall));
}

}  // namespace kv
