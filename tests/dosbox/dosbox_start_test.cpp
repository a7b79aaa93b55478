// DOS programs started in our place through DOSBox, on the drives of the drive map.
// Each start runs in a forked child, as a start ends the process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos_host.h"
#include "platform/dos/dosbox_run.h"
#include "support/host_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Builds a temporary folder with subfolders posing as drives C:, D: and E:, has a forked child
// start a DOS program on them, and judges the result from outside. The evidence is the child's
// exit status, its captured output, the exec log and the files left on the drives. The child
// inherits the environment and drives_ at the fork, so a test must change both before it calls
// Start. Tests that need a real DOSBox skip themselves when it or the built probe is absent; the
// others point KV_DOSBOX at a small shell script.
const fs::path kTools = KV_DOS_TOOLS;

// A setting changed for one test, back as it was afterwards.
class ScopedSetting {
 public:
  // A null value removes the variable for the scope, which differs from setting it to an empty
  // string.
  ScopedSetting(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may go stale once
    // setenv or unsetenv runs.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // A variable that was unset before is unset again rather than left empty. Scopes on the same
  // name must therefore end in reverse order of their start.
  ~ScopedSetting() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable twice, the second time possibly over a newer value.
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  // Kept as a bare pointer and read again in the destructor, so the name must outlive the object;
  // the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Start fills this by position, so the order of the fields matters.
struct ChildEnd {
  int status = -1;  // exit status, -1 when killed
  std::string out;
  std::string err;
};

// How a test start is made: from the setup program's side, with its drives.
struct StartRequest {
  // The tests fill these fields by position too; a new field belongs at the end, or the brace
  // lists must change with it.
  std::string program;
  std::string tail;
  // Must begin with a drive letter and a colon, since Start cuts the first two characters off as
  // the drive.
  std::string currentDirectory = "C:\\";
  // When empty, Start calls the form of StartInPlace that has no follow-up.
  std::optional<AfterDosProgram> after;
  bool headless = true;
};

class DosboxStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // C: has to be added first, because Start passes the host folder of the first mapping to
    // MakeHostDosFiles.
    AddDrive('C', "c", false);
    AddDrive('D', "d", true);
    AddDrive('E', "e b%1", false);  // DOSBox must mount and reach this folder as it is named
    // The child's TMPDIR points here, so whatever DOSBox's start leaves behind can be listed by
    // TemporaryFiles.
    fs::create_directories(dir_.path() / "tmp");
    // Must exist before Start, as open with O_CREAT makes the output files but not their folder.
    fs::create_directories(dir_.path() / "log");
  }

  // Why the DOS tools cannot run here, or nothing.
  static std::string WhyNoDosbox() {
    // PROBE.COM is taken as the sign that the tools were built; PROBE.EXE is not looked for.
    if (kTools.empty() || !fs::exists(kTools / "PROBE.COM")) {
      return "the DOS test tools were not built (they need x86 binutils)";
    }
    std::string why;
    if (FindDosbox(&why).empty()) return "DOSBox is missing (" + why + "); scripts/deps.sh installs it";
    return {};
  }

  // The write protection is a mark in the mapping alone. The host folder stays writable, which
  // lets a test put files on D: itself.
  void AddDrive(char letter, const std::string& folder, bool readOnly) {
    fs::create_directories(dir_.path() / folder);
    drives_.push_back({letter, (dir_.path() / folder).string(), readOnly});
  }
  // Looks in the current drives_, so the answer changes when a test swaps the mappings. An unknown
  // letter gives an empty path, and a path built on that would be relative to the working
  // directory.
  fs::path Drive(char letter) const {
    for (const DriveMapping& drive : drives_) {
      if (drive.letter == letter) return drive.hostDir;
    }
    return {};
  }
  // The tool can be given another name or letter case on the drive through relativePath, as the
  // tests do with KVUPD.COM and Probe.exe.
  void CopyTool(const std::string& tool, char letter, const std::string& relativePath) {
    fs::create_directories((Drive(letter) / relativePath).parent_path());
    fs::copy_file(kTools / tool, Drive(letter) / relativePath, fs::copy_options::overwrite_existing);
  }
  fs::path ExecLog() const { return dir_.path() / "log" / "exec.log"; }
  // A log that was not created reads as empty, so a test can compare it with "" to show that no
  // start was noted.
  std::string ExecLogText() const { return fs::exists(ExecLog()) ? ReadFile(ExecLog()) : ""; }
  fs::path OutputLog() const { return dir_.path() / "log" / "screen-dosbox.log"; }
  // DOSBox's configuration goes into the temporary folder and must not stay there.
  std::vector<std::string> TemporaryFiles() const { return test::FilesBelow(dir_.path() / "tmp"); }

