/*
 * Runs each test against services of its own: temporary host folders stand in for DOS drives, and
 * the files, console, clock, screens and program host live together in one Impl. The constructor
 * clears global state, makes the folders, then builds each service after the ones it is given, and
 * installs the whole set last. Program code then works through the installed services while the
 * test reads the same objects through the accessors. A start in place is recorded and thrown as
 * ProgramStartedInPlace, which carries control back to the test.
 */
#include "support/services/test_services.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/run_signals.h"
#include "platform/console/headless_console.h"
#include "platform/console/plain_output.h"
#include "platform/dos/dos_host.h"
#include "platform/forms/forms.h"
#include "shared/run_context.h"
#include "support/host_files.h"

namespace kv::test {

namespace {

// Records a start in place and stops the code under test where the real program
// would have been replaced.
class RecordingProgramHost final : public ProgramHost {
 public:
  RecordingProgramHost(std::string tail, DosFiles& files, Console& console, TextScreen& text)
      : tail_(std::move(tail)), files_(files), console_(console), text_(text) {}

  std::string CommandTail() override { return tail_; }

  [[noreturn]] void StartInPlace(std::string_view dosProgram, std::string_view tail) override {
    // Taken first, so that the current directory is the one the code under test had when it asked
    // for the start.
    StartedProgram started{std::string(dosProgram), std::string(tail), files_.CurrentDirectory()};
    console_.Shutdown(text_);
    // Recorded before the throw, so started() holds the start even if something on the way up
    // catches the exception. The throw also keeps the [[noreturn]] promise.
    starts.push_back(started);
    throw ProgramStartedInPlace{started};
  }

  std::vector<StartedProgram> starts;

 private:
  std::string tail_;
  DosFiles& files_;
  Console& console_;
  TextScreen& text_;
};

std::filesystem::path MakeTempDir(char letter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-").string() + letter + "-XXXXXX";
  // mkdtemp writes the folder's real name over the six X's in place, so `pattern` must be a
  // writable string and is the finished path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
  return pattern;
}

}  // namespace

// Members are destroyed in reverse order, so the program host and the console go before the clock
// and text screen declared above them.
struct TestServices::Impl {
  std::vector<std::pair<char, std::filesystem::path>> drives;
  TextScreen text;
  GraphicsScreen graphics;
  VirtualClock clock;
  std::unique_ptr<HeadlessConsole> console;
  std::unique_ptr<DosFiles> files;
  std::unique_ptr<RecordingProgramHost> program;
  std::vector<std::vector<std::string>> snapshots;  // refreshed from the console on asking

  explicit Impl(double clockStart) : clock(clockStart) {}
};

TestServices::TestServices(TestServicesOptions options) : impl_(std::make_unique<Impl>(options.clockStart)) {
  // Each test starts as the program does: no page, no handler left over from the test
  // before. What a run works on is the test's own (shared/run_context.h).
  forms::ResetForms();
  DiscardPlainOutput();
  SetEndBeforeCommit(nullptr);
  std::vector<DriveMapping> mappings;
  for (char letter : options.drives) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const std::filesystem::path dir = MakeTempDir(upper);
    impl_->drives.emplace_back(upper, dir);
    // The letter is looked up as given and in upper case: a drive given as "c" is write-protected
    // by "c" or by "C".
    const bool readOnly = options.readOnlyDrives.find(letter) != std::string::npos ||
                          options.readOnlyDrives.find(upper) != std::string::npos;
    mappings.push_back(DriveMapping{upper, dir.string(), readOnly});
  }
  // The first drive's folder is the current directory; without drives it is the system's temporary
  // folder.
  const std::string cwd = impl_->drives.empty() ? std::filesystem::temp_directory_path().string()
                                                : impl_->drives.front().second.string();
  impl_->files = MakeHostDosFiles(std::move(mappings), cwd);
  HeadlessOptions console;
  console.keys = options.keys;
  console.plainToStdout = false;
  impl_->console = std::make_unique<HeadlessConsole>(console, impl_->clock);
  impl_->console->SetGraphicsAvailable(options.graphicsAvailable);
  impl_->program = std::make_unique<RecordingProgramHost>(options.commandTail, *impl_->files, *impl_->console,
                                                          impl_->text);
  // These are bare pointers into impl_, so the installed services are valid only as long as this
  // object lives.
  InstallServices(Services{impl_->files.get(), impl_->console.get(), &impl_->clock, impl_->program.get(),
                           &impl_->text, &impl_->graphics});
}

TestServices::~TestServices() {
  impl_->files.reset();
  for (const auto& [letter, dir] : impl_->drives) {
    // With an error code, a folder that cannot be removed is passed over; a filesystem exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

std::filesystem::path TestServices::DriveDir(char letter) const {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const auto& [drive, dir] : impl_->drives) {
    if (drive == upper) return dir;
  }
  throw std::invalid_argument(std::string("no test drive ") + letter);
}

// `relativePath` must not begin with a slash, because joining an absolute path drops the drive's
// folder.
void TestServices::WriteHostFile(char letter, const std::string& relativePath, std::string_view bytes) {
  WriteFile(DriveDir(letter) / relativePath, bytes);
}

std::string TestServices::ReadHostFile(char letter, const std::string& relativePath) const {
  return ReadFile(DriveDir(letter) / relativePath);
}

TextScreen& TestServices::text() { return impl_->text; }
GraphicsScreen& TestServices::graphics() { return impl_->graphics; }
VirtualClock& TestServices::clock() { return impl_->clock; }
DosFiles& TestServices::files() { return *impl_->files; }

const std::vector<std::string>& TestServices::plainLines() const { return impl_->console->PlainLines(); }
const std::vector<std::string>& TestServices::errorLines() const { return impl_->console->ErrorLines(); }

// Each call rebuilds the one stored list and returns a reference to it, so a later call changes
// what an earlier result shows. Copy the result to compare two moments.
const std::vector<std::vector<std::string>>& TestServices::snapshots() const {
  // A graphics snapshot has no text rows; it stands here as the single row "graphics".
  auto& rows = impl_->snapshots;
  rows.clear();
  for (const HeadlessSnapshot& shot : impl_->console->Snapshots()) {
    rows.push_back(shot.graphics ? std::vector<std::string>{"graphics"} : shot.rows);
  }
  return rows;
}

std::vector<std::string> TestServices::ScreenRows() const { return kv::ScreenRows(impl_->text); }

const std::vector<StartedProgram>& TestServices::started() const { return impl_->program->starts; }

void TestServices::AddKeys(std::string_view tokens) { impl_->console->AddKeys(tokens); }

}  // namespace kv::test
