// The copy of the package out of the setup executable: exact bytes, the block scheme,
// the status line, the announcement, and the ends of a copy that cannot be made.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>

#include "platform/console/screen_calls.h"
#include "platform/cp437.h"
#include "shared/run_context.h"
#include "startup/self_extract.h"
#include "startup/startup_console.h"
#include "startup_fixture.h"
#include "support/drives/failing_writes.h"

namespace kv {
namespace {

using test::ExitStatusOf;
using test::FailingWrites;
using test::UseFiles;

const std::string kShadesUtf8[] = {"\u2591", "\u2592", "\u2593", "\u2588", "\u2593", "\u2592"};

// A drawn start-up console on drive C, run_.package.path set, as the copy finds them.
class SelfExtraction : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.package.path = "C:\\tobrek.pak";
    DrawStartupConsole();
  }

  bool PackageFileExists() const { return std::filesystem::exists(services_.DriveDir('C') / "tobrek.pak"); }

  // The failure as the user sees it: in the box, and on the console once the box is gone.
  void ExpectFailureShown(const std::string& message) const {
    EXPECT_TRUE(test::AnySnapshotShows(services_, message)) << "no box shows: " << message;
    EXPECT_NE(test::ScreenWords(services_.ScreenRows()).find(message), std::string::npos)
        << "the console no longer says: " << message;
  }

  // The bar as it must look: the shade cycle from the light shade, in UTF-8.
  static bool FollowsShadeCycle(const std::string& bar) {
    for (std::size_t i = 0; i < bar.size(); ++i) {
      if (bar[i] != std::string_view("\xB0\xB1\xB2\xDB\xB2\xB1")[i % 6]) return false;
    }
    return true;
  }

  test::TestServices services_;
  RunContext run_;
  StatusBar status_;
};

TEST_F(SelfExtraction, PackageFileIsAnExactCopyFromPosition800000) {
  for (const std::size_t size : {3142u, 16383u, 16384u, 16385u, 24577u, 100000u}) {
    SCOPED_TRACE(size);
    status_.phase = 0;
    const std::string package = test::PatternPackage(size);
    services_.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(package));
    services_.WriteHostFile('C', "TOBREK.PAK", std::string(200000, 'x'));  // an old one, longer
    CopyReleasePackage(run_, status_);
    const std::string copied = services_.ReadHostFile('C', "tobrek.pak");
    EXPECT_EQ(copied.size(), size);
    EXPECT_TRUE(copied == package);
    EXPECT_EQ(test::HostFiles(services_, 'C').size(), 2u);
    EXPECT_FALSE(status_.line.empty());
    EXPECT_LE(status_.line.size(), 80u);
    EXPECT_TRUE(FollowsShadeCycle(status_.line));
  }
}

// Whole blocks, then the last 8 to 16 KB in runs of at most a block (as single bytes
// would go, without a call a byte).
TEST_F(SelfExtraction, WholeBlocksThenTheLastEightToSixteenKilobytesInRuns) {
  struct Case {
    std::size_t size;
    std::map<std::size_t, int> readsBySize;
  };
  for (const Case& c : {Case{16383, {{8192, 1}, {8191, 1}}}, Case{16384, {{8192, 2}}},
                        Case{24575, {{8192, 2}, {8191, 1}}}, Case{24576, {{8192, 3}}}}) {
    SCOPED_TRACE(c.size);
    services_.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(test::PatternPackage(c.size)));
    FailingWrites counting(services_.files(), "KV299.EXE", LLONG_MAX, FailingWrites::Fail::kReads);
    UseFiles(counting);
    CopyReleasePackage(run_, status_);
    EXPECT_EQ(counting.readsBySize, c.readsBySize);
    UseFiles(services_.files());
  }
}

TEST_F(SelfExtraction, StatusLineAndAnnouncementOnTheConsole) {
  services_.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(test::PatternPackage(50000)));
  CopyReleasePackage(run_, status_);
  const auto rows = services_.ScreenRows();

  ASSERT_FALSE(status_.line.empty());
  EXPECT_EQ(rows[24], Cp437ToUtf8(status_.line) + std::string(80 - status_.line.size(), ' '));
  for (int col = 0; col < 80; ++col) {
    const std::uint8_t attr = services_.text().At(24, col).attr;
    EXPECT_EQ(attr, col < static_cast<int>(status_.line.size()) ? 0x1F : 0x17) << "column " << col + 1;
  }

  // The announcement covers every column of the loading text, which is one longer.
  std::string announced = std::string(30, ' ') + " Starting Korvane...   ";
  announced.resize(80, ' ');
  EXPECT_EQ(rows[22], announced);
  for (int col = 30; col < 53; ++col) EXPECT_EQ(services_.text().At(22, col).attr, 0x0A) << "column " << col + 1;
}

