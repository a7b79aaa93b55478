// The floor of a whole install, for the benchmark's reference: what a fresh Typical
// install into C:\TARGET does to the disk, in the setup's order and with its flushes
// in the same places, and nothing else: no DOS layer, no screens, no pauses, no
// wizard. Every copy goes the program's way (bare_io.h); every checksum the setup
// takes is taken here too (XXH3-64, as the package's checksum list holds them).
//
//   kv_bench_bare_install [--start] [--trace FILE] SETUP_EXE DRIVE TARGET
//
// DRIVE is the host folder that is drive C:, TARGET the name of the target folder in
// its root. In order:
//   - the drive probe C:\kvsetup.tmp made and deleted;
//   - the package copied out of SETUP_EXE (from byte 800,000) to C:\tobrek.pak, every
//     entry's checksum taken on the way, the file flushed (fdatasync), its header and
//     checksum list read once and every entry checked against the list;
//   - the logo entry copied to a temporary in C:\, flushed, renamed into place and
//     deleted again, as the setup does once it has shown it;
//   - the decision record and the StateFile written and flushed; the root folder
//     flushed (fsync): the commit's barrier; then C:\TARGET made;
//   - the subfolders of a fresh installation made;
//   - every entry of components 1 to 3, in package order, copied to a temporary in
//     C:\TARGET, checked, flushed and renamed into place;
//   - the hand-off file kv06.dat written and flushed; the target folder and every
//     folder whose names changed flushed: the installation's barrier;
//   - the package, the record and the StateFile deleted, and the root flushed again;
//   - with --start, C:\TARGET\KV.EXE started in its place, from C:\TARGET, as the
//     setup starts the mailer.
// --trace writes a line per change but the writes and per flush, in the words and DOS paths of the DOS
// layer's KV_CUT_LOG, so that the benchmark can see that this run and the setup's
// make the same ones in the same order. A fault ends it with status 2.
#include <sys/stat.h>
#include <xxhash.h>
#if defined(__x86_64__) && __has_include(<xxh_x86dispatch.h>)
#include <xxh_x86dispatch.h>
#endif

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bare_io.h"

using namespace kv::bench::bare;

namespace {

constexpr std::int64_t kPackageSkip = 800000 - 1;
constexpr std::size_t kHeaderSize = 3142;
constexpr std::string_view kListName = "0KVSUMS.LST";
constexpr std::string_view kLogoEntry = "0TOBREK.GIF";
// The folders the setup makes in a fresh installation, in its order.
constexpr std::array<std::string_view, 8> kSubfolders = {
    "INBOUND", "MESSAGES", "QUEUE", "QUEUE\\AFIXCTRL", "QUEUE\\PACKETS", "DATA", "DATA\\FIDONET", "BADECHO"};

[[noreturn]] void Refuse(const std::string& why) {
  std::fprintf(stderr, "kv_bench_bare_install: %s\n", why.c_str());
  std::exit(2);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper;
}

struct Entry {
  std::string name;  // with its component digit
  std::int64_t offset;  // 1-based
  std::int64_t size;
};

// Paths relative to the drive's root, in DOS spelling ("KV\\QUEUE"; "" is the root).
class Drive {
 public:
  Drive(std::string host, const char* trace) : host_(std::move(host)) {
    if (trace != nullptr && (trace_ = std::fopen(trace, "w")) == nullptr) Fail(trace);
  }

  std::string Host(std::string_view rel) const {
    std::string path = host_;
    if (!rel.empty()) path += '/';
    for (const char c : rel) path += c == '\\' ? '/' : c;
    return path;
  }
  static std::string Dos(std::string_view rel) { return "C:\\" + std::string(rel); }
  static std::string In(std::string_view folder, std::string_view name) {
    return folder.empty() ? std::string(name) : std::string(folder) + '\\' + std::string(name);
  }
  static std::string FolderOf(std::string_view rel) {
    const std::size_t cut = rel.rfind('\\');
    return cut == std::string_view::npos ? std::string() : std::string(rel.substr(0, cut));
  }

