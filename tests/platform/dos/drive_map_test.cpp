// KV_DRIVES parsing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/drives/temp_drives.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(DriveMapTest, ParsesLettersFoldersAndWriteProtection) {
  test::TempDrives folders("CD");
  const std::string c = folders.DriveDir('C').string();
  const std::string d = folders.DriveDir('D').string();
  // One setting covers the loose forms: blanks around an entry, a lower-case letter, a slash after
  // the folder and a semicolon after the last entry, which adds no third drive.
  const auto drives = ParseDriveMap(" c=" + c + "/ ; D=" + d + ":ro;", "/");
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'C');
  // The map holds the canonical folder, so the expected side is made canonical too; the slash
  // given at the end is gone.
  EXPECT_EQ(drives[0].hostDir, fs::canonical(c).string());
  EXPECT_FALSE(drives[0].readOnly);
  EXPECT_EQ(drives[1].letter, 'D');
  EXPECT_EQ(drives[1].hostDir, fs::canonical(d).string());
  EXPECT_TRUE(drives[1].readOnly);
}

// The blanks between a folder and its ":ro" are no part of the folder's name.
TEST(DriveMapTest, BlanksBeforeTheWriteProtectionMarkAreTrimmed) {
  test::TempDrives folders("C");
  const std::string c = folders.DriveDir('C').string();
  // Blanks or a tab may stand before ":ro", and blanks around the "=" are dropped as well.
  for (const std::string& setting : {"C=" + c + " :ro", "C=" + c + "\t:ro", "C = " + c + "  :ro ;"}) {
    SCOPED_TRACE(setting);
    const auto drives = ParseDriveMap(setting, "/");
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].hostDir, fs::canonical(c).string());
    EXPECT_TRUE(drives[0].readOnly);
  }
}

TEST(DriveMapTest, RelativeFoldersAndAnEmptySettingUseTheCurrentFolder) {
  test::TempDrives folders("C");
  const std::string root = folders.DriveDir('C').parent_path().string();
  // A relative folder is taken below the second argument: "E=C" maps drive E: to the folder C
  // inside root.
  const auto relative = ParseDriveMap("E=C", root);
  ASSERT_EQ(relative.size(), 1u);
  EXPECT_EQ(relative[0].hostDir, fs::canonical(folders.DriveDir('C')).string());

  // An empty or blank setting is no error: it gives one writable drive, C:, on the folder passed
  // in.
  for (const char* setting : {"", "  "}) {
    const auto drives = ParseDriveMap(setting, folders.DriveDir('C').string());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].hostDir, fs::canonical(folders.DriveDir('C')).string());
    EXPECT_FALSE(drives[0].readOnly);
  }
}

// Failures are std::invalid_argument, not DosError. Only the faulty entry is quoted: when C is
// given twice, it is the second one, "c=...".
TEST(DriveMapTest, BadEntriesAreNamedInTheMessage) {
  test::TempDrives folders("C");
  const std::string c = folders.DriveDir('C').string();
  folders.WriteHostFile('C', "FILE", "x");
  const struct {
    std::string setting;
    std::string entry;    // named in the message
    std::string problem;  // and what is wrong with it
  } cases[] = {
      {"C" + c, "C" + c, "LETTER=FOLDER"},
      {"1=" + c, "1=" + c, "letter"},
      {"CD=" + c, "CD=" + c, "letter"},
      {"=" + c, "=" + c, "letter"},
      {"C=" + c + ";c=" + c, "c=" + c, "twice"},
      {"D=", "D=", "no folder"},
      {"D=:ro", "D=:ro", "no folder"},
      {"D=" + c + "/MISSING", "D=" + c + "/MISSING", "does not exist"},
      {"D=" + c + "/FILE", "D=" + c + "/FILE", "not a folder"},
  };
  for (const auto& test : cases) {
    try {
      ParseDriveMap(test.setting, c);
      ADD_FAILURE() << test.setting << ": accepted";
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      // The quotes are part of the search, so the message must show the entry whole and not just
      // contain it within a longer text.
      EXPECT_NE(message.find("\"" + test.entry + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(test.problem), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace kv
