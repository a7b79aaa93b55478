// Nothing is written through a link: Create New refuses any name that is there (or
// appears at the last moment), writing opens refuse a symbolic link and a file with a
// second name, and a delete removes the link itself. What the link leads to, on the
// drive or outside it, keeps every byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_file_guards.h"
#include "support/drives/temp_drives.h"
#include "support/host_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class Links : public ::testing::Test {
 public:
  // The ways a name can lead elsewhere, each put at `name` on drive C.
  void HardLinkOutside(const std::string& name) const { fs::create_hard_link(Outside(), At(name)); }
  void SymlinkToUserFile(const std::string& name) const { fs::create_symlink(At("USER.TXT"), At(name)); }
  void SymlinkOutside(const std::string& name) const { fs::create_symlink(Outside(), At(name)); }

 protected:
  void SetUp() override {
    drives_.WriteHostFile('C', "USER.TXT", "the user's file");
    test::WriteFile(outside_.path() / "SECRET.TXT", "outside");
    files_ = MakeHostDosFiles(drives_.mappings(), drives_.DriveDir('C').string(), [this](const std::string&) {
      if (race_) std::exchange(race_, nullptr)();
    });
  }

  fs::path At(const std::string& name) const { return drives_.HostPath('C', name); }
  fs::path Outside() const { return outside_.path() / "SECRET.TXT"; }
  void ExpectLinkedFilesUntouched() const {
    EXPECT_EQ(test::ReadFile(Outside()), "outside");
    EXPECT_EQ(drives_.ReadHostFile('C', "USER.TXT"), "the user's file");
  }

  test::TempDrives drives_{"C"};
  test::TempDir outside_;
  std::unique_ptr<DosFiles> files_;
  std::function<void()> race_;  // run once, right before the next host call
};

using Place = void (Links::*)(const std::string&) const;

struct LinkCase {
  const char* what;
  Place place;
};

constexpr LinkCase kLinkCases[] = {
    {"a hard link to a file outside the drive", &Links::HardLinkOutside},
    {"a symbolic link to a file of the drive", &Links::SymlinkToUserFile},
    {"a symbolic link out of the drive", &Links::SymlinkOutside},
};

TEST_F(Links, CreateNewRefusesEveryNameThatIsThere) {
  const struct {
    const char* what;
    std::function<void()> put;
  } cases[] = {
      {"a file", [this] { drives_.WriteHostFile('C', "WORK.TMP", "old"); }},
      {"a file in another letter case", [this] { drives_.WriteHostFile('C', "work.tmp", "old"); }},
      {"a folder", [this] { drives_.MakeHostDir('C', "WORK.TMP"); }},
      {"a link that leads nowhere", [this] { fs::create_symlink(At("NOWHERE"), At("WORK.TMP")); }},
      {"a hard link out of the drive", [this] { HardLinkOutside("WORK.TMP"); }},
      {"a symbolic link out of the drive", [this] { SymlinkOutside("WORK.TMP"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& item : fs::directory_iterator(drives_.DriveDir('C'))) {
      if (item.path().filename() != "USER.TXT") fs::remove_all(item.path());
    }
    c.put();
    try {
      files_->CreateNew("C:\\WORK.TMP", OpenMode::kBinary);
      ADD_FAILURE() << "made over what was there";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), DosErrorCode::kFileExists);
      EXPECT_EQ(error.path(), "C:\\WORK.TMP");
    }
    ExpectLinkedFilesUntouched();
  }
}

// The name taken between the look-up and the create, as another program racing the
// setup would: the create fails and nothing is written into what appeared.
TEST_F(Links, ANameThatAppearsAsItIsMadeIsNeverOpened) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    fs::remove(At("KVNEW.$$$"));
    race_ = [this, &c] { (this->*c.place)("KVNEW.$$$"); };
    try {
      OpenDosFile made(*files_, "C:\\KVNEW.$$$", OpenMode::kBinary, kMadeAnew);
      files_->WriteAt(made.get(), 1, "package bytes", 13);
      ADD_FAILURE() << "wrote into the name that appeared";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), DosErrorCode::kFileExists) << error.what();
    }
    EXPECT_FALSE(race_) << "the race never ran";
    ExpectLinkedFilesUntouched();
  }
}

// A work file made anew where a link is: the link goes, a file of our own takes its
// name, and what the link led to keeps its bytes.
TEST_F(Links, MadeAnewRemovesTheLinkAndWritesAFileOfItsOwn) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    fs::remove(At("kvsetup.ins"));
    (this->*c.place)("kvsetup.ins");
    {
      OpenDosFile made(*files_, "C:\\kvsetup.ins", OpenMode::kOutput, kMadeAnew);
      files_->WriteText(made.get(), "C:\\KV\\", true);
      made.Close();
    }
    struct stat info {};
    ASSERT_EQ(::lstat(At("kvsetup.ins").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(drives_.ReadHostFile('C', "kvsetup.ins"), "C:\\KV\\\r\n");
    ExpectLinkedFilesUntouched();
  }
}