  void Log(const char* operation, std::string_view rel, std::string_view to = {}) {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "%s\t%s", operation, Dos(rel).c_str());
    if (!to.empty()) std::fprintf(trace_, "\t%s", Dos(to).c_str());
    std::fputc('\n', trace_);
  }
  void CloseTrace() {
    if (trace_ != nullptr && std::fclose(trace_) != 0) Fail("trace");
    trace_ = nullptr;
  }

  // A new file, as the setup makes its files anew: a name left over goes first.
  int MakeAnew(std::string_view rel, int flags = O_WRONLY) {
    const std::string path = Host(rel);
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
      Delete(rel);
      fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    }
    if (fd < 0) Fail(path.c_str());
    Log("create", rel);
    return fd;
  }
  void Commit(int fd, std::string_view rel) {
    if (::fdatasync(fd) != 0) Fail(Host(rel).c_str());
    Log("commit", rel);
  }
  void Rename(std::string_view from, std::string_view to) {
    if (::rename(Host(from).c_str(), Host(to).c_str()) != 0) Fail(Host(from).c_str());
    Log("rename", from, to);
  }
  void Delete(std::string_view rel) {
    if (::unlink(Host(rel).c_str()) != 0) Fail(Host(rel).c_str());
    Log("delete", rel);
  }
  void MakeFolder(std::string_view rel) {
    if (::mkdir(Host(rel).c_str(), 0777) != 0) Fail(Host(rel).c_str());
    Log("mkdir", rel);
  }
  void CommitFolder(std::string_view rel) {
    const int fd = ::open(Host(rel).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::fsync(fd) != 0) Fail(Host(rel).c_str());
    ::close(fd);
    Log("commitdir", rel);
  }
  // A whole small file, written once and flushed.
  void WriteFile(std::string_view rel, std::string_view text) {
    const int fd = MakeAnew(rel);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) Fail(Host(rel).c_str());
    Commit(fd, rel);
    ::close(fd);
  }

  // The barriers: a folder whose names changed is flushed at the next one, once.
  void NoteFolder(std::string_view rel) { noted_.emplace_back(rel); }
  void CommitNoted(std::string_view first) {
    std::vector<std::string> folders;
    folders.swap(noted_);
    folders.insert(folders.begin(), std::string(first));
    std::vector<std::string> done;
    for (const std::string& folder : folders) {
      const std::string key = Upper(folder);
      bool seen = false;
      for (const std::string& earlier : done) seen = seen || earlier == key;
      if (seen) continue;
      done.push_back(key);
      CommitFolder(folder);
    }
  }
  void ForgetNoted() { noted_.clear(); }

 private:
  std::string host_;
  std::FILE* trace_ = nullptr;
  std::vector<std::string> noted_;
};

// XXH3-64 of bytes given in pieces.
class Checksum {
 public:
  Checksum() : state_(XXH3_createState()) {
    if (state_ == nullptr) Refuse("no memory for a checksum");
    Reset();
  }
  ~Checksum() { XXH3_freeState(state_); }
  Checksum(const Checksum&) = delete;
  Checksum& operator=(const Checksum&) = delete;
  void Add(const unsigned char* bytes, std::size_t size) { XXH3_64bits_update(state_, bytes, size); }
  std::uint64_t Value() const { return XXH3_64bits_digest(state_); }
  void Reset() { XXH3_64bits_reset(state_); }

 private:
  XXH3_state_t* state_;
};

// ---- The header and the checksum list ----------------------------------------

