// What a DOS find sees of a host folder, and in which order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/drives/temp_drives.h"
#include "support/param_names.h"

namespace kv {
namespace {

using Names = std::vector<std::string>;

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"KV01.1", "KV01.199", "KV01X.1AB", "KV01", "KV02.1", "A.TXT", "ab.txt", "ORDERS.KEE",
                             "S-1234.PKT", "S-X", "SUB/INNER.TXT",
                             // Invisible to DOS: not 8.3, hidden, DOS would spell it otherwise.
                             "LongFileName.txt", ".hidden", "TWO.DOTS.TXT", "TRAIL.", "HAS SPACE.TXT"}) {
      drives_.WriteHostFile('C', name, "x");
    }
    drives_.MakeHostDir('C', "REPLIES");
    drives_.MakeHostDir('C', "DIR.TXT");
  }

  test::TempDrives drives_{"C"};
};

struct FindCase {
  const char* pattern;
  Names expected;
};

void PrintTo(const FindCase& test, std::ostream* out) { *out << '"' << test.pattern << '"'; }

class FindPatternTest : public FindTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindPatternTest, FindsTheFilesDosWould) {
  EXPECT_EQ(drives_.files().FindAll(GetParam().pattern), GetParam().expected) << GetParam().pattern;
  EXPECT_EQ(drives_.files().Exists(GetParam().pattern), !GetParam().expected.empty()) << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Wildcards, FindPatternTest,
    ::testing::Values(
        // * fills its field with ?; ? matches a character or the end of the field.
        FindCase{"KV01*.1*", {"KV01.1", "KV01.199", "KV01X.1AB"}},
        FindCase{"A?.TXT", {"A.TXT", "AB.TXT"}},
        FindCase{"KV01.1?", {"KV01.1"}},
        FindCase{"*A.TXT", {"A.TXT", "AB.TXT"}},  // after * the field is ignored
        FindCase{"*.KEE", {"ORDERS.KEE"}},
        FindCase{"S-*.*", {"S-1234.PKT", "S-X"}},
        // Without a dot the extension field is empty.
        FindCase{"KV01", {"KV01"}},
        FindCase{"KV0?", {"KV01"}},
        FindCase{"*", {"KV01", "S-X"}},
        FindCase{"KV01.", {"KV01"}},
        // *.* takes names without extension too, never folders or invisible names.
        FindCase{"*.*", {"A.TXT", "AB.TXT", "KV01", "KV01.1", "KV01.199", "KV01X.1AB", "KV02.1", "ORDERS.KEE",
                         "S-1234.PKT", "S-X"}},
        FindCase{"*.TXT", {"A.TXT", "AB.TXT"}},
        // No regard to case; a find shows names in upper case.
        FindCase{"kv02.1", {"KV02.1"}},
        FindCase{"C:\\SUB\\*.*", {"INNER.TXT"}},
        FindCase{"sub\\inner.txt", {"INNER.TXT"}},
        // Folders, and things that are no match rather than errors.
        FindCase{"REPLIES", {}},
        FindCase{"REPLIES.*", {}},
        FindCase{"DIR.TXT", {}},
        FindCase{"LONGFILENAME.TXT", {}},
        FindCase{"TRAIL", {}},
        FindCase{"NOPE\\*.*", {}},
        FindCase{"KV01.1\\*.*", {}},
        FindCase{"Q:\\*.*", {}},
        FindCase{"..\\*.*", {}},
        FindCase{"SUB\\", {}},
        FindCase{"", {}}),
    [](const auto& p) { return test::ParamName(p.param.pattern); });

// A pattern longer than 8.3 is cut to its fields before the match, as DOS does; the
// names on the drive keep the strict rule, so a long host name stays invisible.
class CutPatternTest : public FindTest, public ::testing::WithParamInterface<FindCase> {
 protected:
  void SetUp() override {
    FindTest::SetUp();
    for (const char* name : {"KVSETUPX.INS", "KVSETUP.INS", "ABCDEFGH.TXT", "ABCDEFGH", "ABCDEFG.TXT",
                             "ABCDEFGHIJ.TXT"}) {
      drives_.WriteHostFile('C', name, "x");
    }
  }
};

