// The tests' power cut: which operations of the DOS files count as changes, the log
// of them, the end right after the Nth, and what a started program inherits.
#include "platform/dos/power_cut.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/dos_files.h"
#include "support/drives/temp_drives.h"
#include "support/host_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class PowerCutTest : public ::testing::Test {
 protected:
  void TearDown() override { DisarmPowerCut(); }

  std::string Log() const { return fs::exists(log_) ? test::ReadFile(log_) : ""; }

  // Every kind of change once, with operations around them that change nothing.
  void EveryKindOfChange() {
    DosFiles& files = drives_.files();
    FileHandle file = files.Open("C:\\NOTES.TXT", OpenMode::kOutput);  // create
    files.WriteText(file, "one", true);                                // write
    files.Close(file);
    file = files.Open("C:\\NOTES.TXT", OpenMode::kAppend);  // nothing yet
    files.WriteText(file, "two", true);                     // write
    files.Close(file);
    file = files.Open("C:\\NOTES.TXT", OpenMode::kInput);
    std::string line;
    files.ReadLine(file, &line);
    files.Close(file);
    file = files.Open("C:\\NOTES.TXT", OpenMode::kBinary);  // an existing file: nothing
    char first = 0;
    files.ReadAt(file, 1, &first, 1);
    files.WriteAt(file, 1, "O", 1);  // buffered: nothing until it reaches the host
    files.Close(file);               // write
    files.MakeDirectory("C:\\SUB");                          // mkdir
    files.Rename("C:\\NOTES.TXT", "C:\\SUB\\KEPT.TXT");      // rename
    files.Exists("C:\\SUB\\*.*");
    files.Close(files.Open("C:\\SUB\\KEPT.TXT", OpenMode::kOutput));  // create: emptied
    files.Delete("C:\\SUB\\KEPT.TXT");                                // delete
  }

  test::TempDrives drives_{"C"};
  test::TempDir logDir_;
  fs::path log_ = logDir_.path() / "cuts.log";
};

TEST_F(PowerCutTest, CountingLogsEachChangeOnceWithItsDosPathAndNeverCuts) {
  ArmPowerCut("count", log_.string());

  EveryKindOfChange();

  EXPECT_EQ(Log(),
            "create\tC:\\NOTES.TXT\n"
            "write\tC:\\NOTES.TXT\n"
            "write\tC:\\NOTES.TXT\n"
            "write\tC:\\NOTES.TXT\n"
            "mkdir\tC:\\SUB\n"
            "rename\tC:\\NOTES.TXT\tC:\\SUB\\KEPT.TXT\n"
            "create\tC:\\SUB\\KEPT.TXT\n"
            "delete\tC:\\SUB\\KEPT.TXT\n");
}

// A copy's last bytes written in one run reach the host in the same writes as the same
// bytes written one at a time: the same write lines, and the file as long after them
// before the last buffer goes out (a run over the buffer's end fills it first).
TEST_F(PowerCutTest, ARunOfBytesReachesTheHostAsTheSameBytesOneAtATime) {
  constexpr std::size_t kBlock = 8192;
  std::string bytes(7 * kBlock + 12000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + i / 251);
  struct Seen {
    std::string log;
    std::uintmax_t hostLength = 0;
  };
  const auto write = [&](const std::string& name, bool inRuns) {
    ArmPowerCut("count", log_.string());
    DosFiles& files = drives_.files();
    const FileHandle file = files.Open("C:\\" + name, OpenMode::kBinary);
    for (std::size_t k = 0; k < 7; ++k) files.WriteAt(file, static_cast<std::int64_t>(k * kBlock) + 1, bytes.data() + k * kBlock, kBlock);
    const std::size_t tail = 7 * kBlock;
    if (inRuns) {
      files.WriteAt(file, static_cast<std::int64_t>(tail) + 1, bytes.data() + tail, bytes.size() - tail);
    } else {
      for (std::size_t p = tail; p < bytes.size(); ++p) files.WriteAt(file, static_cast<std::int64_t>(p) + 1, &bytes[p], 1);
    }
    Seen seen{Log(), fs::file_size(drives_.HostPath('C', name))};
    files.Close(file);
    DisarmPowerCut();
    fs::remove(log_);
    EXPECT_TRUE(drives_.ReadHostFile('C', name) == bytes) << name;
    return seen;
  };
  const Seen single = write("SINGLE.BIN", false);
  const Seen runs = write("RUNS.BIN", true);
  EXPECT_EQ(runs.hostLength, single.hostLength);
  std::string expected = single.log;
  for (std::size_t at; (at = expected.find("SINGLE")) != std::string::npos;) expected.replace(at, 6, "RUNS");
  EXPECT_EQ(runs.log, expected);
  EXPECT_EQ(std::count(runs.log.begin(), runs.log.end(), '\n'), 2) << runs.log;  // create, the full buffer
}

