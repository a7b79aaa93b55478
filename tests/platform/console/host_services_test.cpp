// RunWithHostServices as the programs' main() uses it, headless.
#include "platform/host/host_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_error.h"
#include "support/drives/temp_drives.h"

namespace kv {
namespace {

// Runs entries through RunWithHostServices, steered by environment variables and judged by exit
// status, captured output and screen log. The environment belongs to the whole process, so the
// settings are cleared both before and after a test; otherwise a value from the shell or from an
// earlier test could decide the result.
class HostServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kSettings) unsetenv(name);
    setenv("KV_CONSOLE", "headless", 1);
    // The process id keeps test processes that run at the same time from sharing a log. A leftover
    // file of that name is removed so that line counts start from nothing.
    log = std::filesystem::temp_directory_path() / ("kv_host_services_" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(log);
  }
  void TearDown() override {
    for (const char* name : kSettings) unsetenv(name);
    std::filesystem::remove(log);
  }
  // Gives back the exit status as a value, so even an entry that ends by EndProgram or by an
  // exception returns here. output is replaced on every run, while the error text is handed out
  // only if errors is given.
  int Run(const std::function<void()>& entry, std::string* errors = nullptr) {
    // argv has the form main() gets: writable strings with a null pointer after the last, hence an
    // array and not a pointer to a literal.
    char name[] = "kvtest";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = RunWithHostServices(1, argv, entry);
    output = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    if (errors) *errors = err;
    return status;
  }

  // A setting used by a test has to be listed here, or it stays in the environment for the tests
  // that follow.
  static constexpr const char* kSettings[] = {"KV_CONSOLE", "KV_KEYS", "KV_SCREEN_LOG", "KV_CLOCK",
                                              "KV_CLOCK_START", "KV_VGA", "KV_DRIVES",
                                              "KV_EXEC_LOG"};
  std::filesystem::path log;
  std::string output;
};

TEST_F(HostServicesTest, BadSettingsEndWithStatusTwoAndNameTheSetting) {
  // 90000 lies past the 86400 seconds of a day. /proc/self does exist, unlike /no/such/dir, so the
  // two KV_DRIVES cases fail for different reasons.
  struct Case {
    const char* name;
    const char* value;
  } const cases[] = {{"KV_CONSOLE", "tty"},       {"KV_CLOCK", "fast"},     {"KV_CLOCK_START", "90000"},
                     {"KV_CLOCK_START", "ten"},   {"KV_KEYS", "Entr"},      {"KV_VGA", "maybe"},
                     {"KV_SCREEN_LOG", "/no/such/dir/screens.log"},
                     {"KV_DRIVES", "C=/no/such/dir"},
                     // The current folder lies outside every drive.
                     {"KV_DRIVES", "C=/proc/self"}};
  // The setting is removed again after its run, so the next message cannot be about it. ran has to
  // stay false: a bad setting is found before the entry starts.
  for (const Case& c : cases) {
    setenv(c.name, c.value, 1);
    bool ran = false;
    std::string errors;
    EXPECT_EQ(Run([&] { ran = true; }, &errors), 2) << c.name << "=" << c.value;
    EXPECT_FALSE(ran) << c.name;
    EXPECT_NE(errors.find(c.name), std::string::npos) << errors;
    unsetenv(c.name);
  }
}

TEST_F(HostServicesTest, ExitStatusOfEveryWayOut) {
  std::string errors;
  // A plain return gives 0 and EndProgram its own number, here 7. An exception that escapes the
  // entry gives 2 and one line on standard error, which for a DosError has the path before the
  // message.
  EXPECT_EQ(Run([] {}), 0);
  EXPECT_EQ(Run([] { EndProgram(7); }), 7);
  EXPECT_EQ(Run([] { throw DosError(DosErrorCode::kFileNotFound, "C:\\KV\\KV.EXE", "file not found"); }, &errors), 2);
  EXPECT_EQ(errors, "C:\\KV\\KV.EXE: file not found\n");
  EXPECT_EQ(Run([] { throw std::runtime_error("broken"); }, &errors), 2);
  EXPECT_EQ(errors, "broken\n");
}

TEST_F(HostServicesTest, ScriptEndingInAWaitGivesStatusThreeAndLastSnapshot) {
  setenv("KV_KEYS", "Enter", 1);
  setenv("KV_SCREEN_LOG", log.c_str(), 1);
  std::string errors;
  const int status = Run(
      [] {
        SetTextMode();
        PrintText("first", false);
        RefreshScreen();
        // This Wait takes the one Enter. The second Wait has nothing left to take and ends the
        // program from inside the entry, so the snapshot shows the screen as it was drawn last.
        Sys().console->Wait();
        Locate(1, 1);
        PrintText("second", false);
        RefreshScreen();
        Sys().console->Wait();
      },
      &errors);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(errors, "key script ended\n");
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 26u);  // one snapshot: the end adds none of the same moment
  EXPECT_TRUE(lines[0].starts_with("second "));
  EXPECT_EQ(lines[25], "----");
}

TEST_F(HostServicesTest, PlainLinesGoToStandardOutputEvenWithoutLineEnd) {
  // No text mode is set here, so the text goes straight to standard output. The second print asks
  // for no line end; the final newline in the expected output comes from the end of the program.
  EXPECT_EQ(Run([] {
              PrintText("Installs Korvane", true);
              PrintText("no end", false);
            }),
            0);
  EXPECT_EQ(output, "Installs Korvane\nno end\n");
}

