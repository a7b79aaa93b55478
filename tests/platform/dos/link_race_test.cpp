// A link put in the way between the check of a path and the host call that acts on
// it (as another user racing the setup in the target folder would) never leads the
// call outside the drive: the hook of the host files swaps it in at that very point.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/drives/temp_drives.h"
#include "support/host_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class LinkRace : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_.WriteHostFile('C', "KV/A.TXT", "inside");
    test::WriteFile(outside_.path() / "A.TXT", "outside");
    files_ = MakeHostDosFiles(drives_.mappings(), drives_.DriveDir('C').string(), [this](const std::string&) {
      if (swap_) std::exchange(swap_, nullptr)();
    });
  }

  // The folder C:\KV becomes a link to the folder outside the drive.
  void FolderBecomesALink() {
    fs::rename(drives_.HostPath('C', "KV"), drives_.HostPath('C', "KV.OLD"));
    fs::create_directory_symlink(outside_.path(), drives_.HostPath('C', "KV"));
  }
  // The file C:\KV\A.TXT becomes a link to the file outside the drive.
  void FileBecomesALink() {
    fs::remove(drives_.HostPath('C', "KV/A.TXT"));
    fs::create_symlink(outside_.path() / "A.TXT", drives_.HostPath('C', "KV/A.TXT"));
  }

  test::TempDrives drives_{"C"};
  test::TempDir outside_;
  std::unique_ptr<DosFiles> files_;
  std::function<void()> swap_;  // run once, at the next host call
};

TEST_F(LinkRace, NoCallFollowsALinkSwappedInAfterItsCheck) {
  struct Case {
    const char* what;
    std::function<void()> swap;
    std::function<void(DosFiles&)> call;
  };
  const auto write = [](const char* path, OpenMode mode) {
    return [path, mode](DosFiles& files) {
      const FileHandle file = files.Open(path, mode);
      if (mode == OpenMode::kBinary) {
        files.WriteAt(file, 1, "raced", 5);
      } else {
        files.WriteText(file, "raced", true);
      }
      files.Close(file);
    };
  };
  const auto folder = [this] { FolderBecomesALink(); };
  const auto file = [this] { FileBecomesALink(); };
  const auto pipe = [this] {
    fs::remove(drives_.HostPath('C', "KV/A.TXT"));
    ASSERT_EQ(::mkfifo(drives_.HostPath('C', "KV/A.TXT").c_str(), 0600), 0);
  };
  const Case cases[] = {
      {"a new file, its folder swapped", folder, write("C:\\KV\\NEW.TXT", OpenMode::kOutput)},
      {"a new binary file, its folder swapped", folder,
       write("C:\\KV\\NEW.TXT", OpenMode::kBinary)},
      {"an existing file truncated, its folder swapped", folder,
       write("C:\\KV\\A.TXT", OpenMode::kOutput)},
      {"an existing file truncated, itself swapped", file,
       write("C:\\KV\\A.TXT", OpenMode::kOutput)},
      {"an existing file appended to, itself swapped", file,
       write("C:\\KV\\A.TXT", OpenMode::kAppend)},
      {"an existing file written at a position, itself swapped", file,
       write("C:\\KV\\A.TXT", OpenMode::kBinary)},
      {"an existing file read, itself swapped", file,
       [](DosFiles& files) { files.Close(files.Open("C:\\KV\\A.TXT", OpenMode::kInput)); }},
      {"a directory made, its folder swapped", folder,
       [](DosFiles& files) { files.MakeDirectory("C:\\KV\\SUB"); }},
      {"a file deleted, its folder swapped", folder,
       [](DosFiles& files) { files.Delete("C:\\KV\\A.TXT"); }},
      {"a file renamed, its folder swapped", folder,
       [](DosFiles& files) { files.Rename("C:\\KV\\A.TXT", "C:\\KV\\B.TXT"); }},
      // Not a link, but no file either: the open must neither wait for a writer nor
      // take it for the file.
      {"an existing file read, a named pipe put in its place", pipe,
       [](DosFiles& files) { files.Close(files.Open("C:\\KV\\A.TXT", OpenMode::kInput)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drives_.DriveDir('C'));
    fs::create_directory(drives_.DriveDir('C'));
    drives_.WriteHostFile('C', "KV/A.TXT", "inside");
    swap_ = c.swap;
    EXPECT_THROW(c.call(*files_), DosError);
    EXPECT_FALSE(swap_) << "the hook was never called";
    EXPECT_EQ(test::EntriesBelow(outside_.path()), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(test::ReadFile(outside_.path() / "A.TXT"), "outside");
  }
}

// The same calls through links that stay on the drive, checked and unchanged, work.
// Folder links within the drive are followed for everything; a file link is read
// through, never written through.
TEST_F(LinkRace, LinksWithinTheDriveAreFollowedButAFileLinkIsNeverWrittenThrough) {
  drives_.WriteHostFile('C', "REAL/F.TXT", "real");
  fs::create_directory_symlink("REAL", drives_.HostPath('C', "ALIAS"));
  fs::create_symlink("../REAL/F.TXT", drives_.HostPath('C', "KV/L.TXT"));
  DosFiles& files = *files_;
  const FileHandle in = files.Open("C:\\KV\\L.TXT", OpenMode::kInput);
  std::string line;
  EXPECT_TRUE(files.ReadLine(in, &line));
  files.Close(in);
  EXPECT_EQ(line, "real");
  for (const OpenMode mode : {OpenMode::kOutput, OpenMode::kAppend}) {
    EXPECT_THROW(files.Open("C:\\KV\\L.TXT", mode), DosError);
  }
  const FileHandle binary = files.Open("C:\\KV\\L.TXT", OpenMode::kBinary);
  EXPECT_THROW(files.WriteAt(binary, 1, "x", 1), DosError);
  files.Close(binary);
  EXPECT_EQ(drives_.ReadHostFile('C', "REAL/F.TXT"), "real");
  const FileHandle viaFolder = files.Open("C:\\ALIAS\\NEW.TXT", OpenMode::kOutput);
  files.Close(viaFolder);
  files.MakeDirectory("C:\\ALIAS\\SUB");
  files.Rename("C:\\ALIAS\\NEW.TXT", "C:\\ALIAS\\SUB\\MOVED.TXT");
  EXPECT_TRUE(drives_.HostExists('C', "REAL/SUB/MOVED.TXT"));
  files.Delete("C:\\ALIAS\\SUB\\MOVED.TXT");
  EXPECT_FALSE(drives_.HostExists('C', "REAL/SUB/MOVED.TXT"));
  EXPECT_TRUE(fs::is_symlink(drives_.HostPath('C', "KV/L.TXT")));
}

}  // namespace
}  // namespace kv