std::vector<std::string> SplitList(const unsigned char* header, std::size_t at, std::size_t lengthAt) {
  const int used = static_cast<std::int16_t>(header[lengthAt] | header[lengthAt + 1] << 8);
  if (used < 0 || used > 1024) Refuse("a header list of " + std::to_string(used) + " bytes");
  std::string text(reinterpret_cast<const char*>(header + at), static_cast<std::size_t>(used));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::vector<std::string> elements;
  if (text.empty()) return elements;
  for (std::size_t start = 0;;) {
    const std::size_t blank = text.find(' ', start);
    elements.push_back(text.substr(start, blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return elements;
}

std::int64_t Number(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    Refuse("not a number in the header: " + text);
  return std::stoll(text);
}

// The entries of a package of `length` bytes; any that could make the copy write
// outside its folder or read past the package is refused.
std::vector<Entry> ParseHeader(const unsigned char* header, std::int64_t length) {
  const auto names = SplitList(header, 60, 1084);
  const auto offsets = SplitList(header, 1086, 2110);
  const auto sizes = SplitList(header, 2112, 3136);
  if (names.size() != offsets.size() || names.size() != sizes.size() || names.size() > 255)
    Refuse("header lists of different lengths");
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string stored = name.size() > 1 ? name.substr(1) : "";
    if (name.size() < 2 || name[0] < '0' || name[0] > '9' || stored == "." || stored == ".." ||
        name.find_first_of("/\\:") != std::string::npos)
      Refuse("an unsafe entry name: " + name);
    const Entry entry{name, Number(offsets[i]), Number(sizes[i])};
    if (entry.offset < 1 || entry.offset - 1 + entry.size > length) Refuse("entry " + name + " lies outside");
    entries.push_back(entry);
  }
  return entries;
}

int FindEntry(const std::vector<Entry>& entries, std::string_view name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Upper(entries[i].name) == name) return static_cast<int>(i);
  }
  return -1;
}

// The checksum of every entry but the list, indexed as the entries; empty without a list.
std::vector<std::uint64_t> ReadList(int package, const std::vector<Entry>& entries) {
  const int list = FindEntry(entries, kListName);
  if (list < 0) return {};
  const Entry& entry = entries[static_cast<std::size_t>(list)];
  std::string text(static_cast<std::size_t>(entry.size), '\0');
  if (::pread(package, text.data(), text.size(), entry.offset - 1) != static_cast<ssize_t>(text.size()))
    Fail("checksum list");
  std::vector<std::uint64_t> sums(entries.size(), 0);
  std::size_t at = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (static_cast<int>(i) == list) continue;
    const std::string& name = entries[i].name;
    const std::size_t lineEnd = at + name.size() + 1 + 16 + 2;
    if (lineEnd > text.size() || text.compare(at, name.size(), name) != 0 || text[at + name.size()] != ' ' ||
        text.compare(lineEnd - 2, 2, "\r\n") != 0)
      Refuse("the checksum list does not list " + name);
    const std::string digits = text.substr(at + name.size() + 1, 16);
    if (digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      Refuse("the checksum of " + name + " is not 16 hexadecimal digits");
    sums[i] = std::stoull(digits, nullptr, 16);
    at = lineEnd;
  }
  if (at != text.size()) Refuse("the checksum list is longer than its lines");
  return sums;
}

// Every entry's checksum taken as the package's bytes pass on their way out of the
// setup executable, when the entries lie one after another behind the header.
class StreamSums {
 public:
  explicit StreamSums(std::int64_t length) : length_(length) {}

  void operator()(const unsigned char* bytes, std::size_t size) {
    const std::int64_t start = position_;
    position_ += static_cast<std::int64_t>(size);
    if (entries_.empty() && !planned_) {
      const auto take = static_cast<std::size_t>(std::min<std::int64_t>(position_, kHeaderSize) - start);
      std::memcpy(header_.data() + start, bytes, take);
      if (position_ >= static_cast<std::int64_t>(kHeaderSize)) Plan();
    }
    if (!streamed_) return;
    while (current_ < entries_.size()) {
      const Entry& entry = entries_[current_];
      const std::int64_t first = entry.offset - 1;
      const std::int64_t end = first + entry.size;
      if (first >= position_) break;
      const std::int64_t from = std::max(first, start);
      const std::int64_t to = std::min(end, position_);
      if (to > from) checksum_.Add(bytes + (from - start), static_cast<std::size_t>(to - from));
      if (end > position_) break;
      sums_[current_++] = checksum_.Value();
      checksum_.Reset();
    }
  }

