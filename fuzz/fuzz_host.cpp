/*
 * Builds and resets the world that one fuzz input runs in: drive folders, a folder beside them
 * that must not change, and a set of console, clock and file services. The temporary tree is made
 * once and kept until exit, while a Run object owns the services of the current input. Fresh must
 * come first for each input, since it drops the previous Run, empties the drives and installs the
 * new services. After the run, a target reads results back through the file and line helpers, and
 * RequireOutsideUntouched compares the tree beside the drives with what the constructor laid down.
 */
#include "fuzz_host.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/console/clock.h"
#include "platform/console/graphics_screen.h"
#include "platform/console/headless_console.h"
#include "platform/console/plain_output.h"
#include "platform/console/text_screen.h"
#include "platform/dos/dos_host.h"
#include "platform/forms/forms.h"
#include "shared/run_context.h"

namespace kv::fuzz {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDriveLetters = "CD";
const std::string kSecret = "the outside file: no run may change it\n";

class RecordingHost final : public ProgramHost {
 public:
  RecordingHost(DosFiles& files, Console& console, TextScreen& text) : files_(files), console_(console), text_(text) {}
  std::string CommandTail() override { return {}; }
  [[noreturn]] void StartInPlace(std::string_view dosProgram, std::string_view tail) override {
    ProgramStarted started{std::string(dosProgram), std::string(tail), files_.CurrentDirectory()};
    console_.Shutdown(text_);
    throw started;
  }

 private:
  DosFiles& files_;
  Console& console_;
  TextScreen& text_;
};

// Directory links are listed but not entered, the iterator's default, so a link cycle cannot trap
// the walk. Sorting is needed because directory order is unspecified and callers compare whole
// lists.
std::vector<std::string> EntriesBelow(const fs::path& dir) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    entries.push_back(entry.path().lexically_relative(dir).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empties a folder without following a link; a folder a run made unreadable is opened
// up again first.
void Empty(const fs::path& dir) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    // Changing permissions follows links, so without the symlink test a link to the outside folder
    // would get that folder's mode changed.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(entry.path());
  }
}

}  // namespace

// Members are destroyed in reverse order, so the program host goes before the files, console and
// text it refers to, and the console before the clock it was given.
struct FuzzHost::Run {
  VirtualClock clock;
  TextScreen text;
  GraphicsScreen graphics;
  std::unique_ptr<HeadlessConsole> console;
  std::unique_ptr<DosFiles> files;
  std::unique_ptr<RecordingHost> program;
};

FuzzHost::FuzzHost() {
  std::string pattern = (fs::temp_directory_path() / "kv-fuzz-host-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  base_ = pattern;
  for (const char letter : kDriveLetters) fs::create_directory(DriveDir(letter));
  outside_ = base_ / "outside";
  fs::create_directories(outside_ / "sub");
  std::ofstream(outside_ / "secret.txt", std::ios::binary) << kSecret;
  std::ofstream(outside_ / "sub" / "KV.EXE", std::ios::binary) << kSecret;
  // atexit takes a plain function, which can capture nothing, so the path is static. Being
  // constructed before the handler is registered, it is destroyed only after the handler has run.
  static const fs::path removeAtExit = base_;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(removeAtExit, ignored);
  });
}

FuzzHost& FuzzHost::Fresh() {
  static FuzzHost* host = new FuzzHost();
  host->run_.reset();
  for (const char letter : kDriveLetters) Empty(host->DriveDir(letter));

  forms::ResetForms();
  DiscardPlainOutput();
  auto run = std::make_unique<Run>();
  std::vector<DriveMapping> drives;
  for (const char letter : kDriveLetters) drives.push_back(DriveMapping{letter, host->DriveDir(letter).string(), false});
  run->files = MakeHostDosFiles(std::move(drives), host->DriveDir('C').string());
  HeadlessOptions console;
  console.plainToStdout = false;
  run->console = std::make_unique<HeadlessConsole>(console, run->clock);
  run->program = std::make_unique<RecordingHost>(*run->files, *run->console, run->text);
  // The services are raw pointers into objects that the Run owns on the heap; moving the
  // unique_ptr afterwards leaves their addresses unchanged.
  InstallServices(
      Services{run->files.get(), run->console.get(), &run->clock, run->program.get(), &run->text, &run->graphics});
  host->run_ = std::move(run);
  return *host;
}

// Upper-case letters only: 'C' + 'a' - 'A' gives "c", the folder name RequireOutsideUntouched
// expects.
fs::path FuzzHost::DriveDir(char letter) const { return base_ / std::string(1, static_cast<char>(letter + 'a' - 'A')); }

void FuzzHost::WriteHostFile(char letter, const fs::path& relative, std::string_view bytes) const {
  const fs::path path = DriveDir(letter) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FuzzHost::ReadHostFile(char letter, const fs::path& relative) const {
  return ReadAll(DriveDir(letter) / relative);
}

std::vector<std::string> FuzzHost::Entries(char letter) const { return EntriesBelow(DriveDir(letter)); }

void FuzzHost::RequireOutsideUntouched() const {
  static const std::vector<std::string> kOutside = {"secret.txt", "sub", "sub/KV.EXE"};
  static const std::vector<std::string> kBase = {"c", "d", "outside"};
  std::vector<std::string> base;
  for (const fs::directory_entry& entry : fs::directory_iterator(base_)) base.push_back(entry.path().filename());
  std::sort(base.begin(), base.end());
  if (base != kBase) std::abort();  // something written beside the drives
  if (EntriesBelow(outside_) != kOutside) std::abort();
  if (ReadAll(outside_ / "secret.txt") != kSecret || ReadAll(outside_ / "sub" / "KV.EXE") != kSecret) std::abort();
  if (fs::symlink_status(outside_ / "sub").type() != fs::file_type::directory) std::abort();
}

std::vector<std::string> FuzzHost::PlainLines() const { return run_->console->PlainLines(); }

// The result has at least one part, even for empty input, and its views point into the caller's
// bytes. With count 2, "a\0\0b\0\0c" gives "a" and "b\0\0c".
std::vector<std::string_view> SplitInput(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    // The explicit length 2 matters: built from the literal alone, the view would end at the first
    // NUL and match everywhere.
    const std::size_t cut = input.find(std::string_view("\0\0", 2));
    if (cut == std::string_view::npos) break;
    parts.push_back(input.substr(0, cut));
    input.remove_prefix(cut + 2);
  }
  parts.push_back(input);
  return parts;
}

}  // namespace kv::fuzz