  // Forks, redirects the child's output to files and calls StartInPlace there, while the parent
  // waits and collects the result. Changes the child makes to its environment or objects do not
  // reach the parent; files are what comes back.
  ChildEnd Start(const StartRequest& request) {
    const fs::path out = dir_.path() / "log" / "stdout.txt";
    const fs::path err = dir_.path() / "log" / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      // O_TRUNC clears what an earlier start in the same test wrote, so the text returned belongs
      // to this start.
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(outFd, 1);
      ::dup2(errFd, 2);
      ::setenv("KV_EXEC_LOG", ExecLog().c_str(), 1);
      ::setenv("TMPDIR", (dir_.path() / "tmp").c_str(), 1);
      // 98 and 97 mark ends that are the harness's own: a plain return and an unexpected
      // exception. A test that expects a program's status should not use these two numbers.
      int status = 98;  // StartInPlace returned
      try {
        auto files = MakeHostDosFiles(drives_, drives_.front().hostDir);
        // In DOS, changing the directory does not change the current drive, so the drive goes
        // first: "E:\" gives "E:".
        files->ChangeDrive(request.currentDirectory.substr(0, 2));
        files->ChangeDirectory(request.currentDirectory);
        // argv holds pointers to char that is not const, so the name is a local array and not a
        // literal.
        char name[] = "kvsetup";
        char* argv[] = {name, nullptr};
        StartHooks hooks;
        // The round trip test finds this pair in the environment of the program started next, as
        // [Enter F10].
        hooks.inheritedSettings = [] {
          return std::vector<std::pair<std::string, std::string>>{{"KV_KEYS", "Enter F10"}};
        };
        DosboxSetup dosbox{drives_, request.headless, OutputLog().string()};
        auto program = MakeHostProgramHost(1, argv, *files, std::move(hooks), std::move(dosbox));
        if (request.after) {
          program->StartInPlace(request.program, request.tail, *request.after);
        } else {
          program->StartInPlace(request.program, request.tail);
        }
      } catch (const ProgramExit& exit) {
        // A refused start comes back as this exception; its status becomes the child's exit
        // status, as it would in the real program.
        status = exit.status;
      } catch (...) {
        status = 97;
      }
      // _exit does not flush the stdio buffers, so messages still held there would be lost. It is
      // used because a normal return would carry the child on into the test runner, with copies of
      // the parent's objects to destroy.
      std::fflush(nullptr);
      ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS means something only after a normal exit, hence the check. The output files are
    // read after waitpid, when the child has finished writing.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }

  test::TempDir dir_;
  // The order counts, as Start uses the first entry. The refusal test replaces the whole list for
  // a while.
  std::vector<DriveMapping> drives_;
};

// The probe writes the tail and the current directory it saw to SEEN.TXT in that directory, and
// ends with the number its tail begins with, or 0 without a tail.
TEST_F(DosboxStartTest, TheProgramRunsInTheCurrentDirectoryWithItsTailAndEndsWithItsStatus) {
  if (const std::string why = WhyNoDosbox(); !why.empty()) GTEST_SKIP() << why;
  CopyTool("PROBE.COM", 'C', "TOOLS/PROBE.COM");
  CopyTool("PROBE.EXE", 'C', "TOOLS/Probe.exe");
  fs::create_directories(Drive('C') / "Work");
  const struct {
    const char* name;
    const char* program;
    const char* tail;
    const char* currentDirectory;
    // Spelled as on the host: C:\WORK must reach the folder "Work", so the case differs on
    // purpose.
    const char* hostFolder;  // below the drive's folder
    const char* loggedProgram;
    int status;
  } cases[] = {
      {"a .COM", "C:\\TOOLS\\PROBE", "7 a  100% b", "C:\\WORK", "Work", "C:\\TOOLS\\PROBE.COM", 7},
      {"an MZ .EXE, no tail", "C:\\TOOLS\\PROBE.EXE", "", "C:\\WORK", "Work", "C:\\TOOLS\\PROBE.EXE", 0},
      {"the current directory on E:, a folder with a blank and a %", "C:\\TOOLS\\PROBE.EXE", "200", "E:\\", "",
       "C:\\TOOLS\\PROBE.EXE", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is compared as a whole, so lines of the case before must be gone.
    fs::remove(ExecLog());
    const char letter = c.currentDirectory[0];
    const fs::path seen = Drive(letter) / c.hostFolder / "SEEN.TXT";
    // Without this, a file left by an earlier case in the same folder would pass for one written
    // now.
    fs::remove(seen);

    const ChildEnd end = Start({c.program, c.tail, c.currentDirectory, {}, true});

    EXPECT_EQ(end.status, c.status) << end.err;
    // Fatal, because reading the file below makes sense only if the probe wrote it.
    ASSERT_TRUE(fs::exists(seen)) << end.err;
    // DOS passes the tail with the blank before it.
    const std::string tail = *c.tail ? std::string(" ") + c.tail : "";
    // For the first case this is " 7 a  100% b", then "C:\WORK", with CR LF after both; the double
    // blank and the % must survive the way through DOSBox.
    EXPECT_EQ(ReadFile(seen), tail + "\r\n" + c.currentDirectory + "\r\n");
    // The log keeps the tail without DOS's leading blank, and names the program with its extension
    // even when the request left it out.
    EXPECT_EQ(ExecLogText(), std::string(c.loggedProgram) + "\t" + c.tail + "\t" + c.currentDirectory + "\n");
    // Headless, DOSBox says nothing on our output; what it says goes beside the log.
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err, "");
    EXPECT_TRUE(fs::exists(OutputLog()));
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
}

TEST_F(DosboxStartTest, OnAWriteProtectedDriveTheProgramCannotWrite) {
  if (const std::string why = WhyNoDosbox(); !why.empty()) GTEST_SKIP() << why;
  CopyTool("PROBE.COM", 'C', "PROBE.COM");
  // Written through the host folder, which the drive's protection does not touch.
  WriteFile(Drive('D') / "KEEP.TXT", "kept\r\n");

  // The tail asks for status 5, so a 99 shows that the probe got as far as its write and failed
  // there.
  const ChildEnd end = Start({"C:\\PROBE.COM", "5", "D:\\", {}, true});

  EXPECT_EQ(end.status, 99) << "the probe's own failure status; " << end.err;
  // SEEN.TXT must be absent as well as KEEP.TXT present.
  EXPECT_EQ(test::FilesBelow(Drive('D')), std::vector<std::string>{"KEEP.TXT"});
  EXPECT_EQ(ReadFile(Drive('D') / "KEEP.TXT"), "kept\r\n");
  EXPECT_EQ(ExecLogText(), "C:\\PROBE.COM\t5\tD:\\\n");
}

// The migration tool's round trip: a DOS program cannot start the host's setup
// program again, so the host does once it has ended well and the resume file is
// there. One that failed has its files removed and its lines said instead.
TEST_F(DosboxStartTest, AfterTheDosProgramTheNextProgramStartsWhenItEndedWellAndItsFileIsThere) {
  if (const std::string why = WhyNoDosbox(); !why.empty()) GTEST_SKIP() << why;
  CopyTool("PROBE.COM", 'C', "KVUPD.COM");
  const fs::path setup = Drive('C') / "SETUP";
  const fs::path restarted = dir_.path() / "log" / "restarted.txt";
  // The next program is a shell script run on the host. It notes its argument count, KV_KEYS and
  // its directory, and its status 4 cannot be mistaken for the DOS program's 0 or 6.
  WriteFile(setup / "NEXT.EXE", "#!/bin/sh\necho \"$# [$KV_KEYS] $(pwd)\" > '" + restarted.string() + "'\nexit 4\n");
  // In order: the resume file, the next program, then the files to remove and lines to say if the
  // program did not run, and the same pair for one that ran and failed. NOTRUN.TMP and WORK.TMP
  // tell the two pairs apart.
  const AfterDosProgram after{"C:\\kvsetup.ins",
                              "NEXT.EXE",
                              {{"C:\\kvsetup.ins", "C:\\SETUP\\NOTRUN.TMP"}, {"it never ran"}},
                              {{"C:\\kvsetup.ins", "C:\\SETUP\\WORK.TMP"}, {"nothing was installed"}}};
  const struct {
    const char* name;
    const char* toolStatus;
    bool stateFile;
    int status;
    bool restarts;
  } cases[] = {{"ended well, resume file there: the next program's status", "0", true, 4, true},
               {"ended well, no resume file: the DOS program's status", "0", false, 0, false},
               {"failed: its files go and the DOS program's status", "6", true, 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(ExecLog());
    fs::remove(restarted);
    // The first case leaves the resume file in place, and the second needs it gone.
    fs::remove(Drive('C') / "kvsetup.ins");
    if (c.stateFile) WriteFile(Drive('C') / "kvsetup.ins", "C:\\KV\\\r\n");
    WriteFile(setup / "WORK.TMP", "work");
    WriteFile(setup / "NOTRUN.TMP", "kept unless the program never ran");

    const std::string tail = std::string(c.toolStatus) + " C:";
    const ChildEnd end = Start({"C:\\KVUPD.COM", tail, "C:\\SETUP", after, true});

    EXPECT_EQ(end.status, c.status) << end.err;
    EXPECT_EQ(ReadFile(setup / "SEEN.TXT"), " " + tail + "\r\nC:\\SETUP\r\n");
    std::string log = "C:\\KVUPD.COM\t" + tail + "\tC:\\SETUP\n";
    // Both starts are logged, the DOS program first. The next program has no tail, so two tabs
    // stand side by side.
    if (c.restarts) log += "C:\\SETUP\\NEXT.EXE\t\tC:\\SETUP\n";
    EXPECT_EQ(ExecLogText(), log);
    const bool failed = std::string(c.toolStatus) != "0";
    EXPECT_EQ(fs::exists(setup / "WORK.TMP"), !failed);
    // A good end leaves the resume file for the next program to read; a failure removes it
    // although the case had created it.
    EXPECT_EQ(fs::exists(Drive('C') / "kvsetup.ins"), c.stateFile && !failed);
    EXPECT_EQ(end.err.find("nothing was installed") != std::string::npos, failed) << end.err;
    // It ran: how it ended is said, and what is for a program that never ran is not done.
    EXPECT_EQ(end.err.find("C:\\KVUPD.COM started and ended with status 6.") != std::string::npos, failed)
        << end.err;
    EXPECT_TRUE(fs::exists(setup / "NOTRUN.TMP"));
    EXPECT_EQ(end.err.find("it never ran"), std::string::npos) << end.err;
    if (c.restarts) {
      ASSERT_TRUE(fs::exists(restarted));
      // The script's directory is compared with the canonical path, as the temporary folder may be
      // reached through a symbolic link.
      EXPECT_EQ(ReadFile(restarted), "0 [Enter F10] " + fs::canonical(setup).string() + "\n");
    } else {
      EXPECT_FALSE(fs::exists(restarted));
    }
  }
}

// In a terminal without a display DOSBox runs without a window, and the program runs.
TEST_F(DosboxStartTest, InATerminalWithoutADisplayTheProgramRuns) {
  if (const std::string why = WhyNoDosbox(); !why.empty()) GTEST_SKIP() << why;
  CopyTool("PROBE.COM", 'C', "PROBE.COM");
  // These are cleared before Start so that the child inherits a session without a display,
  // whatever the machine running the test has.
  const ScopedSetting noWayland("WAYLAND_DISPLAY", nullptr);
  const ScopedSetting noDisplay("DISPLAY", nullptr);
  const ScopedSetting noDriver("SDL_VIDEODRIVER", nullptr);

  const ChildEnd end = Start({"C:\\PROBE.COM", "3", "C:\\", {}, false});

  EXPECT_EQ(end.status, 3) << end.err;
  EXPECT_EQ(ReadFile(Drive('C') / "SEEN.TXT"), " 3\r\nC:\\\r\n");
}

// Where DOSBox shows itself: headless nowhere, its output in the log beside the
// snapshots; in a terminal in a window of its own where there is a display. A stand-in
// notes what it was given.
TEST_F(DosboxStartTest, DosboxGetsAWindowOnlyInATerminalWithADisplay) {
  const fs::path noted = dir_.path() / "log" / "noted.txt";
  const fs::path standIn = dir_.path() / "fake-dosbox";
  // A variable that is unset prints as nothing, so "video=" means that no driver was forced. The
  // line on standard output shows where DOSBox's own output goes.
  WriteFile(standIn, "#!/bin/sh\necho \"video=$SDL_VIDEODRIVER audio=$SDL_AUDIODRIVER\" > '" + noted.string() +
                         "'\necho from-dosbox\n");
  fs::permissions(standIn, fs::perms::owner_all);
  const ScopedSetting dosbox("KV_DOSBOX", standIn.c_str());
  const ScopedSetting noWayland("WAYLAND_DISPLAY", nullptr);
  const ScopedSetting noVideo("SDL_VIDEODRIVER", nullptr);
  const ScopedSetting noAudio("SDL_AUDIODRIVER", nullptr);
  WriteFile(Drive('C') / "PROBE.COM", "\xB8\x00\x4C\xCD\x21");

  const struct {
    const char* name;
    bool headless;
    const char* display;
    const char* given;
    bool outputInLog;
  } cases[] = {
      {"headless, with a display", true, ":0", "video=dummy audio=dummy", true},
      {"terminal, with a display", false, ":0", "video= audio=", false},
      {"terminal, no display", false, nullptr, "video=dummy audio=", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(OutputLog());
    // Made anew for each case, so DISPLAY is back to its old value before the next one sets it.
    const ScopedSetting display("DISPLAY", c.display);

    const ChildEnd end = Start({"C:\\PROBE.COM", "", "C:\\", {}, c.headless});

    ASSERT_TRUE(fs::exists(noted)) << end.err;
    EXPECT_EQ(ReadFile(noted), std::string(c.given) + "\n");
    // The existence check comes first so that a log that was not created is not read.
    EXPECT_EQ(fs::exists(OutputLog()) && ReadFile(OutputLog()) == "from-dosbox\n", c.outputInLog);
    EXPECT_EQ(end.out, c.outputInLog ? "" : "from-dosbox\n");
  }
}

// What DOSBox cannot do as the drive map means it is refused before anything runs;
// these need no DOSBox, only a stand-in that says whether it was run.
TEST_F(DosboxStartTest, WhatDosboxCannotDoAsAskedIsRefusedBeforeItRuns) {
  const fs::path ran = dir_.path() / "log" / "dosbox-ran";
  const fs::path standIn = dir_.path() / "fake-dosbox";
  WriteFile(standIn, "#!/bin/sh\ntouch '" + ran.string() + "'\n");
  fs::permissions(standIn, fs::perms::owner_all);
  // Held by pointer because it has to end in the middle of the test, before another value takes
  // its place.
  auto dosbox = std::make_unique<ScopedSetting>("KV_DOSBOX", standIn.c_str());
  WriteFile(Drive('C') / "PROBE.COM", "\xB8\x00\x4C\xCD\x21");  // MOV AX,4C00h; INT 21h
  // The literal is split because a hex escape takes in the hex digits that follow it, and B and E
  // are such digits.
  fs::create_directories(Drive('C') / "\xC3\x9C" "BER");        // ÜBER

  const std::vector<DriveMapping> usual = drives_;
  std::vector<DriveMapping> everyLetter;
  // A: to Y: are 25 letters; with Z: kept by DOSBox none is free. They share C:'s folder, so
  // PROBE.COM is still found on C:.
  for (char letter = 'A'; letter <= 'Y'; ++letter) everyLetter.push_back({letter, usual.front().hostDir, false});
  std::vector<DriveMapping> withZ = usual;
  withZ.push_back({'Z', usual.front().hostDir, false});
  std::vector<DriveMapping> apart = usual;  // D: and F: write-protected, E: between them writable
  apart.push_back({'F', usual.front().hostDir, true});
  std::vector<DriveMapping> quoted = usual;
  fs::create_directories(dir_.path() / "say \"x\"");
  quoted.push_back({'G', (dir_.path() / "say \"x\"").string(), false});

  const struct {
    const char* name;
    std::vector<DriveMapping> drives;
    // An owned string, since one tail is built at run time: 127 characters, one more than the
    // limit the message names.
    std::string tail;
    std::string currentDirectory;
    const char* why;
  } cases[] = {
      {"Z: mapped", withZ, "", "C:\\", "DOSBox keeps drive Z: for itself"},
      {"no letter left", everyLetter, "", "C:\\", "DOSBox needs one drive letter besides Z:"},
      {"write-protected drives apart", apart, "", "C:\\", "D: and F: are not"},
      {"a quote in a host folder", quoted, "", "C:\\", "DOSBox cannot mount"},
      {"redirection in the tail", usual, "X: >C:\\OUT", "C:\\", "the > in the command tail as a redirection"},
      {"a pipe in the tail", usual, "X: | DEL", "C:\\", "the | in the command tail"},
      {"a line end in the tail", usual, "X:\r\nDEL C:\\*.*", "C:\\", "a control character"},
      {"a tail too long", usual, std::string(127, 'A'), "C:\\", "longer than the 126 characters"},
      {"a folder outside ASCII", usual, "", "C:\\\x9A" "BER", "it sees only ASCII names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(ExecLog());
    // Start reads the mappings from drives_, so the case's list must be in place before the fork.
    drives_ = c.drives;

    const ChildEnd end = Start({"C:\\PROBE.COM", c.tail, c.currentDirectory, {}, true});

    EXPECT_EQ(end.status, 2);
    // rfind from position 0 tests whether the text begins with this prefix.
    EXPECT_EQ(end.err.rfind("Cannot start C:\\PROBE.COM: ", 0), 0u) << end.err;
    EXPECT_NE(end.err.find(c.why), std::string::npos) << end.err;
    EXPECT_FALSE(fs::exists(ran)) << "DOSBox was run";
    EXPECT_EQ(ExecLogText(), "") << "a start was logged";
  }
  drives_ = usual;

  // A DOSBox that ends before the program did is a failure, not a start that worked.
  WriteFile(standIn, "#!/bin/sh\ntouch '" + ran.string() + "'\nexit 3\n");
  const ChildEnd broken = Start({"C:\\PROBE.COM", "", "C:\\", {}, true});
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("DOSBox started C:\\PROBE.COM, but ended with status 3 before the program's end was "
                            "recorded (DOSBox's output is in " +
                            OutputLog().string() + ")."),
            std::string::npos)
      << broken.err;
  // The marker was absent through the refusals above, so it proves that this start did reach the
  // script.
  EXPECT_TRUE(fs::exists(ran));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});

  // The old setting must end first. If the new one were made before it, the old destructor would
  // run last and put the earlier KV_DOSBOX back over the new value.
  dosbox.reset();
  dosbox = std::make_unique<ScopedSetting>("KV_DOSBOX", (dir_.path() / "no-such-dosbox").c_str());
  const ChildEnd missing = Start({"C:\\PROBE.COM", "", "C:\\", {}, true});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("Cannot start C:\\PROBE.COM: a DOS program, and DOSBox is needed to run it: KV_DOSBOX="),
            std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace kv