  const std::vector<Entry>& Entries() const { return entries_; }

  // Every entry against the list, read through `package` again where the entries do
  // not lie in order.
  void Check(int package, const std::vector<std::uint64_t>& listed) {
    if (listed.empty()) return;
    while (streamed_ && current_ < entries_.size() && entries_[current_].size == 0) sums_[current_++] = checksum_.Value();
    const int list = FindEntry(entries_, kListName);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (static_cast<int>(i) == list) continue;
      if (!streamed_ || current_ != entries_.size()) sums_[i] = ReadSum(package, entries_[i]);
      if (sums_[i] != listed[i]) Refuse("entry " + entries_[i].name + " is damaged");
    }
  }

 private:
  void Plan() {
    planned_ = true;
    entries_ = ParseHeader(header_.data(), length_);
    sums_.assign(entries_.size(), 0);
    std::int64_t end = static_cast<std::int64_t>(kHeaderSize);
    streamed_ = true;
    for (const Entry& entry : entries_) {
      streamed_ = streamed_ && entry.offset - 1 >= end;
      end = entry.offset - 1 + entry.size;
    }
  }
  std::uint64_t ReadSum(int package, const Entry& entry) {
    static unsigned char piece[kBuffer];
    Checksum sum;
    for (std::int64_t done = 0; done < entry.size;) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(entry.size - done, kBuffer));
      if (::pread(package, piece, size, entry.offset - 1 + done) != static_cast<ssize_t>(size)) Fail("package");
      sum.Add(piece, size);
      done += static_cast<std::int64_t>(size);
    }
    return sum.Value();
  }

  std::int64_t length_;
  std::int64_t position_ = 0;
  std::array<unsigned char, kHeaderSize> header_{};
  bool planned_ = false;
  bool streamed_ = false;
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> sums_;
  std::size_t current_ = 0;
  Checksum checksum_;
};

// ---- The install ---------------------------------------------------------------

struct Package {
  int fd;
  std::vector<Entry> entries;
  std::vector<std::uint64_t> listed;  // empty without a checksum list
};

Package CopyPackageOut(Drive& drive, const char* setupExe) {
  const int exe = ::open(setupExe, O_RDONLY);
  if (exe < 0) Fail(setupExe);
  const std::int64_t length = ::lseek(exe, 0, SEEK_END) - kPackageSkip;
  if (length < static_cast<std::int64_t>(kHeaderSize)) Refuse(std::string(setupExe) + " holds no package");
  drive.NoteFolder("");
  Package package{drive.MakeAnew("tobrek.pak", O_RDWR), {}, {}};
  const auto source = std::make_unique<ReadAhead>(exe, kPackageSkip);
  const auto destination = std::make_unique<WriteBehind>(package.fd);
  StreamSums sums(length);
  CopyBlocks(*source, *destination, length, sums);
  destination->Flush();
  drive.Commit(package.fd, "tobrek.pak");
  ::close(exe);
  package.entries = sums.Entries();
  package.listed = ReadList(package.fd, package.entries);
  sums.Check(package.fd, package.listed);
  return package;
}

// The first of KVNEW.$$$, KVNEW1.$$$, ... that no stored file is named.
std::string TemporaryName(const std::vector<Entry>& entries) {
  for (int n = 0;; ++n) {
    const std::string name = "KVNEW" + (n == 0 ? std::string() : std::to_string(n)) + ".$$$";
    bool stored = false;
    for (const Entry& entry : entries) stored = stored || Upper(entry.name.substr(1)) == name;
    if (!stored) return name;
  }
}