// The bar moves when the counter passes the step (N / 80 rounded) and starts again
// from 0, and whole blocks count 8192 bytes at once, so its length follows from N.
TEST_F(SelfExtraction, BarLengthFollowsTheProgressStep) {
  struct Case {
    std::size_t size;
    std::size_t bar;
  };
  for (const Case& c : {Case{3142, 78},       // step 39, all byte by byte: every 40th byte
                        Case{16384, 40},      // step 205: once for the block, then every 206th byte
                        Case{100000, 18},     // step 1250: each of 11 blocks, then every 1251st byte
                        Case{4476009, 78}}) { // step 55950: every 7th of 545 blocks, once more in the tail
    SCOPED_TRACE(c.size);
    status_.line.clear();
    status_.phase = 0;
    services_.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(test::PatternPackage(c.size)));
    CopyReleasePackage(run_, status_);
    EXPECT_EQ(status_.line.size(), c.bar);
    EXPECT_TRUE(FollowsShadeCycle(status_.line));
  }
}

TEST_F(SelfExtraction, BarNeverGrowsPastEightyCharacters) {
  // A tiny step (a copy of fewer than 80 bytes) moves the bar with nearly every byte.
  for (int step = 1; step <= 200; ++step) {
    AdvanceStatusLine(status_);
    ASSERT_LE(status_.line.size(), 80u);
    EXPECT_EQ(services_.text().CursorRow(), 25);
    EXPECT_EQ(services_.text().CursorCol(), 1);
  }
  EXPECT_EQ(status_.line.size(), 80u);
  EXPECT_EQ(status_.phase, 200 % 6);
  const auto rows = services_.ScreenRows();
  EXPECT_EQ(rows[24].substr(0, 3), kShadesUtf8[0]);
  EXPECT_EQ(rows[24].substr(6 * 3, 3), kShadesUtf8[0]);  // the seventh is light again
  EXPECT_EQ(rows[24].substr(3 * 3, 3), kShadesUtf8[3]);
  EXPECT_NE(rows[22].find("Loading; please wait..."), std::string::npos) << "the screen scrolled";
}

TEST_F(SelfExtraction, SetupExecutableTooShortForAPackage) {
  for (const std::size_t length : {1000u, 799999u, 800078u, 800000u + 3140u}) {
    SCOPED_TRACE(length);
    services_.WriteHostFile('C', "KV299.EXE", std::string(length, '\0'));
    services_.WriteHostFile('C', "tobrek.pak", "stale");
    services_.AddKeys("snap Enter");
    EXPECT_EQ(ExitStatusOf([this] { CopyReleasePackage(run_, status_); }), 1);
    ExpectFailureShown("KV299.EXE is too short to hold the release package.");
    EXPECT_FALSE(PackageFileExists());
  }
}

TEST_F(SelfExtraction, UnreadableSetupExecutable) {
  services_.WriteHostFile('C', "KV299.EXE", test::SetupExecutable(test::Pattern(40000)));
  FailingWrites failing(services_.files(), "KV299.EXE", 20000, FailingWrites::Fail::kReads);
  UseFiles(failing);
  services_.AddKeys("snap Enter");
  EXPECT_EQ(ExitStatusOf([this] { CopyReleasePackage(run_, status_); }), 1);
  ExpectFailureShown("KV299.EXE: read fault");
  EXPECT_FALSE(PackageFileExists());
}

TEST_F(SelfExtraction, FullWorkDriveLeavesNoPartialPackage) {
  const std::string exe = test::SetupExecutable(test::Pattern(40000));
  services_.WriteHostFile('C', "KV299.EXE", exe);
  FailingWrites failing(services_.files(), "C:\\tobrek.pak", 30000);
  UseFiles(failing);
  services_.AddKeys("snap Enter");
  EXPECT_EQ(ExitStatusOf([this] { CopyReleasePackage(run_, status_); }), 1);
  ExpectFailureShown("C:\\TOBREK.PAK: disk full");
  EXPECT_FALSE(PackageFileExists());
  EXPECT_TRUE(services_.ReadHostFile('C', "KV299.EXE") == exe);
}

}  // namespace
}  // namespace kv
