// The sample release with a DOS migration tool and a DOS mailer, upgraded as a user
// runs the setup program: the first run hands over to KVUPD.EXE in DOSBox, the host
// starts the setup program again once the tool has ended, the second run installs
// and starts KV.EXE in DOSBox.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/dosbox_run.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/tool_paths.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

const fs::path kTools = KV_DOS_TOOLS;
const fs::path kBinary = KV_BINARY_DIR;

// The package of the sample release with its two programs replaced by DOS tools.
// kvpack names each entry by its file, so the tools are copied under the release's
// names, and the manifest names those copies instead of the built stand-ins.
std::string ReleaseWithDosPrograms(const fs::path& folder, const std::string& migrationTool = "MIGRATE.EXE") {
  const std::map<std::string, std::string> replacements = {{"KVUPD.EXE", migrationTool}, {"KV.EXE", "PROBE.EXE"}};
  std::ifstream manifest(kBinary / "release" / "manifest.txt");
  std::string lines;
  for (std::string line; std::getline(manifest, line);) {
    for (const auto& [name, tool] : replacements) {
      if (line.size() > 2 && line.substr(1) == " standins/" + name) {
        fs::create_directories(folder / "tools");
        fs::copy_file(kTools / tool, folder / "tools" / name);
        line = line.substr(0, 2) + (folder / "tools" / name).string();
      }
    }
    lines += line + "\n";
  }
  WriteFile(folder / "manifest.txt", lines);
  const test::ProcessResult built = test::RunProcess(
      {test::kKvpackTool, "build", (folder / "manifest.txt").string(),
       (folder / "tobrek.pak").string()},
      folder);
  if (built.status != 0 || !fs::exists(folder / "tools" / "KV.EXE") || !fs::exists(folder / "tools" / "KVUPD.EXE")) {
    throw std::runtime_error("no release with DOS programs: " + built.err);
  }
  return ReadFile(folder / "tobrek.pak");
}

// KV299.EXE as the host runs it: a script that runs the setup program, and behind it,
// from position 800,000, the package.
std::string SetupExecutable(const std::string& package) {
  const std::string script = "#!/bin/sh\nexec '" + (kBinary / "kvsetup").string() + "' \"$@\"\n";
  return script + std::string(799999 - script.size(), '\0') + package;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sample release with DOS programs in C:\SETUP\KV299.EXE, an installed mailer in
// C:\KV, and the setup started there as the user starts it, headless.
class DosUpgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (kTools.empty() || !fs::exists(kTools / "MIGRATE.EXE")) GTEST_SKIP() << "the DOS test tools were not built";
    if (FindDosbox(&why).empty()) GTEST_SKIP() << "DOSBox is missing (" << why << "); scripts/deps.sh installs it";
    fs::create_directories(log_);
  }

  // KV299.EXE with `migrationTool` (one of the DOS test tools) as its KVUPD.EXE.
  void WriteSetup(const std::string& migrationTool = "MIGRATE.EXE") {
    WriteFile(setup_ / "KV299.EXE",
              SetupExecutable(ReleaseWithDosPrograms(dir_.path() / ("release-" + migrationTool), migrationTool)));
    fs::permissions(setup_ / "KV299.EXE", fs::perms::owner_all);
  }

  // An installed mailer: the upgrade page, the warnings page (the release series),
  // the hand-off.
  void InstallOldMailer() {
    fs::remove_all(c_ / "KV");
    WriteFile(c_ / "KV" / "KV.EXE", "the old mailer");
    WriteFile(c_ / "KV" / "korvane.prm", "Korvane 2.50\r\n");
  }

  test::ProcessResult Start(const std::string& keys, std::map<std::string, std::string> more = {}) {
    more["KV_DRIVES"] = "C=" + c_.string();
    more["KV_CONSOLE"] = "headless";
    more["KV_SCREEN_LOG"] = (log_ / "screen.txt").string();
    more["KV_EXEC_LOG"] = (log_ / "exec.log").string();
    more["KV_KEYS"] = keys;
    return test::RunProcess({(setup_ / "KV299.EXE").string(), "/NOLOGO"}, setup_, more);
  }

  // Next, Next to the upgrade page, Upgrade, Next, Okay on the warnings page.
  static constexpr const char* kUpgradeKeys = "A-n A-n A-u A-n Enter";

  const test::TempDir dir_;
  const fs::path c_ = dir_.path() / "c";
  const fs::path setup_ = c_ / "SETUP";
  const fs::path log_ = dir_.path() / "log";
};

