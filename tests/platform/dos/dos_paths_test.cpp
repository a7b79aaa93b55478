// DOS path text without the host: drives, components, "." and "..", the current
// directory, the "names a folder" rule and the 8.3 check of each component.
#include "platform/dos/dos_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dos_error.h"

namespace kv::dos {
namespace {

// Drive numbers count from 0 for A:, so C: is 2 and D: is 3.
constexpr int kC = 2;
constexpr int kD = 3;

// The path as the host layer reads it: its drive split off, then resolved against
// that drive's current directory.
DosPath Read(const std::string& path, int currentDrive, const std::vector<std::string>& currentDirectory) {
  // The whole path goes to ResolvePath beside the split rest, because an error has to name the
  // path as the caller gave it.
  const DriveAndRest split = SplitDrive(path, currentDrive);
  return ResolvePath(path, split.drive, split.rest, currentDirectory);
}

// Each row is resolved with the given directory as that of whichever drive the path selects. A
// leading backslash ignores that directory, and ".." takes off one component: from KV\SUB,
// "..\..\TOP.TXT" ends at C:\TOP.TXT.
TEST(DosPathsTest, PathsResolveAgainstTheirDriveAndItsCurrentDirectory) {
  const std::vector<std::string> kv = {"KV"};
  const std::vector<std::string> deep = {"KV", "SUB"};
  const struct {
    std::string path;
    int currentDrive;
    std::vector<std::string> currentDirectory;
    std::string text;  // the resolved path as DOS shows it
    // True when the path ends in a separator, "." or "..", or has nothing after the drive. A last
    // component without such a mark is taken as a file name, whatever the disk may hold.
    bool namesFolder;
  } cases[] = {
      {"C:\\KV\\FILE.TXT", kC, {}, "C:\\KV\\FILE.TXT", false},
      {"FILE.TXT", kC, kv, "C:\\KV\\FILE.TXT", false},
      {"\\FILE.TXT", kC, kv, "C:\\FILE.TXT", false},
      {"d:file.txt", kC, kv, "D:\\KV\\file.txt", false},  // relative to D:'s own directory
      {"D:\\", kC, kv, "D:\\", true},
      {"C:", kC, kv, "C:\\KV", true},
      {"", kD, deep, "D:\\KV\\SUB", true},
      {"KV\\", kC, {}, "C:\\KV", true},
      {"C:/KV/FILE.TXT", kC, {}, "C:\\KV\\FILE.TXT", false},  // the host's separator too
      {"..", kC, deep, "C:\\KV", true},
      {"..\\..\\TOP.TXT", kC, deep, "C:\\TOP.TXT", false},
      {".", kC, kv, "C:\\KV", true},
      {"SUB\\.", kC, kv, "C:\\KV\\SUB", true},
      {"SUB\\..", kC, kv, "C:\\KV", true},
      {"C:\\KV\\.\\..\\KV\\..\\TOP.TXT", kC, deep, "C:\\TOP.TXT", false},
      {"a\\b\\", kC, {}, "C:\\a\\b", true},  // the case given is kept
      {"KV01.", kC, {}, "C:\\KV01.", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const DosPath path = Read(test.path, test.currentDrive, test.currentDirectory);
    EXPECT_EQ(path.text, test.text);
    // The text and the parts describe one path, so joining the parts again must give the same
    // text.
    EXPECT_EQ(JoinPath(path.drive, path.parts), test.text);
    EXPECT_EQ(path.namesFolder, test.namesFolder);
  }
}

// Climbing is checked step by step: "C:\..\C\TOP.TXT" fails at its "..", although a later
// component follows. With KV current, "..\..\TOP.TXT" uses up its one level and fails at the
// second "..". An empty component, as in a doubled backslash, is a path not found.
TEST(DosPathsTest, BadPathsFailWithTheDosCodeAndNameThePathGiven) {
  const struct {
    std::string path;
    std::vector<std::string> currentDirectory;
    DosErrorCode code;
    std::string words;
  } cases[] = {
      {"..", {}, DosErrorCode::kPathNotFound, "above the root"},
      {"\\..", {"KV"}, DosErrorCode::kPathNotFound, "above the root"},
      {"..\\..\\TOP.TXT", {"KV"}, DosErrorCode::kPathNotFound, "above the root"},
      {"C:\\..\\C\\TOP.TXT", {}, DosErrorCode::kPathNotFound, "above the root"},
      {"C:\\KV\\\\FILE.TXT", {}, DosErrorCode::kPathNotFound, "path not found"},
      {"\\\\SERVER", {}, DosErrorCode::kPathNotFound, "path not found"},
      {"1:\\FILE.TXT", {}, DosErrorCode::kInvalidDrive, "invalid drive"},
      {"::", {}, DosErrorCode::kInvalidDrive, "invalid drive"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    try {
      Read(test.path, kC, test.currentDirectory);
      // Reached only when Read returns normally, so a bad path that is accepted fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), test.code) << error.what();
      // This is the text as given, not a resolved path, since resolving is what failed.
      EXPECT_EQ(error.path(), test.path);
      EXPECT_NE(std::string(error.what()).find(test.words), std::string::npos) << error.what();
    }
  }
}

TEST(DosPathsTest, DriveLettersAndDriveChanges) {
  EXPECT_EQ(DriveName(0), "A:");
  EXPECT_EQ(DriveName(25), "Z:");
  // A drive specification is one letter of either case with an optional colon and nothing more, so
  // "C:\" is refused although it is a valid path.
  const struct {
    std::string given;
    int drive;  // -1: refused
  } cases[] = {{"C", kC}, {"c:", kC}, {"Z:", 25}, {"a", 0}, {"", -1}, {"C:\\", -1}, {"CD", -1},
               {"1", -1}, {"1:", -1}, {":", -1}, {"\x82", -1}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.given);
    if (test.drive >= 0) {
      EXPECT_EQ(ParseDriveSpec(test.given), test.drive);
      continue;
    }
    try {
      ParseDriveSpec(test.given);
      ADD_FAILURE() << "accepted";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), DosErrorCode::kInvalidDrive);
      // The refused text comes back unchanged in the error.
      EXPECT_EQ(error.path(), test.given);
    }
  }
  // A path without a drive keeps the current one and all its text.
  const DriveAndRest plain = SplitDrive("KV\\A:B", kD);
  EXPECT_EQ(plain.drive, kD);
  // Only a colon in second place marks a drive. The one in "KV\A:B" comes later, so it stays in
  // the rest and D: remains the drive.
  EXPECT_EQ(plain.rest, "KV\\A:B");
  const DriveAndRest lower = SplitDrive("e:X", kC);
  // The lower-case letter counts like the capital: E is the fifth letter, so its number is 4.
  EXPECT_EQ(lower.drive, 4);
  EXPECT_EQ(lower.rest, "X");
}

// A component that is not 8.3 is a missing folder on the way, and a bad name at the end.
TEST(DosPathsTest, EachComponentMustBeAPlain83Name) {
  const struct {
    std::string path;
    // Counted from 0 after the drive: in C:\KV\README.TXT, KV is 0 and README.TXT is 1.
    std::size_t index;
    std::optional<DosErrorCode> code;  // none: a valid name
  } cases[] = {
      {"C:\\KV\\README.TXT", 0, std::nullopt},
      {"C:\\KV\\README.TXT", 1, std::nullopt},
      {"C:\\KV01.", 0, std::nullopt},
      {"C:\\LONGFOLDER\\A.TXT", 0, DosErrorCode::kPathNotFound},
      {"C:\\KV\\LONGFILENAME.TXT", 1, DosErrorCode::kBadFileName},
      {"C:\\A.B.C", 0, DosErrorCode::kBadFileName},
      {"C:\\*.TXT", 0, DosErrorCode::kBadFileName},
      {"C:\\A B\\X", 0, DosErrorCode::kPathNotFound},
      {"C:\\A+B", 0, DosErrorCode::kBadFileName},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path + " component " + std::to_string(test.index));
    // Resolving does not check for 8.3 names, so the bad rows pass here too and fail only in
    // ComponentFields.
    const DosPath path = Read(test.path, kC, {});
    if (!test.code) {
      // The dereference is sound because a row without a code holds a valid name.
      EXPECT_EQ(ComponentFields(path, test.index), *ParseName(path.parts[test.index]));
      continue;
    }
    try {
      // The place decides the code: LONGFOLDER is followed by A.TXT and gives kPathNotFound, while
      // LONGFILENAME.TXT comes last and gives kBadFileName.
      ComponentFields(path, test.index);
      ADD_FAILURE() << "accepted";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), *test.code) << error.what();
      // By now the path is resolved, so the error carries the full DOS text.
      EXPECT_EQ(error.path(), path.text);
    }
  }
}

// Only a dot with nothing after it is dropped; an extension and the case of the letters are kept.
TEST(DosPathsTest, ANewEntryIsNamedWithoutTheTrailingDot) {
  EXPECT_EQ(NewEntryName("KV01."), "KV01");
  EXPECT_EQ(NewEntryName("Notes.txt"), "Notes.txt");
  EXPECT_EQ(NewEntryName("README"), "README");
}

}  // namespace
}  // namespace kv::dos
