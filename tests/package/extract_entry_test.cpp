// Copying stored files out of a package on a test drive: byte for byte across the
// block boundaries, the keep-existing rule, look-up, and the release-file error for
// entries that are missing and packages that are unsafe.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "support/packages/package_builder.h"
#include "platform/console/screen_calls.h"
#include "platform/forms/forms.h"
#include "shared/run_context.h"
#include "support/drives/failing_writes.h"
#include "support/services/files_in_place.h"
#include "support/services/test_services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::StoredFile;

test::TestServicesOptions TwoDrives() {
  test::TestServicesOptions options;
  options.drives = "CD";
  return options;
}

class Extraction : public ::testing::Test {
 protected:
  void SetUp() override { run_.package.path = "C:\\tobrek.pak"; }

  void WritePackage(const std::string& package) { services_.WriteHostFile('C', "tobrek.pak", package); }

  // Every host file below every drive, with its bytes.
  std::map<std::string, std::string> AllHostFiles() const {
    std::map<std::string, std::string> found;
    for (const char letter : {'C', 'D'}) {
      const fs::path root = services_.DriveDir(letter);
      for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string relative = std::string(1, letter) + ":" + fs::relative(item.path(), root).string();
        found[relative] = item.is_regular_file() ? services_.ReadHostFile(letter, fs::relative(item.path(), root))
                                                 : "<dir>";
      }
    }
    return found;
  }

  // Runs `extract`, which must refuse the package with a fault that names the package
  // file, and write nothing (the program's entry turns it into the release-file error).
  template <typename F>
  void ExpectPackageFault(F extract) {
    try {
      extract();
      ADD_FAILURE() << "returned instead of reporting the package fault";
    } catch (const PackageFault& fault) {
      EXPECT_NE(std::string(fault.what()).find(run_.package.path), std::string::npos) << fault.what();
    }
  }

  test::TestServices services_{TwoDrives()};
  RunContext run_;
};

TEST_F(Extraction, CopiesExactlyTheStoredBytesAcrossBlockBoundaries) {
  const std::vector<std::size_t> sizes = {0, 1, 8191, 8192, 16383, 16384, 16385, 24577};
  std::vector<StoredFile> files;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    files.push_back({"1F" + std::to_string(sizes[i]) + ".BIN", test::PatternBytes(sizes[i], static_cast<unsigned>(i + 7))});
  }
  WritePackage(test::LayOutPackage(files));
  for (const StoredFile& file : files) {
    ExtractPackageEntry(run_, file.name, "D:\\");
    const std::string copied = services_.ReadHostFile('D', file.name.substr(1));
    EXPECT_EQ(copied.size(), file.bytes.size()) << file.name;
    EXPECT_TRUE(copied == file.bytes) << file.name << " differs";
  }
}