// One entry into `folder` by way of a temporary: checked as it passes, flushed, then
// renamed into place. Returns the file's path.
std::string Extract(Drive& drive, const Package& package, std::size_t index, std::string_view folder) {
  const Entry& entry = package.entries[index];
  const std::string path = Drive::In(folder, entry.name.substr(1));
  const std::string temporary = Drive::In(folder, TemporaryName(package.entries));
  drive.NoteFolder(folder);
  const int fd = drive.MakeAnew(temporary);
  const auto source = std::make_unique<ReadAhead>(package.fd, entry.offset - 1);
  const auto destination = std::make_unique<WriteBehind>(fd);
  Checksum sum;
  const bool checked = !package.listed.empty() && Upper(entry.name) != kListName;
  CopyBlocks(*source, *destination, entry.size, [&](const unsigned char* bytes, std::size_t size) {
    if (checked) sum.Add(bytes, size);
  });
  destination->Flush();
  drive.Commit(fd, temporary);
  ::close(fd);
  if (checked && sum.Value() != package.listed[index]) Refuse("entry " + entry.name + " is damaged");
  drive.Rename(temporary, path);
  return path;
}

// The installed program gets its execute bit, as the setup gives it before the start.
[[noreturn]] void StartMailer(Drive& drive, std::string_view target) {
  const std::string program = Drive::In(target, "KV.EXE");
  drive.Log("start", program);
  drive.CloseTrace();
  const std::string host = drive.Host(program);
  struct stat info {};
  if (::stat(host.c_str(), &info) != 0) Fail(host.c_str());
  const mode_t readable = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  if (::chmod(host.c_str(), info.st_mode | (readable >> 2)) != 0) Fail(host.c_str());
  if (::chdir(drive.Host(target).c_str()) != 0) Fail("chdir");
  char* const argv[] = {const_cast<char*>(host.c_str()), nullptr};
  ::execv(host.c_str(), argv);
  Fail(host.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  bool start = false;
  const char* trace = nullptr;
  int arg = 1;
  for (; arg < argc; ++arg) {
    const std::string_view option = argv[arg];
    if (option == "--start") {
      start = true;
    } else if (option == "--trace" && arg + 1 < argc) {
      trace = argv[++arg];
    } else {
      break;
    }
  }
  if (argc - arg != 3 || std::string_view(argv[arg + 2]).find_first_of("/\\:") != std::string_view::npos) {
    std::fputs("usage: kv_bench_bare_install [--start] [--trace FILE] SETUP_EXE DRIVE TARGET\n", stderr);
    return 2;
  }
  const char* setupExe = argv[arg];
  Drive drive(argv[arg + 1], trace);
  const std::string target = Upper(argv[arg + 2]);

  ::close(drive.MakeAnew("kvsetup.tmp"));
  drive.Delete("kvsetup.tmp");

  const Package package = CopyPackageOut(drive, setupExe);
  const int logo = FindEntry(package.entries, kLogoEntry);
  if (logo < 0) Refuse("the package holds no logo entry");
  drive.Delete(Extract(drive, package, static_cast<std::size_t>(logo), ""));

  drive.WriteFile("kvsetup.dec", " 1\r\n 0\r\n");
  drive.WriteFile("kvsetup.ins", Drive::Dos(target) + "\\\r\nC:\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n");
  drive.CommitNoted("");
  drive.NoteFolder("");
  drive.MakeFolder(target);

  for (const std::string_view sub : kSubfolders) {
    const std::string folder = Drive::In(target, sub);
    drive.NoteFolder(Drive::FolderOf(folder));
    drive.MakeFolder(folder);
  }
  // Every entry after the first, as the component copy counts them.
  for (std::size_t i = 1; i < package.entries.size(); ++i) {
    const char digit = package.entries[i].name[0];
    if (digit >= '1' && digit <= '3') Extract(drive, package, i, target);
  }
  drive.WriteFile(Drive::In(target, "kv06.dat"), Drive::Dos(target) + "\r\n");
  drive.CommitNoted(target);

  ::close(package.fd);
  for (const char* file : {"tobrek.pak", "kvsetup.dec", "kvsetup.ins"}) drive.Delete(file);
  drive.ForgetNoted();
  drive.CommitFolder("");
  if (start) StartMailer(drive, target);
  drive.CloseTrace();
  return 0;
}