TEST_P(CutPatternTest, FindsWhatTheCutPatternFinds) {
  EXPECT_EQ(drives_.files().FindAll(GetParam().pattern), GetParam().expected) << GetParam().pattern;
  EXPECT_EQ(drives_.files().Exists(GetParam().pattern), !GetParam().expected.empty()) << GetParam().pattern;
}

INSTANTIATE_TEST_SUITE_P(
    LongPatterns, CutPatternTest,
    ::testing::Values(
        FindCase{"KVSETUPXX.INSX", {"KVSETUPX.INS"}},
        FindCase{"KVSETUPX.INSTALL", {"KVSETUPX.INS"}},
        FindCase{"KV01.1999", {"KV01.199"}},
        FindCase{"A.TXTX", {"A.TXT"}},
        // A * past the cut is dropped with the rest of its field.
        FindCase{"ABCDEFGHIJ*.*", {"ABCDEFGH", "ABCDEFGH.TXT"}},
        FindCase{"ABCDEFGHIJ", {"ABCDEFGH"}},
        FindCase{"ABCDEFG?XYZ.T*", {"ABCDEFG.TXT", "ABCDEFGH.TXT"}},
        // Finds the 8.3 name, never the long host name it was cut from.
        FindCase{"abcdefghij.txt", {"ABCDEFGH.TXT"}},
        FindCase{"ABCDEFGHI*.TXT", {"ABCDEFGH.TXT"}},
        // Still no pattern: a second dot, a forbidden character inside the cut, no name.
        FindCase{"ABCDEFGHIJ.TXT.BAK", {}},
        FindCase{"ABC+DEFGHIJ.TXT", {}},
        FindCase{".TXTXX", {}}),
    [](const auto& p) { return test::ParamName(p.param.pattern); });

TEST_F(FindTest, ReadOnlyFileIsFoundAndReadableButNotDeletable) {
  const auto host = drives_.HostPath('C', "KV01.1");
  std::filesystem::permissions(host, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  DosFiles& files = drives_.files();
  EXPECT_EQ(files.FindAll("KV01.1"), Names{"KV01.1"});
  const FileHandle file = files.Open("KV01.1", OpenMode::kInput);
  std::string line;
  EXPECT_TRUE(files.ReadLine(file, &line));
  EXPECT_EQ(line, "x");
  files.Close(file);
  try {
    files.Delete("KV01.1");
    FAIL() << "a read-only file was deleted";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), DosErrorCode::kAccessDenied);
    EXPECT_NE(std::string(error.what()).find("C:\\KV01.1"), std::string::npos) << error.what();
  }
  EXPECT_THROW(files.Open("KV01.1", OpenMode::kOutput), DosError);
  EXPECT_EQ(drives_.ReadHostFile('C', "KV01.1"), "x");
}

TEST_F(FindTest, NamesDifferingOnlyInCaseAreOneFile) {
  drives_.WriteHostFile('C', "a.txt", "second");  // besides A.TXT
  EXPECT_EQ(drives_.files().FindAll("A.TXT"), Names{"A.TXT"});
}

// Host names that differ in case only, in every order and kind: DOS sees the first in
// byte order, whether it is written in upper case or not.
struct CaseCase {
  const char* name;
  std::vector<std::pair<const char*, bool>> hostEntries;  // name, whether a folder
  const char* dosPath;
  bool exists;
  const char* contents;  // what an open for input reads, when it exists
};

class CaseVariantTest : public ::testing::TestWithParam<CaseCase> {
 protected:
  test::TempDrives drives_{"C"};
};

