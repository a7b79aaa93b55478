// The built KV299.EXE run on a drive where the names it writes are links: a hard link
// to a file outside the drive, or a symbolic link to a file of the drive the user
// keeps. The setup removes such a name and makes its own file, so the linked file keeps
// its bytes and the installation is whole. A name linked in again and again while the
// copy runs is refused, never written through; something that is no file at the drive
// probe's name is named after the privilege text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "built_release.h"
#include "support/host_files.h"
#include "support/host_process.h"

namespace {

using kv::test::ProcessResult;
using kv::test::ReadFile;
using kv::test::WriteFile;
namespace fs = std::filesystem;

const fs::path kBinary = KV_BINARY_DIR;
// Welcome, the directory, Yes to create it (or Typical when it exists), then on.
constexpr const char* kFreshKeys = "Enter Enter Enter Enter Enter";
constexpr const char* kOutsideBytes = "the sysop's own file, outside the drive\r\n";
constexpr const char* kKeptBytes = "a file of the drive the user keeps\r\n";

class LinksAtWorkNames : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(c_);
    fs::create_directories(outside_.parent_path());
    WriteFile(c_ / "KV299.EXE", ReadFile(kBinary / "release/KV299.EXE"));
    ::chmod((c_ / "KV299.EXE").c_str(), 0755);
    WriteFile(outside_, kOutsideBytes);
    WriteFile(kept_, kKeptBytes);
  }

  ProcessResult Run(const std::string& keys = kFreshKeys) {
    return kv::test::RunProcess({(c_ / "KV299.EXE").string(), "/NOLOGO"}, c_,
                                {{"KV_CONSOLE", "headless"},
                                 {"KV_DRIVES", "C=" + c_.string()},
                                 {"KV_KEYS", keys},
                                 {"KV_SCREEN_LOG", (dir_.path() / "screen.txt").string()}});
  }

  // The release's files of components 1 to 3 in C:\KV, each a file of its own.
  void ExpectWholeInstallation() {
    for (const kv::test::ManifestEntry& entry : kv::test::ReadBuiltManifest()) {
      if (entry.component == '0') continue;
      const fs::path installed = c_ / "KV" / entry.name;
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(installed))) << entry.name << " is missing";
      EXPECT_TRUE(ReadFile(installed) == ReadFile(entry.source)) << entry.name << " holds other bytes";
      EXPECT_EQ(fs::hard_link_count(installed), 1u) << entry.name << " shares its bytes with another name";
    }
    EXPECT_EQ(ReadFile(c_ / "KV/kv06.dat"), "C:\\KV\r\n");
    for (const char* work : {"tobrek.pak", "kvsetup.ins", "kvsetup.dec", "kvsetup.tmp", "KVUPD.EXE"}) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(c_ / work))) << work << " left behind";
    }
  }

  void ExpectLinkedFilesUntouched() {
    EXPECT_EQ(ReadFile(outside_), kOutsideBytes);
    EXPECT_EQ(ReadFile(kept_), kKeptBytes);
  }

  kv::test::TempDir dir_;
  const fs::path c_ = dir_.path() / "c";
  const fs::path outside_ = dir_.path() / "elsewhere/NODELIST.TXT";
  const fs::path kept_ = c_ / "KEEP.TXT";
};

enum class Link { kHardToOutside, kSymbolicToDriveFile };

struct LinkCase {
  const char* name;  // below C:, host spelling
  Link link;
};

// Each name the setup writes in a fresh install: the drive probe, the package copy,
// the StateFile and its record, the hand-off line, the temporary of the copy, and a
// file the copy installs.
constexpr LinkCase kLinkCases[] = {
    {"kvsetup.tmp", Link::kHardToOutside},   {"kvsetup.tmp", Link::kSymbolicToDriveFile},
    {"tobrek.pak", Link::kHardToOutside},    {"tobrek.pak", Link::kSymbolicToDriveFile},
    {"kvsetup.ins", Link::kHardToOutside},   {"kvsetup.ins", Link::kSymbolicToDriveFile},
    {"kvsetup.dec", Link::kHardToOutside},   {"kvsetup.dec", Link::kSymbolicToDriveFile},
    {"KV/kv06.dat", Link::kHardToOutside},   {"KV/kv06.dat", Link::kSymbolicToDriveFile},
    {"KV/KVNEW.$$$", Link::kHardToOutside},  {"KV/KVNEW.$$$", Link::kSymbolicToDriveFile},
    {"KV/AMERICA.COS", Link::kHardToOutside}, {"KV/AMERICA.COS", Link::kSymbolicToDriveFile},
};

