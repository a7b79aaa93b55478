// The built KV299.EXE started twice at once, as a double start on a slow terminal,
// two sessions or a script run twice would: one setup at a time holds a drive, the
// other ends at once with nothing written, and whatever the timing the drive ends
// with one whole installation. The lock holds while the migration tool runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "built_release.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/tool_paths.h"

namespace {

using kv::test::FileBytesBelow;
using kv::test::ProcessResult;
using kv::test::ReadFile;
using kv::test::WriteFile;
namespace fs = std::filesystem;

const fs::path kBinary = KV_BINARY_DIR;
using kv::test::kKvpackTool;
constexpr const char* kRefusal = "Another Korvane setup is running on drive C:.";
// Welcome, the directory (with what is typed), Yes to create it, Typical, Next.
std::string FreshKeys(const std::string& typed = "") {
  return "Enter " + (typed.empty() ? "" : "\"" + typed + "\" ") + "Enter Enter Enter Enter";
}
// Welcome, the directory (an installation is there), Upgrade, Next.
constexpr const char* kUpgradeKeys = "Enter Enter Enter Enter";

// The folder's own entries, without descending: what a refused setup must not change.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::directory_iterator(folder)) {
    files[item.path().filename().string()] = item.is_regular_file() ? ReadFile(item.path()) : "(folder)";
  }
  return files;
}

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class OneSetupAtATime : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(c_);
    fs::create_directories(log_);
    InstallSetupIn(c_, ReadFile(kBinary / "release/KV299.EXE"));
  }

  static void InstallSetupIn(const fs::path& folder, const std::string& bytes) {
    WriteFile(folder / "KV299.EXE", bytes);
    ::chmod((folder / "KV299.EXE").c_str(), 0755);
  }

  // KV299.EXE started from `folder` of C:, headless, with a screen log of its own.
  kv::test::StartedProcess Start(const fs::path& folder, const std::string& keys, std::map<std::string, std::string> more = {}) {
    more["KV_CONSOLE"] = "headless";
    more["KV_DRIVES"] = "C=" + c_.string();
    more["KV_KEYS"] = keys;
    more["KV_SCREEN_LOG"] = (log_ / ("screen-" + std::to_string(++runs_) + ".txt")).string();
    more["KV_EXEC_LOG"] = (log_ / "exec.log").string();
    return kv::test::StartProcess({(folder / "KV299.EXE").string(), "/NOLOGO"}, folder, more);
  }
  ProcessResult Run(const fs::path& folder, const std::string& keys, std::map<std::string, std::string> more = {}) {
    return kv::test::WaitForProcess(Start(folder, keys, std::move(more)));
  }

  std::string ExecLog() const { return fs::exists(log_ / "exec.log") ? ReadFile(log_ / "exec.log") : ""; }

  // A run either finished (status 0) or was refused at once with the lock's message.
  static void ExpectFinishedOrRefused(const ProcessResult& run, bool* finished) {
    *finished = run.status == 0;
    if (run.status == 0) return;
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(kRefusal), std::string::npos) << run.out << run.err;
  }

  // The release's files of components 1 to 3 in `dir` byte for byte, kv06.dat naming
  // it and the settings the mailer wrote; and no work file left in the root of C:.
  void ExpectWholeInstallation(const std::string& dir) {
    const std::map<std::string, std::string> actual = FileBytesBelow(c_ / dir);
    for (const kv::test::ManifestEntry& entry : kv::test::ReadBuiltManifest()) {
      if (entry.component == '0') continue;
      const auto found = actual.find(entry.name);
      ASSERT_NE(found, actual.end()) << dir << "\\" << entry.name << " is missing";
      EXPECT_TRUE(found->second == ReadFile(entry.source)) << dir << "\\" << entry.name << " holds other bytes";
    }
    EXPECT_EQ(actual.at("kv06.dat"), "C:\\" + dir + "\r\n");
    EXPECT_TRUE(actual.count("korvane.prm")) << "the mailer never started in " << dir;
    for (const char* work : {"tobrek.pak", "kvsetup.ins", "kvsetup.dec", "kvsetup.tmp", "KVUPD.EXE"}) {
      EXPECT_FALSE(fs::exists(c_ / work)) << work << " left behind";
    }
  }

  kv::test::TempDir dir_;
  const fs::path c_ = dir_.path() / "c";
  const fs::path log_ = dir_.path() / "log";
  int runs_ = 0;
};