// Runs once the migration hand-off tells the host what to start after a DOS tool
// (AfterDosProgram); until then the first run ends with the tool.
TEST_F(DosUpgrade, AnUpgradeRunsTheDosMigrationToolBetweenItsTwoRunsAndStartsTheDosMailer) {
  WriteSetup();
  InstallOldMailer();
  const test::ProcessResult run = Start(kUpgradeKeys);

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  ASSERT_TRUE(fs::exists(log_ / "exec.log")) << run.out << run.err;
  EXPECT_EQ(Lines(ReadFile(log_ / "exec.log")), (std::vector<std::string>{
                                                    "C:\\KVUPD.EXE\tC:\tC:\\SETUP",
                                                    "C:\\SETUP\\KV299.EXE\t\tC:\\SETUP",
                                                    "C:\\KV\\KV.EXE\t\tC:\\KV",
                                                }));
  EXPECT_EQ(ReadFile(c_ / "KV" / "korvane.prm"), "Korvane 2.50\r\nmigrated by KVUPD\r\n");
  // The DOS mailer ran in the installation directory, without a tail.
  ASSERT_TRUE(fs::exists(c_ / "KV" / "SEEN.TXT"));
  EXPECT_EQ(ReadFile(c_ / "KV" / "SEEN.TXT"), "\r\nC:\\KV\r\n");
  EXPECT_EQ(ReadFile(c_ / "KV" / "KV.EXE"), ReadFile(kTools / "PROBE.EXE")) << "the new mailer was installed";
  EXPECT_TRUE(fs::exists(c_ / "KV" / "kv06.dat"));
  // The work files are gone: the resume file, its record, the package, the tool's copy
  // and the copy of the settings from before it.
  for (const char* workFile : {"kvsetup.ins", "kvsetup.dec", "tobrek.pak", "KVUPD.EXE", "kvsetup.prm"}) {
    EXPECT_FALSE(fs::exists(c_ / workFile)) << workFile;
  }
  // DOSBox's own output stays out of the snapshots and off our output.
  EXPECT_EQ(ReadFile(log_ / "screen.txt").find("DOSBox"), std::string::npos);
  EXPECT_EQ(run.out.find("DOSBox"), std::string::npos);
  EXPECT_NE(ReadFile(log_ / "screen-dosbox.log").find("DOSBox"), std::string::npos);
}