TEST_P(CaseVariantTest, TheFirstInByteOrderIsTheFile) {
  for (const auto& [name, folder] : GetParam().hostEntries) {
    if (folder) {
      drives_.MakeHostDir('C', name);
    } else {
      drives_.WriteHostFile('C', name, name);
    }
  }
  DosFiles& files = drives_.files();
  EXPECT_EQ(files.Exists(GetParam().dosPath), GetParam().exists) << GetParam().dosPath;
  if (GetParam().exists) {
    const FileHandle file = files.Open(GetParam().dosPath, OpenMode::kInput);
    std::string line;
    EXPECT_TRUE(files.ReadLine(file, &line));
    files.Close(file);
    EXPECT_EQ(line, GetParam().contents) << GetParam().dosPath;
  } else {
    EXPECT_THROW(files.Open(GetParam().dosPath, OpenMode::kInput), DosError) << GetParam().dosPath;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CaseVariantTest,
    ::testing::Values(
        CaseCase{"UpperCaseFirst", {{"abc.txt", false}, {"ABC.TXT", false}}, "abc.txt", true, "ABC.TXT"},
        CaseCase{"MixedCaseFirst", {{"Abc.txt", false}, {"aBC.TXT", false}}, "ABC.TXT", true, "Abc.txt"},
        CaseCase{"LowerCaseAlone", {{"abc.txt", false}}, "ABC.TXT", true, "abc.txt"},
        // A folder first in byte order hides the file of the same name.
        CaseCase{"FolderFirstHidesTheFile", {{"ABC.TXT", true}, {"abc.txt", false}}, "abc.txt", false, ""},
        CaseCase{"FileFirstBeforeAFolder", {{"ABC.TXT", false}, {"abc.txt", true}}, "abc.txt", true, "ABC.TXT"},
        // Folders on the way, the same.
        CaseCase{"FirstFolderOnTheWay",
                 {{"SUB", true}, {"sub", true}, {"SUB/IN.TXT", false}, {"sub/IN.TXT", false}},
                 "sub\\in.txt",
                 true,
                 "SUB/IN.TXT"},
        CaseCase{"FileInTheSecondFolderOnly", {{"Sub", true}, {"sub", true}, {"sub/IN.TXT", false}}, "SUB\\IN.TXT",
                 false, ""},
        // Names DOS cannot see are never taken for the name asked for.
        CaseCase{"TrailingDotIsNotTheName", {{"KV01.", false}}, "KV01", false, ""},
        CaseCase{"LongNameIsNotItsCut", {{"ABCDEFGHIJ.TXT", false}}, "ABCDEFGH.TXT", false, ""},
        CaseCase{"LongNameBesideItsCut", {{"ABCDEFGHIJ.TXT", false}, {"abcdefgh.txt", false}}, "ABCDEFGH.TXT", true,
                 "abcdefgh.txt"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FindTest, CodePageNamesAreMatchedAndShownInCp437) {
  drives_.WriteHostFile('C', "caf\u00e9.txt", "x");     // e-acute is CP437 0x82, upper 0x90
  drives_.WriteHostFile('C', "c\u00a9py.txt", "x");     // the copyright sign is not in CP437
  drives_.WriteHostFile('C', "\xC1\x83X.TXT", "x");     // overlong UTF-8 for "CX.TXT": no name at all
  EXPECT_EQ(drives_.files().FindAll("CAF\x82.TXT"), Names{"CAF\x90.TXT"});
  EXPECT_EQ(drives_.files().FindAll("C*.TXT"), Names{"CAF\x90.TXT"});
}

TEST_F(FindTest, LinksAreFollowedOnlyWithinTheDrive) {
  namespace fs = std::filesystem;
  test::TempDrives outside{"X"};
  outside.WriteHostFile('X', "SECRET.TXT", "outside");
  fs::create_symlink(drives_.HostPath('C', "A.TXT"), drives_.HostPath('C', "LINKIN.TXT"));
  fs::create_symlink(outside.HostPath('X', "SECRET.TXT"), drives_.HostPath('C', "LINKOUT.TXT"));
  fs::create_symlink(outside.DriveDir('X'), drives_.HostPath('C', "OUTDIR"));
  EXPECT_EQ(drives_.files().FindAll("LINK*.TXT"), Names{"LINKIN.TXT"});
  EXPECT_EQ(drives_.files().FindAll("OUTDIR\\*.*"), Names{});
}

}  // namespace
}  // namespace kv