// Text from outside (a path read from a file) reaches standard output and the error
// on standard error with its control characters as the screen's glyphs, never as
// escapes: ESC is the arrow U+2190, BEL the dot U+2022, DEL the house U+2302.
TEST_F(HostServicesTest, OutsideTextNeverReachesTheTerminalAsControls) {
  std::string errors;
  EXPECT_EQ(Run(
                [] {
                  // The entry leaves by an exception while its second print still has no line end,
                  // and that line must come out, ended, all the same. The byte 0x82 in the path is
                  // é in CP437, so error text is converted to UTF-8 as well.
                  PrintText("C:\\KV\\\x1b]0;owned\x07\x1b[2J\x7f", true);
                  PrintText("\x1b[31m", false);
                  throw DosError(DosErrorCode::kPathNotFound, "C:\\\x1b[2J\x82", "path not found");
                },
                &errors),
            2);
  EXPECT_EQ(output, "C:\\KV\\\u2190]0;owned\u2022\u2190[2J\u2302\n\u2190[31m\n");
  EXPECT_EQ(errors, "C:\\\u2190[2J\u00e9: path not found\n");
}

TEST_F(HostServicesTest, VirtualClockStartAndNoVga) {
  setenv("KV_CLOCK_START", "86399.5", 1);
  setenv("KV_VGA", "off", 1);
  // Both start with a value that fails the checks below, so an entry that did not run cannot pass.
  // The first reading has to be the start value itself, with no tick added yet.
  double first = -1;
  bool graphics = true;
  EXPECT_EQ(Run([&] {
              first = TimeOfDay();
              graphics = EnterGraphicsMode();
            }),
            0);
  EXPECT_DOUBLE_EQ(first, 86399.5);
  EXPECT_FALSE(graphics);
}

// A headless run that starts another program: one snapshot of the last screen, one
// start-log line, and the rest of the keys and the clock handed on. The start replaces
// the process, so it runs in a child.
TEST_F(HostServicesTest, StartInPlaceHandsTheRestOfTheScriptAndTheClockOn) {
  test::TempDrives drives("C");
  const std::filesystem::path seen = drives.HostPath('C', "seen.txt");
  const std::filesystem::path exec = drives.HostPath('C', "exec.log");
  // The program to start is a shell script that writes down what it was given: keys, clock start
  // and arguments, one to a line, in the order they are read back below.
  drives.WriteHostFile('C', "KV/NEXT.EXE",
                       "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$KV_KEYS\" \"$KV_CLOCK_START\" \"$*\" > '" +
                           seen.string() + "'\n");
  setenv("KV_DRIVES", drives.Setting().c_str(), 1);
  setenv("KV_KEYS", "wait:1.5 Enter wait:5 \"ab\" F4", 1);
  setenv("KV_SCREEN_LOG", log.c_str(), 1);
  setenv("KV_EXEC_LOG", exec.c_str(), 1);
  // One second before midnight. The script waits 1.5 seconds before Enter, so the clock that is
  // handed on has wrapped to a little over 0.5.
  setenv("KV_CLOCK_START", "86399", 1);
  const std::string home = drives.DriveDir('C').string();
  const pid_t pid = fork();
  if (pid == 0) {
    // The current folder has to lie on one of the drives, or the settings are refused. _exit ends
    // the child without running the test program's exit handlers a second time, and 90 marks a
    // failed chdir.
    if (chdir(home.c_str()) != 0) _exit(90);
    char name[] = "kvtest";
    char* argv[] = {name, nullptr};
    _exit(RunWithHostServices(1, argv, [] {
      SetTextMode();
      PrintText("before the start", false);
      // Polling moves the virtual clock on, so this loop ends once wait:1.5 is over and takes the
      // Enter with it. That leaves wait:5 "ab" F4 for the next program.
      while (Inkey().empty()) {}
      // The name has no extension; the start log below shows it resolved to NEXT.EXE. The process
      // is replaced here, so the status 0 that the parent sees is the shell script's.
      Sys().program->StartInPlace("KV\\NEXT", "A:  B");
    }));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS has a meaning only for a child that exited, so one ended by a signal has to stop
  // the test first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Tabs part the program, its arguments with both blanks kept, and the current folder.
  EXPECT_EQ(drives.ReadHostFile('C', "exec.log"), "C:\\KV\\NEXT.EXE\tA:  B\tC:\\\n");

  std::istringstream lines(drives.ReadHostFile('C', "seen.txt"));
  std::string keys, clock, arguments;
  std::getline(lines, keys);
  std::getline(lines, clock);
  std::getline(lines, arguments);
  EXPECT_EQ(keys, "wait:5 \"ab\" F4");
  // 86399 and the ticks of the reads and polls: past midnight, not 86400 or more.
  ASSERT_FALSE(clock.empty());
  const double seconds = std::stod(clock);
  EXPECT_GT(seconds, 0.0);
  EXPECT_LT(seconds, 1.0);
  // Two blanks have become one: the program gets A: and B as separate arguments, which "$*" joins
  // with a single space.
  EXPECT_EQ(arguments, "A: B");

  std::ifstream in(log);
  std::vector<std::string> shots;
  for (std::string line; std::getline(in, line);) shots.push_back(line);
  ASSERT_EQ(shots.size(), 26u) << "one snapshot of the last screen";
  EXPECT_TRUE(shots[0].starts_with("before the start ")) << shots[0];
}

}  // namespace
}  // namespace kv
