// Starting a host program in our place. Each start runs in a forked child, since a
// start that works replaces the process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/console/graphics_screen.h"
#include "platform/console/screen_calls.h"
#include "platform/console/text_screen.h"
#include "support/drives/temp_drives.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A console that notes, in a host file, what the start asked of it.
class NotingConsole final : public Console {
 public:
  explicit NotingConsole(std::string notes) : notes_(std::move(notes)) {}
  void WritePlainLine(std::string_view) override {}
  void Present(const TextScreen&, const GraphicsScreen&) override {}
  bool GraphicsAvailable() override { return false; }
  InputEvent Poll() override { return {}; }
  InputEvent Wait() override { return {}; }
  // Noted only so that a start asking for a snapshot adds a line to the notes, which breaks the
  // exact comparison of console.txt.
  void Snapshot(const TextScreen&, const GraphicsScreen&) override { Note("snapshot"); }
  void Shutdown(const TextScreen&) override {
    Note("shutdown");
    std::cerr << "(screen handed back)\n";  // shows where messages stand against it
  }
  // The value carries blanks, quotes and a backslash, so a test can tell whether it reaches the
  // started program unchanged.
  std::vector<std::pair<std::string, std::string>> InheritedSettings() override {
    Note("settings");
    return {{"KV_KEYS", "Enter \"C:\\KV\" F10"}};
  }

 private:
  // The stream is a temporary that closes at the end of the statement. Each note is thus in the
  // file before the start replaces the process or the child leaves through _exit, neither of which
  // would flush an open stream.
  void Note(const char* what) { std::ofstream(notes_, std::ios::app) << what << "\n"; }
  std::string notes_;
};

struct ChildEnd {
  int status = -1;      // exit status, -1 when killed
  std::string stderrText;
};