// The last 8 to 16 KB go as single bytes would, but in runs of at most a block.
TEST_F(Extraction, WholeBlocksThenTheLastEightToSixteenKilobytesInRuns) {
  struct Case {
    std::size_t size;
    std::map<std::size_t, int> readsBySize;
  };
  const Case cases[] = {{1, {{1, 1}}},
                        {16383, {{8192, 1}, {8191, 1}}},
                        {16384, {{8192, 2}}},
                        {24577, {{8192, 3}, {1, 1}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    WritePackage(test::LayOutPackage({{"1F.BIN", test::PatternBytes(c.size)}}));
    test::FailingWrites counting(services_.files(), run_.package.path, INT64_MAX, test::FailingWrites::Fail::kReads);
    const test::FilesInPlace inPlace(counting);
    ExtractPackageEntry(run_, "1F.BIN", "D:\\");
    EXPECT_EQ(counting.readsBySize, c.readsBySize);
  }
}

TEST_F(Extraction, ReplacesALongerExistingFileAndKeepsThePackage) {
  const std::string stored = test::PatternBytes(9000, 3);
  const std::string package = test::LayOutPackage({{"0A.TXT", "x"}, {"1KV.EXE", stored}});
  WritePackage(package);
  services_.WriteHostFile('D', "KV.EXE", std::string(50000, 'o'));
  ExtractPackageEntry(run_, "1kv.exe", "D:\\");
  EXPECT_TRUE(services_.ReadHostFile('D', "KV.EXE") == stored);
  EXPECT_TRUE(services_.ReadHostFile('C', "tobrek.pak") == package);
}

// The host may hold the name twice, in two letter cases; the replace of the one DOS
// sees must still end with the new copy under the name, not under the temporary one.
TEST_F(Extraction, ReplacesANameTheHostHoldsInTwoLetterCases) {
  const std::string stored = test::PatternBytes(9000, 5);
  WritePackage(test::LayOutPackage({{"1KV.EXE", stored}}));
  services_.WriteHostFile('D', "KV/KV.EXE", "old");
  services_.WriteHostFile('D', "KV/kv.exe", "its twin");
  ExtractPackageEntry(run_, "1KV.EXE", "D:\\KV\\");
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(services_.DriveDir('D') / "KV")) {
    left.push_back(item.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"KV.EXE"});
  EXPECT_TRUE(services_.ReadHostFile('D', "KV/KV.EXE") == stored);
}

TEST_F(Extraction, KeepsEditedFilesThatArePresent) {
  struct Case {
    const char* entry;
    bool present;
    bool kept;
  };
  const Case cases[] = {
      {"2BINKDWIN.EXE", true, true},  {"2BINKDWIN.EXE", false, false}, {"2BINKDOS2.EXE", true, true},
      {"1OTHER56K.MCF", true, true},  {"2JUNKGRP.CFG", true, true},    {"2JUNKFROM.CFG", true, true},
      {"2SAMPLE.CFG", true, false},   {"3SAMPHTML.ZIP", true, false},  {"3INDEX.HTM", true, true},
      {"1KV.EXE", true, false},
  };
  std::vector<StoredFile> files;
  for (const Case& c : cases) files.push_back({c.entry, std::string("new ") + c.entry});
  WritePackage(test::LayOutPackage(files));
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);

  for (const Case& c : cases) {
    const std::string stored = std::string(c.entry).substr(1);
    const fs::path host = services_.DriveDir('D') / stored;
    fs::remove(host);
    if (c.present) {
      services_.WriteHostFile('D', stored, "edited by the sysop");
      fs::last_write_time(host, old);
    }
    ExtractPackageEntry(run_, c.entry, "D:\\");
    const std::string now = services_.ReadHostFile('D', stored);
    if (c.kept) {
      EXPECT_EQ(now, "edited by the sysop") << c.entry;
      EXPECT_EQ(fs::last_write_time(host), old) << c.entry << " was touched";
    } else {
      EXPECT_EQ(now, std::string("new ") + c.entry) << c.entry << (c.present ? " present" : " absent");
    }
  }
}

TEST_F(Extraction, LooksUpTheWholeNameWithoutRegardToCase) {
  WritePackage(test::LayOutPackage({{"0TOBREK.GIF", "GIF89a..."}, {"0KVUPD.EXE", "MZ"}}));
  ExtractPackageEntry(run_, "0tobrek.gif", "D:\\");
  EXPECT_EQ(services_.ReadHostFile('D', "TOBREK.GIF"), "GIF89a...");
}

TEST_F(Extraction, FirstOfTwoEntriesOfTheSameNameWins) {
  WritePackage(test::LayOutPackage({{"0A.TXT", "first"}, {"0B.TXT", "b"}, {"0a.txt", "second"}}));
  ExtractPackageEntry(run_, "0A.TXT", "D:\\");
  EXPECT_EQ(services_.ReadHostFile('D', "A.TXT"), "first");
}

TEST_F(Extraction, NameWithoutItsDigitOrWithAnotherIsAPackageFault) {
  for (const char* name : {"TOBREK.GIF", "1TOBREK.GIF", "0TOBREK.GI", ""}) {
    SCOPED_TRACE(name);
    WritePackage(test::LayOutPackage({{"0TOBREK.GIF", "GIF89a"}}));
    const auto before = AllHostFiles();
    ExpectPackageFault([&] { ExtractPackageEntry(run_, name, "D:\\"); });
    EXPECT_EQ(AllHostFiles(), before);
  }
}