// Another setup holds drive C: (here the test, through a descriptor of its own): the
// start ends at once, names the drive, and neither writes nor deletes anything, even
// with a free drive D: behind it.
TEST_F(OneSetupAtATime, ADriveAnotherSetupHoldsEndsTheStartWithNothingTouched) {
  const fs::path d = dir_.path() / "d";
  fs::create_directories(d);
  WriteFile(c_ / "tobrek.pak", "the other setup's package");
  WriteFile(c_ / "kvsetup.tmp", "the other setup's probe");
  const std::map<std::string, std::string> before = FilesIn(c_);
  const int other = ::open(c_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  const ProcessResult run = Run(c_, FreshKeys(), {{"KV_DRIVES", "C=" + c_.string() + ";D=" + d.string()}});
  ::close(other);

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find(kRefusal), std::string::npos) << run.out;
  EXPECT_EQ(FilesIn(c_), before);
  EXPECT_TRUE(fs::is_empty(d)) << "the start went on to the next drive";
}

// Two fresh installs started together and 15 ms apart, from one folder and from two
// folders of one drive (which share C:\tobrek.pak): never a status 0 that is not a
// whole installation, never another file's bytes in one.
TEST_F(OneSetupAtATime, TwoSetupsStartedTogetherLeaveWholeInstallations) {
  InstallSetupIn(c_ / "A", ReadFile(c_ / "KV299.EXE"));
  InstallSetupIn(c_ / "B", ReadFile(c_ / "KV299.EXE"));
  for (const bool twoFolders : {false, true}) {
    for (const int gapMs : {0, 15, 0, 15}) {
      SCOPED_TRACE(std::string(twoFolders ? "from C:\\A and C:\\B" : "from one folder") + ", " +
                   std::to_string(gapMs) + " ms apart");
      for (const char* dir : {"KV", "KVA", "KVB"}) fs::remove_all(c_ / dir);
      const auto first = Start(twoFolders ? c_ / "A" : c_, FreshKeys(twoFolders ? "A" : ""));
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
      const auto second = Start(twoFolders ? c_ / "B" : c_, FreshKeys(twoFolders ? "B" : ""));
      const ProcessResult runs[] = {kv::test::WaitForProcess(first), kv::test::WaitForProcess(second)};
      bool finished[2] = {};
      for (int i = 0; i < 2; ++i) ExpectFinishedOrRefused(runs[i], &finished[i]);
      EXPECT_TRUE(finished[0] || finished[1]) << "both refused";
      if (twoFolders) {
        // Each its own directory: a refused one made none.
        for (int i = 0; i < 2; ++i) {
          const std::string dir = i == 0 ? "KVA" : "KVB";
          if (finished[i]) {
            ExpectWholeInstallation(dir);
          } else {
            EXPECT_FALSE(fs::exists(c_ / dir));
          }
        }
      } else {
        // The later of two that both finished upgraded what the earlier installed.
        ExpectWholeInstallation("KV");
      }
    }
  }
}

// Two upgrades of one installation started together and 15 ms apart: each one that
// finished migrated the settings once, the other was refused with nothing touched, and
// the drive holds one whole installation.
TEST_F(OneSetupAtATime, TwoUpgradesStartedTogetherMigrateOnceEach) {
  for (const int gapMs : {0, 15, 0, 15}) {
    SCOPED_TRACE(std::to_string(gapMs) + " ms apart");
    fs::remove_all(c_ / "KV");
    fs::remove(log_ / "exec.log");
    ASSERT_EQ(Run(c_, FreshKeys()).status, 0);
    const std::string settings = ReadFile(c_ / "KV/korvane.prm");
    const auto first = Start(c_, kUpgradeKeys);
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    const auto second = Start(c_, kUpgradeKeys);
    const ProcessResult runs[] = {kv::test::WaitForProcess(first), kv::test::WaitForProcess(second)};
    bool finished[2] = {};
    for (int i = 0; i < 2; ++i) ExpectFinishedOrRefused(runs[i], &finished[i]);
    const int upgrades = int{finished[0]} + int{finished[1]};
    EXPECT_GE(upgrades, 1) << "both refused";
    EXPECT_EQ(CountOf(ExecLog(), "KVUPD.EXE"), upgrades) << ExecLog();
    std::string migrated = settings;
    for (int i = 0; i < upgrades; ++i) migrated += "migrated by KVUPD\r\n";
    EXPECT_EQ(ReadFile(c_ / "KV/korvane.prm"), migrated);
    ExpectWholeInstallation("KV");
  }
}

