// Host folders that hold one DOS name in two letter cases (KV.EXE and kv.exe): DOS
// sees the first in byte order, and a replace of it (delete, then rename the new copy
// into the name) must end with the new copy under the name, never with the old one
// gone and the new one left under its temporary name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/drives/temp_drives.h"
#include "support/host_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// As the extraction of a package entry replaces a file.
void Replace(DosFiles& files, const std::string& path, const std::string& temporary, const std::string& bytes) {
  const FileHandle file = files.Open(temporary, OpenMode::kBinary);
  files.WriteAt(file, 1, bytes.data(), bytes.size());
  files.Close(file);
  files.Delete(path);
  files.Rename(temporary, path);
}

TEST(CaseTwinTest, AReplaceOfANameHeldInSeveralCasesEndsWithTheNewCopyUnderTheName) {
  struct Case {
    const char* what;
    std::vector<std::string> hostNames;  // the first in byte order is the one DOS sees
  };
  const Case cases[] = {
      {"upper and lower case", {"KV.EXE", "kv.exe"}},
      {"three cases", {"KV.EXE", "Kv.Exe", "kv.exe"}},
      {"mixed cases only", {"Kv.exe", "kV.EXE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDrives drives("C");
    for (const std::string& name : c.hostNames) drives.WriteHostFile('C', "KV/" + name, "old " + name);
    DosFiles& files = drives.files();
    Replace(files, "C:\\KV\\KV.EXE", "C:\\KV\\KVNEW.$$$", "the new copy");
    EXPECT_EQ(test::NamesIn(drives.HostPath('C', "KV")), std::vector<std::string>{"KV.EXE"});
    EXPECT_EQ(drives.ReadHostFile('C', "KV/KV.EXE"), "the new copy");
    EXPECT_EQ(files.FindAll("C:\\KV\\*.*"), std::vector<std::string>{"KV.EXE"});
  }
}

TEST(CaseTwinTest, ADeleteOfANameHeldInSeveralCasesFreesTheName) {
  test::TempDrives drives("C");
  drives.WriteHostFile('C', "TOBREK.PAK", "copied in");
  drives.WriteHostFile('C', "tobrek.pak", "left by a run");
  drives.WriteHostFile('C', "other.txt", "kept");
  DosFiles& files = drives.files();
  files.Delete("tobrek.pak");
  EXPECT_FALSE(files.Exists("TOBREK.PAK"));
  EXPECT_EQ(test::NamesIn(drives.DriveDir('C')), std::vector<std::string>{"other.txt"});
}

// A twin that is a folder or read-only cannot go with the name, so nothing goes: the
// replace fails before the old file is touched.
TEST(CaseTwinTest, ATwinThatCannotGoKeepsTheDeleteFromStarting) {
  struct Case {
    const char* what;
    bool folder;
  };
  for (const Case& c : {Case{"a folder", true}, Case{"a read-only file", false}}) {
    SCOPED_TRACE(c.what);
    test::TempDrives drives("C");
    drives.WriteHostFile('C', "KV/KV.EXE", "old");
    if (c.folder) {
      drives.MakeHostDir('C', "KV/kv.exe");
    } else {
      drives.WriteHostFile('C', "KV/kv.exe", "twin");
      fs::permissions(drives.HostPath('C', "KV/kv.exe"), fs::perms::owner_write, fs::perm_options::remove);
    }
    DosFiles& files = drives.files();
    try {
      Replace(files, "C:\\KV\\KV.EXE", "C:\\KV\\KVNEW.$$$", "new");
      ADD_FAILURE() << "the replace went through";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), DosErrorCode::kAccessDenied);
      EXPECT_EQ(error.path(), "C:\\KV\\KV.EXE");
      EXPECT_NE(error.reason().find("kv.exe"), std::string::npos) << error.what();
    }
    EXPECT_EQ(drives.ReadHostFile('C', "KV/KV.EXE"), "old");
    EXPECT_EQ(test::NamesIn(drives.HostPath('C', "KV")), (std::vector<std::string>{"KV.EXE", "KVNEW.$$$", "kv.exe"}));
  }
}

}  // namespace
}  // namespace kv