TEST_F(Extraction, EmptyNameListIsAPackageFault) {
  WritePackage(test::WithHeader(std::string(4000, '\0'), test::HeaderFromLists("", "", "")));
  ExpectPackageFault([this] { ExtractPackageEntry(run_, "0TOBREK.GIF", "D:\\"); });
}

TEST_F(Extraction, FailedWriteLeavesNoPartialFile) {
  WritePackage(test::LayOutPackage({{"1BIG.BIN", test::PatternBytes(30000)}}));
  // The new copy is written under its temporary name before it takes its place.
  test::FailingWrites failing(services_.files(), TemporaryCopyPath("D:\\", {}), 20000);
  const test::FilesInPlace inPlace(failing);
  try {
    ExtractPackageEntry(run_, "1BIG.BIN", "D:\\");
    ADD_FAILURE() << "the failing write was not reported";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), DosErrorCode::kDiskFull);
    EXPECT_NE(std::string(error.what()).find("BIG.BIN"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(fs::exists(services_.DriveDir('D') / "BIG.BIN"));
  EXPECT_TRUE(fs::is_empty(services_.DriveDir('D'))) << "a temporary file was left";
}

// An upgrade replaces files of the installation: a copy that fails, at any point,
// must leave the old file as it was, say which file and why, and leave nothing else.
TEST_F(Extraction, FailedReplacementLeavesTheOldFileByteForByte) {
  const std::string oldBytes = test::PatternBytes(12000, 9);
  WritePackage(test::LayOutPackage({{"1KV.EXE", test::PatternBytes(30000, 4)}}));
  struct Case {
    const char* what;
    std::int64_t budget;  // bytes the temporary copy may take before the drive is full
    bool readOnlyOld;
    DosErrorCode code;
  };
  const Case cases[] = {
      {"the drive fills half-way", 20000, false, DosErrorCode::kDiskFull},
      {"the drive fills at the first byte", 0, false, DosErrorCode::kDiskFull},
      {"the old file is read-only", INT64_MAX, true, DosErrorCode::kAccessDenied},
  };
  const fs::path old = services_.DriveDir('D') / "KV" / "KV.EXE";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(services_.DriveDir('D') / "KV");
    services_.WriteHostFile('D', "KV/KV.EXE", oldBytes);
    if (c.readOnlyOld) fs::permissions(old, fs::perms::owner_write, fs::perm_options::remove);
    test::FailingWrites failing(services_.files(), TemporaryCopyPath("D:\\KV\\", {}), c.budget);
    {
      const test::FilesInPlace inPlace(failing);
      try {
        ExtractPackageEntry(run_, "1KV.EXE", "D:\\KV\\");
        ADD_FAILURE() << "the failure was not reported";
      } catch (const DosError& error) {
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.path(), "D:\\KV\\KV.EXE");
        EXPECT_NE(std::string(error.what()).find("left as it was"), std::string::npos) << error.what();
      }
    }
    EXPECT_TRUE(services_.ReadHostFile('D', "KV/KV.EXE") == oldBytes) << "the old file changed";
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(services_.DriveDir('D') / "KV")) {
      left.push_back(item.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"KV.EXE"});
    fs::permissions(old, fs::perms::owner_write, fs::perm_options::add);
  }
}

