// The package is checked whole once it is copied out of KV299.EXE, with or without
// the logo: a damaged stored file or a hostile header is the release-file error
// before the logo and the welcome page, and nothing is installed; a package made
// before the checksum list starts as it always did.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "package/checksum_list.h"
#include "package/package_format.h"
#include "shared/run_context.h"
#include "startup/setup_main.h"
#include "startup/setup_program_mark.h"
#include "startup_fixture.h"
#include "support/drives/files_kept_at_deletion.h"
#include "support/packages/package_builder.h"
#include "support/services/files_in_place.h"

namespace kv {
namespace {

using test::ExitStatusOf;
using test::StoredFile;
using test::TestServices;
using test::TestServicesOptions;

std::vector<StoredFile> ReleaseFiles() {
  return {{"0TOBREK.GIF", test::ReadFile(std::string(KV_SOURCE_DIR) + "/release/files/TOBREK.GIF")},
          {"0KVUPD.EXE", test::PatternBytes(20000, 1)},
          {"0KVSWERRS.1", "warning text\r\n"},
          {"1KV.EXE", test::PatternBytes(40000, 2)},
          {"2BINKDWIN.EXE", test::PatternBytes(9000, 3)},
          {"3SAMPHTML.ZIP", test::PatternBytes(30000, 4)}};
}

struct Start {
  const char* name;
  const char* tail;
  const char* keys;  // past the countdown when it runs, then Enter for the box
};
const Start kStarts[] = {
    {"with the logo", "", "wait:12 snap Enter"},
    {"with /NOLOGO", "/NOLOGO", "snap Enter"},
};

// SetupMain on drive C holding KV299.EXE around `package`.
class StartupCheck : public ::testing::Test {
 protected:
  std::optional<int> Run(const Start& start, const std::string& package) {
    TestServicesOptions options;
    options.commandTail = start.tail;
    options.keys = start.keys;
    services_.emplace(options);
    services_->WriteHostFile('C', "KV299.EXE", test::SetupExecutable(package));
    return ExitStatusOf(SetupMain);
  }

  // Refused with the release-file error before the logo and the welcome page; the
  // console names `named`; no file but KV299.EXE is left on the drive.
  void ExpectRefusedAtStart(const std::string& named) {
    // The first wait for a key after the copy is the box's: neither the logo nor a
    // page came before it.
    const auto& shots = services_->snapshots();
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(test::ScreenWords(shots.front()).find("Release file error. Contact technical support for"),
              std::string::npos) << test::ScreenWords(shots.front());
    EXPECT_FALSE(test::AnySnapshotShows(*services_, "Welcome!")) << "the welcome page was shown";
    EXPECT_NE(test::ScreenWords(services_->ScreenRows()).find(named), std::string::npos)
        << "the console does not name " << named << ":\n" << test::ScreenWords(services_->ScreenRows());
    EXPECT_EQ(test::HostFiles(*services_, 'C'), std::vector<std::string>{"KV299.EXE"});
  }

  std::optional<TestServices> services_;
};

TEST_F(StartupCheck, OneFlippedByteInAnyStoredFileIsRefusedBeforeTheWelcomePage) {
  const std::string sound = test::LayOutPackageWithChecksums(ReleaseFiles());
  struct Flip {
    const char* entry;
    std::int64_t at;  // 0-based within the entry
  };
  const Flip flips[] = {{"0TOBREK.GIF", 0}, {"0TOBREK.GIF", 9000}, {"0KVUPD.EXE", 19999}, {"0KVSWERRS.1", 3},
                        {"1KV.EXE", 8192}, {"1KV.EXE", 39000}, {"2BINKDWIN.EXE", 4000}, {"3SAMPHTML.ZIP", 29999}};
  for (const Start& start : kStarts) {
    for (const Flip& flip : flips) {
      SCOPED_TRACE(std::string(start.name) + ", " + flip.entry + " byte " + std::to_string(flip.at));
      for (const StoredFile& file : ReleaseFiles()) {
        if (file.name == flip.entry) {
          ASSERT_LT(flip.at, static_cast<std::int64_t>(file.bytes.size()));
        }
      }
      std::string damaged = sound;
      damaged[static_cast<std::size_t>(test::EntryPosition(sound, flip.entry) - 1 + flip.at)] ^= 0x04;
      EXPECT_EQ(Run(start, damaged), 1);
      ExpectRefusedAtStart(std::string("entry ") + flip.entry + " is damaged");
    }
  }
}

// A header the package layer refuses is refused here too, not first at the copy of
// the components after every page.
TEST_F(StartupCheck, AHostileHeaderIsRefusedBeforeTheWelcomePage) {
  const std::string sound = test::LayOutPackage(ReleaseFiles());
  struct Case {
    const char* what;
    const char* names;
    const char* named;
  };
  const Case cases[] = {
      {"a path up", "0TOBREK.GIF 1..\\KV.EXE", "entry 2 (\"1..\\KV.EXE\")"},
      {"a path below", "0TOBREK.GIF 1SUB\\KV.EXE", "entry 2 (\"1SUB\\KV.EXE\")"},
      {"a drive", "0TOBREK.GIF 1C:KV.EXE", "entry 2 (\"1C:KV.EXE\")"},
      {"a device", "0TOBREK.GIF 1CON.EXE", "entry 2 (\"1CON.EXE\")"},
  };
  for (const Start& start : kStarts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(start.name) + ", " + c.what);
      const std::string gif = std::to_string(ReleaseFiles()[0].bytes.size());
      const std::string hostile =
          test::WithHeader(sound, test::HeaderFromLists(c.names, "4000 " + std::to_string(4000 + std::stoi(gif) + 1),
                                                        gif + " 20000"));
      EXPECT_EQ(Run(start, hostile), 1);
      ExpectRefusedAtStart(c.named);
    }
  }
}