// A migration tool that started and did not end well may have changed the settings
// in part: nothing of the new release is installed, the parameter file as it was
// before is kept beside the other work files, which go, and the next start shows the
// wizard. A tool that ends with a status other than 0, and a DOSBox that changes the
// parameter file and ends before the tool's status is recorded.
TEST_F(DosUpgrade, AMigrationToolThatDidNotEndWellKeepsTheSettingsAsTheyWereAndTheNextStartShowsTheWizard) {
  const fs::path standIn = dir_.path() / "dosbox-cut-short";
  WriteFile(standIn, "#!/bin/sh\nprintf 'half-migrated\\r\\n' >> '" + (c_ / "KV" / "korvane.prm").string() +
                         "'\nexit 3\n");
  fs::permissions(standIn, fs::perms::owner_all);
  const struct {
    const char* name;
    const char* tool;
    std::map<std::string, std::string> settings;
    int status;
    const char* howItEnded;
    const char* parameterFile;  // after the run
  } cases[] = {
      // The probe stands in for a tool that fails: the file it writes is a folder here,
      // so it ends with 99.
      {"the tool ends with 99", "PROBE.EXE", {}, 99, "C:\\KVUPD.EXE started and ended with status 99.",
       "Korvane 2.50\r\n"},
      {"DOSBox ends before the status is recorded", "MIGRATE.EXE", {{"KV_DOSBOX", standIn.string()}}, 2,
       "DOSBox started C:\\KVUPD.EXE, but ended with status 3 before the program's end was recorded",
       "Korvane 2.50\r\nhalf-migrated\r\n"},
  };
  fs::create_directories(setup_ / "SEEN.TXT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSetup(c.tool);
    InstallOldMailer();
    fs::remove(c_ / "kvsetup.prm");
    fs::remove(log_ / "exec.log");

    const test::ProcessResult run = Start(kUpgradeKeys, c.settings);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(Lines(ReadFile(log_ / "exec.log")), std::vector<std::string>{"C:\\KVUPD.EXE\tC:\tC:\\SETUP"});
    for (const char* line : {c.howItEnded, "Nothing of the new release was installed in C:\\KV\\.",
                             "The settings in C:\\KV\\KORVANE.PRM may have been changed in part.",
                             "The parameter file as it was before is kept as C:\\kvsetup.prm."}) {
      EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    }
    EXPECT_EQ(run.err.find("Cannot start"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not migrated"), std::string::npos) << run.err;
    for (const char* workFile : {"kvsetup.ins", "kvsetup.dec", "KVUPD.EXE", "tobrek.pak"}) {
      EXPECT_FALSE(fs::exists(c_ / workFile)) << workFile;
    }
    ASSERT_TRUE(fs::exists(c_ / "kvsetup.prm"));
    EXPECT_EQ(ReadFile(c_ / "kvsetup.prm"), "Korvane 2.50\r\n");
    EXPECT_EQ(ReadFile(c_ / "KV" / "korvane.prm"), c.parameterFile);
    EXPECT_EQ(ReadFile(c_ / "KV" / "KV.EXE"), "the old mailer");

    // No resume, so no second migration: the start-up, then the welcome page waits for
    // a key; the copy of the settings is still there for the user.
    fs::remove(log_ / "screen.txt");
    const test::ProcessResult next = Start("");
    EXPECT_EQ(next.status, 3) << next.out << next.err;
    EXPECT_NE(ReadFile(log_ / "screen.txt").find("Welcome"), std::string::npos);
    EXPECT_EQ(ReadFile(c_ / "KV" / "KV.EXE"), "the old mailer");
    EXPECT_EQ(ReadFile(c_ / "kvsetup.prm"), "Korvane 2.50\r\n");
  }
}

// The DOS upgrade again, its runs counted by a test's power cut.
class DosPowerCut : public DosUpgrade {
 protected:
  void SetUp() override {
    DosUpgrade::SetUp();
    if (IsSkipped()) return;
    WriteSetup();
  }

  // The old installation, then the upgrade as the user answers it under `cutAfter`.
  test::ProcessResult Upgrade(const std::string& cutAfter) {
    InstallOldMailer();
    fs::remove(changes_);
    fs::remove(log_ / "exec.log");
    return Start(kUpgradeKeys, {{"KV_CUT_AFTER", cutAfter}, {"KV_CUT_LOG", changes_.string()}});
  }

  const fs::path changes_ = log_ / "changes.log";
};

// What the DOS tool writes inside DOSBox is not seen, and the setup started again
// after it goes on with the count of the first run.
TEST_F(DosPowerCut, CountsNothingInsideDosboxAndGoesOnInTheSetupStartedAfterIt) {
  ASSERT_EQ(Upgrade("count").status, 0);
  const std::vector<std::string> lines = Lines(ReadFile(changes_));
  const auto tool = std::find(lines.begin(), lines.end(), "start\tC:\\KVUPD.EXE");
  ASSERT_NE(tool, lines.end()) << ReadFile(changes_);
  ASSERT_NE(tool + 1, lines.end());
  EXPECT_EQ(tool[1], "start\tC:\\SETUP\\KV299.EXE") << "a change counted while the tool ran";
  EXPECT_EQ(ReadFile(c_ / "KV" / "korvane.prm"), "Korvane 2.50\r\nmigrated by KVUPD\r\n") << "the tool wrote nothing";
  ASSERT_LT(tool + 2, lines.end()) << "the second run changed nothing";
  // Commits are logged too, but they are no changes.
  const auto changesBefore = std::count_if(lines.begin(), tool, [](const std::string& line) {
    return line.rfind("start\t", 0) != 0 && line.rfind("commit", 0) != 0;
  });

  // Cut at the second run's first change.
  const test::ProcessResult cut = Upgrade(std::to_string(changesBefore + 1));

  EXPECT_EQ(cut.status, 9) << cut.out << cut.err;
  const std::vector<std::string> logged = Lines(ReadFile(changes_));
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back(), tool[2]) << "not cut at the second run's first change";
  EXPECT_EQ(Lines(ReadFile(log_ / "exec.log")).size(), 2u) << "the mailer was started";
}

}  // namespace
}  // namespace kv