// Drive C holds the programs and is the one handed to the program host. Drive W is a separate set
// that carries the results back to the parent: stderr.txt, console.txt, seen.txt and exec.log.
class StartInPlaceTest : public ::testing::Test {
 protected:
  // Runs `body` in a child with the DOS services installed, standard error to a file.
  // A ProgramExit ends the child with its status; returning from StartInPlace is 98.
  ChildEnd RunChild(const std::function<void(DosFiles&, ProgramHost&)>& body, bool withConsole = false) {
    const fs::path errors = work_.DriveDir('W') / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Truncating matters because one test may run several children in turn, and each must leave
      // only its own messages.
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 2);
      int status = 98;
      try {
        char name[] = "kvsetup";
        char* argv[] = {name, nullptr};
        NotingConsole console((work_.DriveDir('W') / "console.txt").string());
        TextScreen text;
        StartHooks hooks;
        // Without a console both hooks stay empty. With one they refer to console and text, which
        // are declared before the host and so outlive it.
        if (withConsole) {
          hooks.handBackScreen = [&] { console.Shutdown(text); };
          hooks.inheritedSettings = [&] { return console.InheritedSettings(); };
        }
        auto program = MakeHostProgramHost(1, argv, drives_.files(), std::move(hooks));
        body(drives_.files(), *program);
      } catch (const ProgramExit& exit) {
        status = exit.status;
      } catch (...) {
        // Catching everything else keeps an exception from unwinding into the test runner's copy
        // inside the child, which would carry on with the tests there.
        status = 97;
      }
      ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The file is read only after the wait, when the child has finished writing. A start that
    // works keeps the process id, so the status is then that of the started script.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, work_.ReadHostFile('W', "stderr.txt")};
  }

  void SetUp() override {
    // Set before the fork, so the child inherits it.
    const std::string log = (work_.DriveDir('W') / "exec.log").string();
    ::setenv("KV_EXEC_LOG", log.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KV_EXEC_LOG"); }

  // A script that records its arguments and folder.
  void WriteRecorder(const std::string& relativePath, const std::string& tag) {
    const std::string out = (work_.DriveDir('W') / "seen.txt").string();
    // The script writes the tag, the argument count, each argument in brackets and its folder, one
    // per line. The brackets show where an argument begins and ends. The tag goes into the shell
    // text unquoted, so it must be a plain word.
    drives_.WriteHostFile('C', relativePath,
                          "#!/bin/sh\n"
                          "{ echo " + tag + "; echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; pwd; } > '" + out +
                              "'\n");
  }

  test::TempDrives drives_{"C"};
  test::TempDrives work_{"W"};
};

TEST_F(StartInPlaceTest, RunsAScriptWithItsArgumentsInTheDosCurrentDirectory) {
  WriteRecorder("KV/TOOL.EXE", "exe");
  WriteRecorder("KV/TOOL.BAT", "bat");  // .EXE comes before .BAT
  // The host folder is in mixed case while the DOS side asks for C:\WORK, so the script's folder
  // must come out in the host's spelling.
  drives_.MakeHostDir('C', "Work");
  const ChildEnd end = RunChild([](DosFiles& files, ProgramHost& program) {
    files.ChangeDirectory("C:\\WORK");
    // Two blanks separate the arguments: the script must see two arguments, [C:] and [/X], while
    // the log keeps the tail with both blanks.
    program.StartInPlace("c:\\kv\\tool", "C:  /X");
  });
  EXPECT_EQ(end.status, 0) << end.stderrText;
  // Resolves symbolic links in the temporary folder's path, to match what pwd prints.
  const std::string hostWork = fs::canonical(drives_.HostPath('C', "Work")).string();
  EXPECT_EQ(work_.ReadHostFile('W', "seen.txt"), "exe\n2\n[C:]\n[/X]\n" + hostWork + "\n");
  // The fields are parted by tabs: the full DOS path with the extension found, the tail, and the
  // DOS current directory.
  EXPECT_EQ(work_.ReadHostFile('W', "exec.log"), "C:\\KV\\TOOL.EXE\tC:  /X\tC:\\WORK\n");
  EXPECT_NE(fs::status(drives_.HostPath('C', "KV/TOOL.EXE")).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(StartInPlaceTest, AProgramWithoutPathIsLookedForInTheCurrentDirectory) {
  WriteRecorder("KV/KV.EXE", "kv");
  const ChildEnd end = RunChild([](DosFiles& files, ProgramHost& program) {
    files.ChangeDirectory("KV");
    // KV also names the folder itself, but from inside it the name must lead to KV.EXE.
    program.StartInPlace("KV", "");
  });
  EXPECT_EQ(end.status, 0) << end.stderrText;
  const std::string hostKv = fs::canonical(drives_.HostPath('C', "KV")).string();
  EXPECT_EQ(work_.ReadHostFile('W', "seen.txt"), "kv\n0\n" + hostKv + "\n");
  // An empty tail still keeps its field, hence the two tabs in a row.
  EXPECT_EQ(work_.ReadHostFile('W', "exec.log"), "C:\\KV\\KV.EXE\t\tC:\\KV\n");
}

TEST_F(StartInPlaceTest, MissingOrForeignProgramsEndWithStatusTwoAndAMessageNamingThem) {
  // The explicit length keeps the zero bytes; without it the string would end after three
  // characters.
  drives_.WriteHostFile('C', "OLD.EXE", std::string("MZ\x90\0\3\0", 6));
  drives_.WriteHostFile('C', "DATA.COM", "just text");  // a .COM has no mark: a DOS program
  drives_.WriteHostFile('C', "TEXT.EXE", "just text");
  // DOS programs go through DOSBox; here there is none.
  ::setenv("KV_DOSBOX", (work_.DriveDir('W') / "no-dosbox").c_str(), 1);
  // A program that is not found is named as it was asked for, so NOPE stays NOPE. One that is
  // found but cannot run is named by its full path, so OLD becomes C:\OLD.EXE.
  const struct {
    const char* program;
    const char* named;
    const char* why;
  } cases[] = {{"NOPE", "NOPE", "program not found"},
               {"C:\\KV\\KV.EXE", "C:\\KV\\KV.EXE", "program not found"},
               {"OLD", "C:\\OLD.EXE", "DOSBox is needed"},
               {"DATA", "C:\\DATA.COM", "DOSBox is needed"},
               {"TEXT", "C:\\TEXT.EXE", "not a program this host can run"},
               {"Q:\\KV", "Q:\\KV", "program not found"}};
  for (const auto& test : cases) {
    const ChildEnd end = RunChild([&](DosFiles&, ProgramHost& program) { program.StartInPlace(test.program, ""); });
    EXPECT_EQ(end.status, 2) << test.program;
    // The colon pins the end of the name, so an extension added to NOPE would fail here.
    EXPECT_NE(end.stderrText.find(std::string("Cannot start ") + test.named + ": "), std::string::npos)
        << test.program << ": " << end.stderrText;
    EXPECT_NE(end.stderrText.find(test.why), std::string::npos) << test.program << ": " << end.stderrText;
  }
  ::unsetenv("KV_DOSBOX");
  EXPECT_FALSE(work_.HostExists('W', "exec.log"));  // nothing was started
}

// In a terminal the message would vanish with the alternate screen if it came first.
TEST_F(StartInPlaceTest, AFailedStartHandsTheScreenBackBeforeItsMessage) {
  const ChildEnd end =
      RunChild([](DosFiles&, ProgramHost& program) { program.StartInPlace("C:\\KV\\KV", ""); }, true);
  EXPECT_EQ(end.status, 2);
  // Comparing the whole text checks the order too, since both lines go to the same standard error.
  EXPECT_EQ(end.stderrText, "(screen handed back)\nCannot start C:\\KV\\KV: program not found\n");
}

TEST_F(StartInPlaceTest, HandsTheScreenBackAndPassesTheConsoleSettingsOn) {
  const std::string out = (work_.DriveDir('W') / "seen.txt").string();
  // The script reads the setting as an environment variable, so its output shows what the new
  // program really inherits.
  drives_.WriteHostFile('C', "NEXT.EXE", "#!/bin/sh\necho \"$KV_KEYS\" > '" + out + "'\n");
  const ChildEnd end =
      RunChild([](DosFiles&, ProgramHost& program) { program.StartInPlace("NEXT.EXE", ""); }, true);
  EXPECT_EQ(end.status, 0) << end.stderrText;
  // The console's shutdown writes the last snapshot itself: asking for one more
  // would log the same screen twice.
  EXPECT_EQ(work_.ReadHostFile('W', "console.txt"), "shutdown\nsettings\n");
  EXPECT_EQ(work_.ReadHostFile('W', "seen.txt"), "Enter \"C:\\KV\" F10\n");
}

TEST(CommandTailTest, JoinsTheArgumentsWithSingleBlanks) {
  char program[] = "kvsetup", first[] = "/nologo", second[] = "x  y";
  char* argv[] = {program, first, second, nullptr};
  test::TempDrives drives("C");
  EXPECT_EQ(MakeHostProgramHost(3, argv, drives.files(), {})->CommandTail(), "/nologo x  y");
  // The same argv with a count of 1 gives an empty tail: the count decides where the arguments
  // end, not the closing null.
  EXPECT_EQ(MakeHostProgramHost(1, argv, drives.files(), {})->CommandTail(), "");
}

}  // namespace
}  // namespace kv