// The migration tool of this release waits, holding the drive through the lock the
// setup passed to it, until the test has tried a second upgrade; then it is the
// sample's tool, which migrates and starts the setup again.
class LockAcrossTheMigration : public OneSetupAtATime {
 protected:
  void SetUp() override {
    OneSetupAtATime::SetUp();
    const fs::path work = dir_.path() / "release";
    fs::create_directories(work);
    const std::string tool = (kBinary / "release/standins/KVUPD.EXE").string();
    WriteFile(work / "KVUPD.EXE",
              "#!/bin/sh\n"
              ": > \"$KVTEST_MARKS/tool-running\"\n"
              "i=0\n"
              "while [ ! -e \"$KVTEST_MARKS/go\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
              "exec '" + tool + "' \"$@\"\n");
    std::string manifest;
    for (const kv::test::ManifestEntry& entry : kv::test::ReadBuiltManifest()) {
      const fs::path source = entry.name == "KVUPD.EXE" ? work / "KVUPD.EXE" : entry.source;
      manifest += std::string(1, entry.component) + " " + source.string() + "\n";
    }
    WriteFile(work / "manifest.txt", manifest);
    const ProcessResult built = kv::test::RunProcess(
        {kKvpackTool, "build", (work / "manifest.txt").string(), (work / "tobrek.pak").string()}, work);
    ASSERT_EQ(built.status, 0) << built.err;
    const ProcessResult made = kv::test::RunProcess(
        {kKvpackTool, "exe", KV_SHIPPED_SETUP, (work / "tobrek.pak").string(), (c_ / "KV299.EXE").string()}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    ::chmod((c_ / "KV299.EXE").c_str(), 0755);
    fs::create_directories(marks_);
  }

  bool WaitForMark(const std::string& name) const {
    for (int i = 0; i < 600 && !fs::exists(marks_ / name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(marks_ / name);
  }

  const fs::path marks_ = dir_.path() / "marks";
};

TEST_F(LockAcrossTheMigration, ASecondUpgradeWhileTheToolRunsIsRefusedAndTheSettingsAreMigratedOnce) {
  ASSERT_EQ(Run(c_, FreshKeys()).status, 0);
  const std::string settings = ReadFile(c_ / "KV/korvane.prm");

  const auto upgrade = Start(c_, kUpgradeKeys, {{"KVTEST_MARKS", marks_.string()}});
  ASSERT_TRUE(WaitForMark("tool-running")) << "the migration tool never started";
  const std::map<std::string, std::string> during = FileBytesBelow(c_);
  const ProcessResult second = Run(c_, kUpgradeKeys, {{"KVTEST_MARKS", marks_.string()}});
  const std::map<std::string, std::string> afterSecond = FileBytesBelow(c_);
  WriteFile(marks_ / "go", "");
  const ProcessResult first = kv::test::WaitForProcess(upgrade);

  EXPECT_EQ(second.status, 1) << second.out << second.err;
  EXPECT_NE(second.out.find(kRefusal), std::string::npos) << second.out;
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(during.count("kvsetup.ins"), 1u) << "the tool ran before the commit";
  EXPECT_TRUE(afterSecond == during) << "the refused upgrade changed the drive";
  EXPECT_EQ(CountOf(ExecLog(), "KVUPD.EXE"), 1) << ExecLog();
  EXPECT_EQ(ReadFile(c_ / "KV/korvane.prm"), settings + "migrated by KVUPD\r\n");
  ExpectWholeInstallation("KV");

  // Once it has ended, the drive is free again.
  EXPECT_EQ(Run(c_, "Esc").status, 0);
}

}  // namespace
