// DOS device names on host folders: NUL is the null device wherever it is named, the
// other devices are never ready, and no host file is ever made or found for one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_devices.h"
#include "platform/dos_names.h"
#include "support/dos_error_check.h"
#include "support/drives/temp_drives.h"
#include "support/host_files.h"

namespace kv {
namespace {

using test::ExpectDosError;

namespace fs = std::filesystem;

// Case is ignored and only the part before the dot counts: "nul.txt" is the null device, while
// "TXT.NUL" and "NUL1.TXT" are plain names. The table also pins the edges of the numbered devices:
// COM1, COM4, LPT1 and LPT3 are in, COM0, COM5 and LPT4 are out.
TEST(DeviceNameTest, NamesAreJudgedByTheirNameFieldAlone) {
  struct Case {
    const char* name;
    dos::DosDevice device;
  };
  const Case cases[] = {
      {"NUL", dos::DosDevice::kNull},     {"nul.txt", dos::DosDevice::kNull},  {"Nul.", dos::DosDevice::kNull},
      {"CON", dos::DosDevice::kOther},    {"con.log", dos::DosDevice::kOther}, {"PRN.DOC", dos::DosDevice::kOther},
      {"AUX", dos::DosDevice::kOther},    {"CLOCK$", dos::DosDevice::kOther},  {"clock$.x", dos::DosDevice::kOther},
      {"COM1", dos::DosDevice::kOther},   {"com4.1", dos::DosDevice::kOther},  {"LPT1", dos::DosDevice::kOther},
      {"LPT3.PRN", dos::DosDevice::kOther},
      {"COM5", dos::DosDevice::kNone},    {"LPT4", dos::DosDevice::kNone},     {"COM0", dos::DosDevice::kNone},
      {"NULL", dos::DosDevice::kNone},    {"NUL1.TXT", dos::DosDevice::kNone}, {"CONFIG.SYS", dos::DosDevice::kNone},
      {"TXT.NUL", dos::DosDevice::kNone}, {"CLOCK", dos::DosDevice::kNone},    {"AUXI", dos::DosDevice::kNone},
  };
  for (const Case& c : cases) {
    const auto fields = dos::ParseName(c.name);
    // ParseName's result can be empty, so this check must be the fatal kind: the next line
    // dereferences it.
    ASSERT_TRUE(fields) << c.name;
    EXPECT_EQ(dos::DeviceOf(*fields), c.device) << c.name;
  }
  // The device's name comes back in upper case and without the extension that was given.
  EXPECT_EQ(dos::DeviceNameOf(*dos::ParseName("clock$.x")), "CLOCK$");
}

// Writes vanish and reads find the end at once, in every mode, on any drive (a
// write-protected one too) and in any folder that exists.
TEST(DeviceNameTest, NulIsTheNullDeviceAndLeavesNoHostFile) {
  // The second argument lists the write-protected drives, so D:\NUL in the loop shows that writing
  // to the null device needs no writable drive.
  test::TempDrives drives("CD", "D");
  drives.MakeHostDir('C', "KV");
  DosFiles& files = drives.files();
  files.ChangeDirectory("C:\\KV");
  // Taken once KV is there, so the comparison at the end fails on anything the opens and writes
  // below add to the host folder.
  const std::vector<std::string> before = test::EntriesBelow(drives.DriveDir('C'));
  for (const char* path : {"NUL", "nul", "NUL.TXT", "C:\\KV\\nul", "C:\\Nul.Log", "..\\NUL.$$$", "D:\\NUL"}) {
    SCOPED_TRACE(path);
    for (const OpenMode mode : {OpenMode::kOutput, OpenMode::kAppend}) {
      const FileHandle file = files.Open(path, mode);
      files.WriteText(file, "the export", true);
      // Eleven bytes and a line end have just been written; the length stays 0 because nothing is
      // kept.
      EXPECT_EQ(files.Length(file), 0);
      files.Close(file);
    }
    for (const OpenMode mode : {OpenMode::kBinary, OpenMode::kRandom}) {
      const FileHandle file = files.Open(path, mode, 16);
      const std::string record(16, 'r');
      files.WriteAt(file, 1, record.data(), record.size());
      // In a disk file, record 3 of 16 bytes would start at position 33 and bring the length to
      // 48. Here the length checked below must still be 0.
      files.WriteRecord(file, 3, record.data());
      // Filled with 'x' so that the check below can tell a buffer cleared by ReadAt from one it
      // left alone.
      std::string back(16, 'x');
      EXPECT_EQ(files.ReadAt(file, 1, back.data(), back.size()), 0u);
      EXPECT_EQ(back, std::string(16, '\0'));
      EXPECT_EQ(files.Length(file), 0);
      files.Close(file);
    }
    const FileHandle input = files.Open(path, OpenMode::kInput);
    // The old text must go even though ReadLine returns false, so a caller never mistakes the
    // previous line for a new one.
    std::string line = "stale";
    EXPECT_FALSE(files.ReadLine(input, &line));
    EXPECT_EQ(line, "");
    files.Close(input);
    // NUL can be opened, yet neither Exists nor FindAll reports it as a file.
    EXPECT_FALSE(files.Exists(path));
    EXPECT_TRUE(files.FindAll(path).empty());
  }
  EXPECT_EQ(test::EntriesBelow(drives.DriveDir('C')), before);
  EXPECT_TRUE(fs::is_empty(drives.DriveDir('D')));
}

TEST(DeviceNameTest, OtherDevicesAreNotReadyInEveryModeAndLeaveNoHostFile) {
  test::TempDrives drives("C");
  drives.MakeHostDir('C', "KV");
  DosFiles& files = drives.files();
  for (const char* path : {"CON", "con.txt", "C:\\KV\\PRN", "AUX.LOG", "CLOCK$", "COM1", "com2.dat", "COM3", "COM4",
                           "LPT1", "LPT2.PRN", "C:\\KV\\lpt3"}) {
    for (const OpenMode mode :
         {OpenMode::kInput, OpenMode::kOutput, OpenMode::kAppend, OpenMode::kBinary, OpenMode::kRandom}) {
      ExpectDosError([&] { files.Open(path, mode); }, DosErrorCode::kDriveNotReady, "", path);
    }
    // Opened once more only to look at the reason text. A missing exception would pass unnoticed
    // here, but the loop above has already demanded one for kOutput.
    try {
      files.Open(path, OpenMode::kOutput);
    } catch (const DosError& error) {
      EXPECT_NE(error.reason().find("device not ready"), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(test::EntriesBelow(drives.DriveDir('C')), std::vector<std::string>{"KV"});
}

// A host file that DOS would take for a device is out of reach, as on DOS no file of
// such a name can be: not found, not read, not written, not deleted.
TEST(DeviceNameTest, HostFilesNamedLikeDevicesAreNeverFoundNorTouched) {
  test::TempDrives drives("C");
  // Written straight into the host folder, past DosFiles, which would not make files of these
  // names itself.
  drives.WriteHostFile('C', "nul.txt", "host file");
  drives.WriteHostFile('C', "CON", "host file");
  drives.WriteHostFile('C', "KV.EXE", "MZ");
  drives.MakeHostDir('C', "LPT1");
  DosFiles& files = drives.files();
  EXPECT_EQ(files.FindAll("*.*"), std::vector<std::string>{"KV.EXE"});
  // A "*" without a dot matches names without an extension. CON would be such a match, so the
  // empty result shows that it is held back.
  EXPECT_EQ(files.FindAll("*"), std::vector<std::string>{});
  EXPECT_FALSE(files.Exists("NUL.TXT"));
  EXPECT_FALSE(files.Exists("CON"));

  // The open reaches the null device and not the host's nul.txt, whose content is compared at the
  // end of the test.
  const FileHandle nul = files.Open("NUL.TXT", OpenMode::kOutput);
  files.WriteText(nul, "over it", true);
  files.Close(nul);
  const FileHandle read = files.Open("nul.txt", OpenMode::kInput);
  std::string line;
  // The host file does hold a line, so an immediate end shows that the null device was read.
  EXPECT_FALSE(files.ReadLine(read, &line));
  files.Close(read);
  ExpectDosError([&] { files.Open("CON", OpenMode::kInput); }, DosErrorCode::kDriveNotReady, "C:\\CON", "CON");
  // The host has a folder LPT1, but to DOS paths it does not exist, neither as a current directory
  // nor as a step on the way to A.TXT.
  ExpectDosError([&] { files.ChangeDirectory("LPT1"); }, DosErrorCode::kPathNotFound, "LPT1", "chdir");
  ExpectDosError([&] { files.Open("LPT1\\A.TXT", OpenMode::kOutput); }, DosErrorCode::kPathNotFound, "LPT1", "in it");
  EXPECT_FALSE(files.IsDirectory("LPT1"));
  EXPECT_EQ(drives.ReadHostFile('C', "nul.txt"), "host file");
  EXPECT_EQ(drives.ReadHostFile('C', "CON"), "host file");
  EXPECT_TRUE(fs::is_empty(drives.HostPath('C', "LPT1")));
}

TEST(DeviceNameTest, FileCallsOnADeviceAreRefusedAndADeviceInAMissingFolderIsNotFound) {
  test::TempDrives drives("C");
  drives.WriteHostFile('C', "A.TXT", "a");
  DosFiles& files = drives.files();
  for (const char* device : {"NUL", "CON.TXT", "LPT1"}) {
    const std::string path = std::string("C:\\") + device;
    ExpectDosError([&] { files.Delete(path); }, DosErrorCode::kAccessDenied, path, "delete");
    ExpectDosError([&] { files.MakeDirectory(path); }, DosErrorCode::kAccessDenied, path, "mkdir");
    ExpectDosError([&] { files.Rename(path, "C:\\B.TXT"); }, DosErrorCode::kAccessDenied, path, "rename from");
    ExpectDosError([&] { files.Rename("C:\\A.TXT", path); }, DosErrorCode::kAccessDenied, path, "rename to");
    ExpectDosError([&] { files.HostPathOf(path); }, DosErrorCode::kFileNotFound, path, "host path");
    // The folder is checked before the device: even NUL, which opens for output in a folder that
    // exists, fails with kPathNotFound here.
    ExpectDosError([&] { files.Open("C:\\NOSUCH\\" + std::string(device), OpenMode::kOutput); },
                   DosErrorCode::kPathNotFound, "NOSUCH", "missing folder");
  }
  // A.TXT is still there after the refused renames, and neither B.TXT nor a device name has
  // appeared.
  EXPECT_EQ(test::EntriesBelow(drives.DriveDir('C')), std::vector<std::string>{"A.TXT"});
}

}  // namespace
}  // namespace kv