// kvsetup.ins and kvsetup.dec found before a start are a run to resume; the test puts
// them there as links only once the setup has begun, so they take the place of the
// setup's own in the race tests. Here, a link that is there from the start.
TEST_F(LinksAtWorkNames, ALinkAtANameTheSetupWritesIsReplacedAndWhatItLeadsToKeepsItsBytes) {
  for (const LinkCase& item : kLinkCases) {
    const bool hard = item.link == Link::kHardToOutside;
    SCOPED_TRACE(std::string(hard ? "a hard link to an outside file" : "a symbolic link to C:\\KEEP.TXT") + " at " +
                 item.name);
    fs::remove_all(c_ / "KV");
    for (const char* work : {"tobrek.pak", "kvsetup.ins", "kvsetup.dec", "kvsetup.tmp"}) fs::remove(c_ / work);
    const fs::path at = c_ / item.name;
    fs::create_directories(at.parent_path());
    if (hard) {
      fs::create_hard_link(outside_, at);
    } else {
      fs::create_symlink(fs::relative(kept_, at.parent_path()), at);
    }
    const bool resumes = std::string(item.name) == "kvsetup.ins";
    const ProcessResult run = Run();

    ExpectLinkedFilesUntouched();
    if (resumes) {
      // A StateFile that is no StateFile is named broken and deleted: only the link
      // goes, never what it leads to.
      EXPECT_FALSE(fs::exists(fs::symlink_status(at))) << run.out << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    ExpectWholeInstallation();
  }
}

// While the copy runs, a loop links the temporary's name to an outside file as often as
// it can. Whatever the timing, the outside file keeps its bytes and no installed file is
// a name of it; a run the loop got in the way of ends with status 1 naming the file,
// and the next start completes the installation.
TEST_F(LinksAtWorkNames, ATemporaryLinkedInDuringTheCopyIsNeverWrittenThrough) {
  fs::create_directories(c_ / "KV");
  std::atomic<bool> stop{false};
  std::thread relinker([&] {
    const fs::path temporary = c_ / "KV/KVNEW.$$$";
    while (!stop) {
      std::error_code ignored;
      fs::create_hard_link(outside_, temporary, ignored);
    }
  });
  const ProcessResult first = Run();
  stop = true;
  relinker.join();

  ExpectLinkedFilesUntouched();
  struct stat outside {};
  ASSERT_EQ(::stat(outside_.c_str(), &outside), 0);
  for (const auto& item : fs::directory_iterator(c_ / "KV")) {
    struct stat installed {};
    if (::stat(item.path().c_str(), &installed) != 0 || !S_ISREG(installed.st_mode)) continue;
    if (item.path().filename() == "KVNEW.$$$") continue;  // the loop's own last link
    EXPECT_FALSE(installed.st_ino == outside.st_ino && installed.st_dev == outside.st_dev)
        << item.path().filename() << " is a name of the outside file";
  }
  if (first.status != 0) {
    EXPECT_EQ(first.status, 1) << first.out << first.err;
    EXPECT_NE(ReadFile(dir_.path() / "screen.txt").find("KVNEW.$$$"), std::string::npos) << first.out << first.err;
    fs::remove(c_ / "KV/KVNEW.$$$");
    const ProcessResult resumed = Run("");
    EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  }
  ExpectWholeInstallation();
}

// A folder or a named pipe called kvsetup.tmp in the root of the only drive: the
// privilege text word for word, then what is in the way and what to do; status 1 and
// the thing left as it was.
TEST_F(LinksAtWorkNames, SomethingThatIsNoFileAtTheDriveProbeIsNamedAfterThePrivilegeText) {
  struct Obstacle {
    const char* what;
    bool pipe;
  };
  for (const Obstacle obstacle : {Obstacle{"is a directory, not a file", false}, Obstacle{"is a named pipe, not a file", true}}) {
    SCOPED_TRACE(obstacle.what);
    const fs::path probe = c_ / "kvsetup.tmp";
    fs::remove_all(probe);
    if (obstacle.pipe) {
      ASSERT_EQ(::mkfifo(probe.c_str(), 0644), 0);
    } else {
      fs::create_directory(probe);
    }
    const ProcessResult run = Run();

    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("does not have sufficient read/write privileges. The"), std::string::npos) << run.out;
    const std::string named = "C:\\kvsetup.tmp: " + std::string(obstacle.what) + ".";
    const std::size_t at = run.out.find(named);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_GT(at, run.out.find("plan to install or upgrade Korvane.")) << "named before the privilege text ended";
    EXPECT_NE(run.out.find("The Setup Wizard tests the drive with a file of that name: remove or rename"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(obstacle.pipe ? fs::is_fifo(probe) : fs::is_directory(probe), true);
    EXPECT_FALSE(fs::exists(c_ / "tobrek.pak"));
  }
}

}  // namespace