// Made anew in one look-up of the name: the names DOS takes for it in any letter case
// all go, and something that is no file there is named and stays.
TEST_F(Links, MadeAnewTakesTheNameFromEveryCaseTwinAndNamesAFolderInTheWay) {
  drives_.WriteHostFile('C', "kv06.dat", "an old hand-off");
  drives_.WriteHostFile('C', "KV06.DAT", "its twin");
  {
    OpenDosFile made(*files_, "C:\\kv06.dat", OpenMode::kOutput, kMadeAnew);
    files_->WriteText(made.get(), "C:\\KV", true);
    made.Close();
  }
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(drives_.DriveDir('C'))) {
    const std::string name = item.path().filename().string();
    if (name == "kv06.dat" || name == "KV06.DAT") names.push_back(name);
  }
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(drives_.ReadHostFile('C', names.front()), "C:\\KV\r\n");

  fs::create_directory(At("kvsetup.dec"));
  try {
    OpenDosFile made(*files_, "C:\\kvsetup.dec", OpenMode::kOutput, kMadeAnew);
    ADD_FAILURE() << "a file was made where a folder is";
  } catch (const DosError& error) {
    EXPECT_EQ(error.code(), DosErrorCode::kAccessDenied) << error.what();
    EXPECT_NE(std::string(error.what()).find("is a directory"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(At("kvsetup.dec")));
}

// An export appends to a file of the user's, and so never to one behind a link, nor
// empties one; reading through a link stays as it was.
TEST_F(Links, WritingOpensRefuseALinkAndReadingFollowsOneOnTheDrive) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    fs::remove(At("EXPORT.TXT"));
    (this->*c.place)("EXPORT.TXT");
    for (const OpenMode mode : {OpenMode::kOutput, OpenMode::kAppend}) {
      try {
        files_->Open("C:\\EXPORT.TXT", mode);
        ADD_FAILURE() << "opened for writing";
      } catch (const DosError& error) {
        EXPECT_EQ(error.path(), "C:\\EXPORT.TXT");
      }
    }
    try {
      const FileHandle binary = files_->Open("C:\\EXPORT.TXT", OpenMode::kBinary);
      EXPECT_THROW(files_->WriteAt(binary, 1, "x", 1), DosError);
      files_->Close(binary);
    } catch (const DosError&) {
      // A link out of the drive is not opened at all.
    }
    ExpectLinkedFilesUntouched();
  }
  SymlinkToUserFile("LINK.TXT");
  const FileHandle in = files_->Open("C:\\LINK.TXT", OpenMode::kInput);
  std::string line;
  EXPECT_TRUE(files_->ReadLine(in, &line));
  files_->Close(in);
  EXPECT_EQ(line, "the user's file");
}

// A hard link put in place of a file after its check is not emptied by an output
// open, which empties only the file it checked.
TEST_F(Links, AnOutputOpenEmptiesNoHardLinkPutInPlaceOfTheFile) {
  drives_.WriteHostFile('C', "OWN.TXT", "own");
  race_ = [this] {
    fs::remove(At("OWN.TXT"));
    HardLinkOutside("OWN.TXT");
  };
  EXPECT_THROW(files_->Open("C:\\OWN.TXT", OpenMode::kOutput), DosError);
  EXPECT_FALSE(race_);
  ExpectLinkedFilesUntouched();
}

TEST_F(Links, ADeleteRemovesTheLinkItselfWhereverItLeads) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    (this->*c.place)("GONE.TXT");
    files_->Delete("C:\\GONE.TXT");
    EXPECT_FALSE(fs::exists(fs::symlink_status(At("GONE.TXT"))));
    ExpectLinkedFilesUntouched();
  }
  drives_.MakeHostDir('C', "FOLDER.TMP");
  ASSERT_EQ(::mkfifo(At("PIPE.TMP").c_str(), 0600), 0);
  for (const auto& [name, said] : {std::pair{"C:\\FOLDER.TMP", "is a directory, not a file"},
                                   std::pair{"C:\\PIPE.TMP", "is a named pipe, not a file"}}) {
    try {
      files_->Delete(name);
      ADD_FAILURE() << name << " deleted";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), DosErrorCode::kAccessDenied);
      EXPECT_EQ(error.reason(), said);
    }
  }
}

}  // namespace
}  // namespace kv