// What a successful copy leaves is what a delete and a fresh create would: the stored
// name in the header's case, the stored bytes, nothing beside it. A temporary file a
// cut-off copy left behind goes too.
TEST_F(Extraction, SuccessfulCopyLeavesOnlyTheStoredFile) {
  WritePackage(test::LayOutPackage({{"1Kv.Exe", "new mailer"}, {"0KVNEW.$$$", "odd but stored"}}));
  services_.WriteHostFile('D', "kv.exe", "old mailer, longer than the new one");
  // This package stores a KVNEW.$$$ itself, so its copies go through KVNEW1.$$$.
  services_.WriteHostFile('D', "KVNEW1.$$$", "left by a cut-off copy");
  ExtractPackageEntry(run_, "1KV.EXE", "D:\\");
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(services_.DriveDir('D'))) {
    names.push_back(item.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Kv.Exe"});
  EXPECT_EQ(services_.ReadHostFile('D', "Kv.Exe"), "new mailer");

  // A stored file of the temporary name itself is written through another one.
  ExtractPackageEntry(run_, "0KVNEW.$$$", "D:\\");
  EXPECT_EQ(services_.ReadHostFile('D', "KVNEW.$$$"), "odd but stored");
  EXPECT_EQ(std::distance(fs::directory_iterator(services_.DriveDir('D')), fs::directory_iterator()), 2);
}

// The copy's temporary name is never one the package installs, or the next
// extraction into that folder would take it for a leftover and delete it.
TEST_F(Extraction, AStoredFileNamedAsTheTemporaryCopySurvivesTheNextExtraction) {
  WritePackage(test::LayOutPackage(
      {{"1KVNEW.$$$", "mine"}, {"1kvnew1.$$$", "mine too"}, {"1X.TXT", "x"}, {"1Y.TXT", "y"}}));
  ExtractPackageEntry(run_, "1KVNEW.$$$", "D:\\");
  ExtractPackageEntry(run_, "1KVNEW1.$$$", "D:\\");
  ExtractPackageEntry(run_, "1X.TXT", "D:\\");
  ExtractPackageEntry(run_, "1Y.TXT", "D:\\");
  EXPECT_EQ(services_.ReadHostFile('D', "KVNEW.$$$"), "mine");
  EXPECT_EQ(services_.ReadHostFile('D', "kvnew1.$$$"), "mine too");
  EXPECT_EQ(std::distance(fs::directory_iterator(services_.DriveDir('D')), fs::directory_iterator()), 4)
      << "a temporary copy was left behind";
}

// Hostile headers over a package whose stored bytes are otherwise fine.
TEST_F(Extraction, UnsafePackagesAreRefusedBeforeAnythingIsWritten) {
  const std::string body = test::LayOutPackage({{"0GOOD.TXT", std::string(100, 'g')}});
  std::string manyNames;
  for (int i = 0; i < 256; ++i) manyNames += (i ? " " : "") + std::string("0G");
  struct Case {
    const char* what;
    std::string entry;  // the name asked for
    PackageHeader header;
  };
  PackageHeader longList = test::HeaderFromLists("0GOOD.TXT", "4000", "100");
  longList.nameListLength = 1025;
  std::vector<Case> cases = {
      {"a path up", "0..\\GOOD.TXT", test::HeaderFromLists("0..\\GOOD.TXT", "4000", "100")},
      {"a path below", "0SUB\\GOOD.TXT", test::HeaderFromLists("0SUB\\GOOD.TXT", "4000", "100")},
      {"a drive", "0C:GOOD.TXT", test::HeaderFromLists("0C:GOOD.TXT", "4000", "100")},
      {"dot dot", "0..", test::HeaderFromLists("0..", "4000", "100")},
      {"an offset past the end", "0GOOD.TXT", test::HeaderFromLists("0GOOD.TXT", "4100", "100")},
      {"a negative size", "0GOOD.TXT", test::HeaderFromLists("0GOOD.TXT", "4000", "-100")},
      {"a bad entry after the asked one", "0GOOD.TXT",
       test::HeaderFromLists("0GOOD.TXT 0..\\X", "4000 4000", "100 1")},
      {"a used length above 1024", "0GOOD.TXT", longList},
      {"more than 255 elements", "0G", test::HeaderFromLists(manyNames, "4000", "1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePackage(test::WithHeader(body, c.header));
    const auto before = AllHostFiles();
    ExpectPackageFault([&] { ExtractPackageEntry(run_, c.entry, "D:\\SUB\\"); });
    EXPECT_EQ(AllHostFiles(), before);
  }
}

// With a checksum list, the bytes are checked as the copy moves them and before the
// new file takes the old one's place: a damaged entry replaces nothing, creates
// nothing and leaves no temporary copy, whether an old file is there or not.
TEST_F(Extraction, ADamagedEntryKeepsTheOldFileAndLeavesNoTemporaryCopy) {
  struct Case {
    const char* what;
    std::size_t size;
    std::size_t flipAt;
  };
  const Case cases[] = {
      {"in a whole block", 30000, 100},
      {"in the single-byte tail", 30000, 29999},
      {"in a file copied byte by byte", 500, 250},
  };
  for (const Case& c : cases) {
    for (const bool oldFile : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (oldFile ? ", over an old file" : ", a new file"));
      const std::string stored = test::PatternBytes(c.size, 5);
      std::string package = test::LayOutPackageWithChecksums({{"0A.TXT", "a"}, {"1KV.EXE", stored}});
      package[static_cast<std::size_t>(test::EntryPosition(package, "1KV.EXE") - 1) + c.flipAt] ^= 0x01;
      WritePackage(package);
      fs::remove_all(services_.DriveDir('D'));
      fs::create_directories(services_.DriveDir('D'));
      if (oldFile) services_.WriteHostFile('D', "KV.EXE", "the old mailer");
      const auto before = AllHostFiles();
      try {
        ExtractPackageEntry(run_, "1KV.EXE", "D:\\");
        ADD_FAILURE() << "the damaged entry was installed";
      } catch (const PackageFault& fault) {
        EXPECT_NE(std::string(fault.what()).find("C:\\tobrek.pak: entry 1KV.EXE is damaged"), std::string::npos)
            << fault.what();
      }
      EXPECT_EQ(AllHostFiles(), before);
      // A sound entry of the same package is checked and copied as ever.
      ExtractPackageEntry(run_, "0A.TXT", "D:\\");
      EXPECT_EQ(services_.ReadHostFile('D', "A.TXT"), "a");
    }
  }
  // The same bytes, sound, are installed over the old file.
  const std::string stored = test::PatternBytes(30000, 5);
  WritePackage(test::LayOutPackageWithChecksums({{"1KV.EXE", stored}}));
  ExtractPackageEntry(run_, "1KV.EXE", "D:\\");
  EXPECT_TRUE(services_.ReadHostFile('D', "KV.EXE") == stored);
}

TEST_F(Extraction, HeaderShorterThanItsRecordIsRefused) {
  const std::string package = test::LayOutPackage({{"0GOOD.TXT", "g"}});
  WritePackage(package.substr(0, kPackageHeaderSize - 1));
  const auto before = AllHostFiles();
  ExpectPackageFault([this] { ExtractPackageEntry(run_, "0GOOD.TXT", "D:\\"); });
  EXPECT_EQ(AllHostFiles(), before);
}

TEST_F(Extraction, MissingPackageFileIsAPackageFault) {
  const auto before = AllHostFiles();
  ExpectPackageFault([this] { ExtractPackageEntry(run_, "0TOBREK.GIF", "D:\\"); });
  EXPECT_EQ(AllHostFiles(), before) << "the package file was created";
}

TEST_F(Extraction, HeaderIsReadAfreshOnEveryCall) {
  WritePackage(test::LayOutPackage({{"0A.TXT", "a"}}));
  EXPECT_EQ(ReadPackageHeader(run_.package).nameListLength, 6);
  ExtractPackageEntry(run_, "0A.TXT", "D:\\");
  EXPECT_EQ(services_.ReadHostFile('D', "A.TXT"), "a");

  // Another package under the same name: the next call sees its header, not the last.
  WritePackage(test::LayOutPackage({{"0BB.TXT", "b"}, {"0A.TXT", "new"}}));
  EXPECT_EQ(ReadPackageHeader(run_.package).nameListLength, 14);
  ExtractPackageEntry(run_, "0A.TXT", "D:\\");
  EXPECT_EQ(services_.ReadHostFile('D', "A.TXT"), "new");
}

}  // namespace
}  // namespace kv