TEST_F(PowerCutTest, AChangeThatFailsIsNotCounted) {
  ArmPowerCut("count", log_.string());
  DosFiles& files = drives_.files();

  EXPECT_THROW(files.Delete("C:\\MISSING.TXT"), DosError);
  EXPECT_THROW(files.MakeDirectory("C:\\NO\\SUCH"), DosError);
  EXPECT_THROW(files.Open("C:\\NO\\FILE.TXT", OpenMode::kOutput), DosError);

  EXPECT_EQ(Log(), "");
}

TEST_F(PowerCutTest, TheProgramEndsRightAfterTheNthChangeWithNothingAfterIt) {
  const struct {
    const char* cutAfter;
    std::string logged;  // the last line logged
    std::string notes;   // what NOTES.TXT holds then, or "-" when it is gone
    bool subFolder;
  } cases[] = {
      {"1", "create\tC:\\NOTES.TXT", "", false},
      {"2", "write\tC:\\NOTES.TXT", "one\r\n", false},
      // The binary write reaches the host only with the Close.
      {"4", "write\tC:\\NOTES.TXT", "One\r\ntwo\r\n", false},
      {"5", "mkdir\tC:\\SUB", "One\r\ntwo\r\n", true},
      {"6", "rename\tC:\\NOTES.TXT\tC:\\SUB\\KEPT.TXT", "-", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cutAfter);
    fs::remove(log_);
    fs::remove_all(drives_.DriveDir('C') / "SUB");
    fs::remove(drives_.HostPath('C', "NOTES.TXT"));

    EXPECT_EXIT(
        {
          ArmPowerCut(c.cutAfter, log_.string());
          EveryKindOfChange();
          ::_exit(0);
        },
        ::testing::ExitedWithCode(kPowerCutStatus), "^$");

    const std::string log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::stol(c.cutAfter)) << log;
    EXPECT_TRUE(log.ends_with("\n" + c.logged + "\n") || log == c.logged + "\n") << log;
    if (std::string(c.notes) == "-") {
      EXPECT_FALSE(drives_.HostExists('C', "NOTES.TXT"));
      EXPECT_TRUE(drives_.HostExists('C', "SUB/KEPT.TXT"));
    } else {
      EXPECT_EQ(drives_.ReadHostFile('C', "NOTES.TXT"), c.notes);
    }
    EXPECT_EQ(fs::is_directory(drives_.DriveDir('C') / "SUB"), c.subFolder);
  }
}

TEST_F(PowerCutTest, AStartedProgramInheritsWhatIsLeftOfTheCount) {
  EXPECT_EQ(PowerCutForStart("C:\\KV.EXE"), std::nullopt) << "not armed";
  EXPECT_FALSE(fs::exists(log_));

  ArmPowerCut("5", log_.string());
  DosFiles& files = drives_.files();
  files.MakeDirectory("C:\\ONE");
  files.MakeDirectory("C:\\TWO");
  EXPECT_EQ(PowerCutForStart("C:\\KVUPD.EXE"), std::make_pair(std::string("KV_CUT_AFTER"), std::string("3")));

  ArmPowerCut("count", log_.string());
  files.MakeDirectory("C:\\THREE");
  EXPECT_EQ(PowerCutForStart("C:\\KV299.EXE"), std::make_pair(std::string("KV_CUT_AFTER"), std::string("count")));
  EXPECT_EQ(Log(),
            "mkdir\tC:\\ONE\nmkdir\tC:\\TWO\nstart\tC:\\KVUPD.EXE\n"
            "mkdir\tC:\\THREE\nstart\tC:\\KV299.EXE\n");
}

TEST_F(PowerCutTest, SettingsOtherThanACountFromOneOrCountAreRefusedByName) {
  for (const char* bad : {"0", "-1", "1x", "count ", "COUNT", "99999999999999999999999"}) {
    SCOPED_TRACE(bad);
    try {
      ArmPowerCut(bad, "");
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()).rfind(std::string("KV_CUT_AFTER=") + bad + ":", 0), 0u) << error.what();
    }
  }
  try {
    ArmPowerCut("", "/tmp/x.log");
    ADD_FAILURE() << "a log without a cut was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("KV_CUT_LOG=/tmp/x.log"), std::string::npos) << error.what();
  }
  EXPECT_NO_THROW(ArmPowerCut("", ""));
  EXPECT_EQ(PowerCutForStart("C:\\KV.EXE"), std::nullopt);
  EXPECT_NO_THROW(ArmPowerCut("18446744073709551615", ""));
}

}  // namespace
}  // namespace kv
