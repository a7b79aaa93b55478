// The host DOS files over a real drive that the input populates: files, read-only
// files, folders, named pipes, case twins, links inside the drive and out of it, and
// dangling ones. The input then runs a small program of DOS calls on it (find, open,
// read, write, rename, delete, create new, make anew, commit, make and change
// directories, host paths). Every call either does what it says or fails with a
// DosError; none blocks on a pipe, none names a host path outside the drives, and
// nothing outside them ever changes.
//
// The input: a count byte and that many populating steps (kind, name, and for a file
// a length byte and its bytes), then operations (operation, path, and for a rename a
// second path, for a write a length byte and its bytes) to the end.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "fuzz_host.h"
#include "platform/dos_error.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"

namespace {

namespace fs = std::filesystem;

// Host names below the root of C:, case twins among them.
constexpr std::array<std::string_view, 20> kNames = {
    "a.txt", "A.TXT",  "A.txt",  "b",     "B",    "d",           "D",      "d/a.txt", "D/A.TXT", "d/e",
    "KV.EXE", "kv.exe", "pipe", "link", "out", "longname.text", "d/pipe", "d/link", "e/f.txt", "x.y"};

// DOS paths the operations name.
constexpr std::array<std::string_view, 40> kPaths = {
    "A.TXT",       "a.txt",        "B",           "D",          "D\\A.TXT",      "D\\E",         "KV.EXE",
    "PIPE",        "LINK",         "OUT",         "LINK\\A.TXT", "OUT\\KV.EXE",   "OUT\\*.*",     "LINK\\*.*",
    "*.*",         "*",            "?.TXT",       "A.*",        "D\\*.*",        "..\\A.TXT",    "..\\OUTSIDE\\SECRET.TXT",
    "C:\\D\\..\\B", "NEW.TXT",     "D\\NEW.TXT",  "LINK\\NEW.TXT", "OUT\\NEW.TXT", "D:\\X.TXT",    "D:\\",
    "C:\\",        "E\\F.TXT",     "D\\PIPE",     "D\\LINK\\A.TXT", "X.Y",        "NEW",          "D\\NEWDIR",
    "OUT\\SUB",    "\\",           ".",           "..",         "OUT\\SECRET.TXT"};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t count) {
    count = std::min(count, size_ - std::min(at_, size_));
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return bytes;
  }
  std::string Path() { return std::string(kPaths[Byte() % kPaths.size()]); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool Wild(std::string_view path) { return path.find_first_of("*?") != std::string_view::npos; }

void Populate(const kv::fuzz::FuzzHost& host, Input& input) {
  const fs::path c = host.DriveDir('C');
  const int steps = input.Byte() % 24;
  for (int i = 0; i < steps; ++i) {
    const int kind = input.Byte() % 10;
    const fs::path place = c / kNames[input.Byte() % kNames.size()];
    std::error_code ignored;
    fs::create_directories(place.parent_path(), ignored);
    // Only into a real folder of the drive, never through a link out of it.
    if (fs::symlink_status(place.parent_path(), ignored).type() != fs::file_type::directory ||
        fs::symlink_status(place, ignored).type() != fs::file_type::not_found)
      continue;
    switch (kind) {
      case 0:
      case 1: {
        const std::string bytes = input.Bytes(input.Byte() % 64);
        host.WriteHostFile('C', fs::relative(place, c), bytes);
        if (kind == 1) fs::permissions(place, fs::perms::owner_write, fs::perm_options::remove, ignored);
        break;
      }
      case 2: fs::create_directory(place, ignored); break;
      case 3: ::mkfifo(place.c_str(), 0600); break;
      case 4: fs::create_symlink("a.txt", place, ignored); break;
      case 5: fs::create_directory_symlink("d", place, ignored); break;
      case 6: fs::create_symlink(host.outside() / "secret.txt", place, ignored); break;
      case 7: fs::create_directory_symlink(host.outside() / "sub", place, ignored); break;
      case 8: fs::create_symlink(fs::relative(host.outside() / "secret.txt", place.parent_path()), place, ignored); break;
      default: fs::create_symlink("nothing", place, ignored); break;
    }
  }
}

// True when `hostPath`, its links resolved, lies on one of the drives.
bool OnADrive(const kv::fuzz::FuzzHost& host, const std::string& hostPath) {
  const std::string path = fs::weakly_canonical(hostPath).string();
  for (const char letter : {'C', 'D'}) {
    const std::string root = fs::canonical(host.DriveDir(letter)).string();
    if (path == root || path.rfind(root + "/", 0) == 0) return true;
  }
  return false;
}

void RunOperation(const kv::fuzz::FuzzHost& host, Input& input) {
  kv::DosFiles& files = *kv::Sys().files;
  const int operation = input.Byte() % 18;
  const std::string path = input.Path();
  static const bool debug = std::getenv("KV_FUZZ_DEBUG") != nullptr;
  if (debug) std::fprintf(stderr, "operation %d on %s (cwd %s)\n", operation, path.c_str(), files.CurrentDirectory().c_str());
  switch (operation) {
    case 0: {
      const std::vector<std::string> found = files.FindAll(path);
      for (const std::string& name : found) {
        if (name.empty() || name.find_first_of("\\/:") != std::string::npos) std::abort();
      }
      if (files.Exists(path) != !found.empty()) std::abort();
      break;
    }
    case 1: files.Exists(path); break;
    case 2: {
      const std::string to = input.Path();
      if (debug) std::fprintf(stderr, "  to %s\n", to.c_str());
      files.Rename(path, to);
      if (debug) {
        for (const std::string& entry : host.Entries('C')) std::fprintf(stderr, "  now C %s\n", entry.c_str());
      }
      if (!Wild(to) && !files.Exists(to)) std::abort();  // renamed, and not there
      break;
    }
    case 3:
      files.Delete(path);
      if (!Wild(path) && files.Exists(path)) std::abort();  // deleted, and still there
      break;
    case 4: {
      const kv::FileHandle file = files.Open(path, kv::OpenMode::kInput);
      std::string line;
      for (int lines = 0; lines < 4096 && files.ReadLine(file, &line); ++lines) {
      }
      files.Close(file);
      break;
    }
    case 5: {
      const kv::FileHandle file = files.Open(path, kv::OpenMode::kBinary);
      std::array<char, 64> buffer{};
      if (files.ReadAt(file, 1 + input.Byte(), buffer.data(), buffer.size()) > buffer.size()) std::abort();
      files.Close(file);
      break;
    }
    case 6:
    case 7: {
      const std::string text = input.Bytes(input.Byte() % 64);
      const kv::FileHandle file = files.Open(path, operation == 6 ? kv::OpenMode::kOutput : kv::OpenMode::kAppend);
      const std::int64_t before = files.Length(file);
      files.WriteText(file, text, false);
      if (files.Length(file) != before + static_cast<std::int64_t>(text.size())) std::abort();
      files.Close(file);
      break;
    }
    case 8:
      files.MakeDirectory(path);
      if (!files.IsDirectory(path)) std::abort();  // made, and no directory there
      break;
    case 9: files.ChangeDirectory(path); break;
    case 10: files.IsDirectory(path); break;
    case 11:
      if (!OnADrive(host, files.HostPathOf(path))) std::abort();  // a host path off the drives
      break;
    case 12: files.RequireWritableDirectory(path); break;
    case 13: files.FreeSpace(path); break;
    case 14: {
      // Create New never takes a name that is there, whatever is there.
      const bool there = !Wild(path) && files.Exists(path);
      const kv::FileHandle file = files.CreateNew(path, kv::OpenMode::kBinary);
      if (there) std::abort();
      files.Close(file);
      break;
    }
    case 15: {
      const std::string text = input.Bytes(input.Byte() % 64);
      const kv::FileHandle file = kv::CreateAnew(files, path, kv::OpenMode::kBinary);
      files.WriteAt(file, 1, text.data(), text.size());
      files.Commit(file);
      if (files.Length(file) != static_cast<std::int64_t>(text.size())) std::abort();
      files.Close(file);
      break;
    }
    case 16: files.CommitDirectory(path); break;
    default: files.ChangeDrive(input.Byte() % 2 == 0 ? "C:" : "D:"); break;
  }
  files.CurrentDirectory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  Input input(data, size);
  Populate(host, input);
  if (std::getenv("KV_FUZZ_DEBUG") != nullptr) {
    for (const std::string& entry : host.Entries('C')) {
      const fs::path place = host.DriveDir('C') / entry;
      std::fprintf(stderr, "C %s%s%s\n", entry.c_str(), fs::is_symlink(place) ? " -> " : "",
                   fs::is_symlink(place) ? fs::read_symlink(place).c_str() : "");
    }
  }
  for (int operations = 0; operations < 64 && !input.empty(); ++operations) {
    try {
      RunOperation(host, input);
    } catch (const kv::DosError& error) {
      if (std::getenv("KV_FUZZ_DEBUG") != nullptr) std::fprintf(stderr, "  %s\n", error.what());
    }
    host.RequireOutsideUntouched();
  }
  return 0;
}