// Releases made before the list start and reach the welcome page as they always did,
// and so does one with it.
TEST_F(StartupCheck, PackagesWithAndWithoutTheListReachTheWelcomePage) {
  for (const Start& start : kStarts) {
    for (const bool withList : {false, true}) {
      SCOPED_TRACE(std::string(start.name) + (withList ? ", with the list" : ", without the list"));
      const std::string package = withList ? test::LayOutPackageWithChecksums(ReleaseFiles())
                                           : test::LayOutPackage(ReleaseFiles());
      // The welcome page ends the run when the key script is used up, before the
      // commit: as a Cancel, the package copied out goes.
      TestServicesOptions options;
      options.commandTail = start.tail;
      options.keys = start.keys;
      services_.emplace(options);
      services_->WriteHostFile('C', "KV299.EXE", test::SetupExecutable(package));
      test::FilesKeptAtDeletion kept(services_->files());
      const test::FilesInPlace inPlace(kept);
      EXPECT_EQ(ExitStatusOf(SetupMain), 3);
      EXPECT_TRUE(test::AnySnapshotShows(*services_, "Welcome!"));
      EXPECT_TRUE(kept.Held("C:\\tobrek.pak") == package);
      EXPECT_EQ(test::HostFiles(*services_, 'C'), std::vector<std::string>{"KV299.EXE"});
    }
  }
}

// The program's stamp for the time of a run, as its entry sets it.
class Stamped {
 public:
  explicit Stamped(const PackageStamp& stamp) { ProgramStamp = stamp; }
  ~Stamped() { ProgramStamp = {}; }
  Stamped(const Stamped&) = delete;
  Stamped& operator=(const Stamped&) = delete;
};

// A stamped program starts with the package it was stamped for, and refuses any
// other before the logo and the welcome page, a package of before the list too; a
// damaged stamp is refused before anything is read. The digest the check found is
// kept for the run.
TEST_F(StartupCheck, AStampedProgramStartsOnlyWithItsOwnPackage) {
  const std::string own = test::LayOutPackageWithChecksums(ReleaseFiles());
  std::vector<StoredFile> otherFiles = ReleaseFiles();
  otherFiles[3].bytes = test::PatternBytes(40000, 9);
  const std::string other = test::LayOutPackageWithChecksums(otherFiles);
  struct Case {
    const char* what;
    PackageStamp stamp;
    std::string package;
    const char* refusal;  // nothing: the welcome page
  };
  const Case cases[] = {
      {"its own package", StampFor(test::PackageDigestOf(own)), own, nullptr},
      {"another release's", StampFor(test::PackageDigestOf(own)), other, "the header or the checksum list is damaged"},
      {"one of before the list", StampFor(test::PackageDigestOf(own)), test::LayOutPackage(ReleaseFiles()),
       "the header or the checksum list is damaged"},
      {"a damaged stamp", {test::PackageDigestOf(own), ~test::PackageDigestOf(own) ^ 1}, own, "stamp of its package is damaged"},
      {"no stamp, another release's", {}, other, nullptr},
  };
  for (const Start& start : kStarts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(start.name) + ", " + c.what);
      const Stamped stamped(c.stamp);
      if (!c.refusal) {
        EXPECT_EQ(Run(start, c.package), 3);
        EXPECT_TRUE(test::AnySnapshotShows(*services_, "Welcome!"));
        continue;
      }
      EXPECT_EQ(Run(start, c.package), 1);
      ExpectRefusedAtStart(c.refusal);
    }
  }
}

}  // namespace
}  // namespace kv
