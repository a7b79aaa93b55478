// DOS paths on host folders: drives, case, 8.3 names, leaving a drive, protection.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/dos_error_check.h"
#include "support/drives/temp_drives.h"
#include "support/host_files.h"

namespace kv {
namespace {

using test::ExpectDosError;

namespace fs = std::filesystem;

// Creates or replaces the file through the DOS layer. Passing false leaves out the CR LF that
// WriteText adds on true, so the host file holds exactly the given text and the tests can compare
// bytes.
void WriteDos(DosFiles& files, const std::string& path, const std::string& text) {
  const FileHandle file = files.Open(path, OpenMode::kOutput);
  files.WriteText(file, text, false);
  files.Close(file);
}

// Reads a whole file back through the DOS layer. On a writable drive kBinary makes a missing file
// instead of failing, so a wrong path shows up as an empty string, not as an exception.
std::string ReadDos(DosFiles& files, const std::string& path) {
  const FileHandle file = files.Open(path, OpenMode::kBinary);
  std::string bytes(static_cast<std::size_t>(files.Length(file)), '\0');
  // DOS file positions count from 1, so reading Length bytes from 1 covers the whole file.
  files.ReadAt(file, 1, bytes.data(), bytes.size());
  files.Close(file);
  return bytes;
}

TEST(DosPathTest, ExistingEntriesAreUsedWhateverTheCaseAndNewOnesKeepTheCaseGiven) {
  test::TempDrives drives("C");
  drives.WriteHostFile('C', "Kv/Readme.Txt", "old");
  DosFiles& files = drives.files();

  // Ignoring case finds the host's Kv/Readme.Txt, and its bytes are replaced while the host
  // spelling stays.
  WriteDos(files, "C:\\KV\\README.TXT", "new");
  // The folder is matched as Kv, while notes.txt is new and takes its spelling from this call.
  WriteDos(files, "c:\\kV\\notes.txt", "notes");
  files.MakeDirectory("C:\\kv\\Sub");
  // On a host that tells case apart, a lookup that missed would have left a second folder beside
  // Kv.
  EXPECT_EQ(test::NamesIn(drives.DriveDir('C')), std::vector<std::string>{"Kv"});
  // Byte order puts upper case before lower case, hence notes.txt comes last.
  EXPECT_EQ(test::NamesIn(drives.HostPath('C', "Kv")), (std::vector<std::string>{"Readme.Txt", "Sub", "notes.txt"}));
  EXPECT_EQ(drives.ReadHostFile('C', "Kv/Readme.Txt"), "new");
  // Of two host names that differ in case only, the first in byte order is the file.
  drives.WriteHostFile('C', "Kv/README.TXT", "twin");
  // README.TXT sorts before Readme.Txt because E (0x45) comes before e (0x65) at the second
  // letter, so the twin hides the file that holds "new".
  EXPECT_EQ(ReadDos(files, "kv\\readme.txt"), "twin");
}

TEST(DosPathTest, ATrailingDotIsNoPartOfTheName) {
  test::TempDrives drives("C");
  // The dot has nothing after it, which means an empty extension, so "KV01." and "KV01" are the
  // same file.
  WriteDos(drives.files(), "KV01.", "x");
  EXPECT_TRUE(drives.HostExists('C', "KV01"));
  EXPECT_EQ(ReadDos(drives.files(), "kv01"), "x");
}

TEST(DosPathTest, NamesThatAreNot83AreRefusedAndNothingIsCreated) {
  test::TempDrives drives("C");
  // A name that only the host can hold: 12 letters before the dot, where DOS allows 8.
  drives.WriteHostFile('C', "LongFileName.txt", "host only");
  // Covers a base over 8 characters (NINECHARS has 9), an extension over 3 (TEXT has 4), a second
  // dot, an empty base (.PROFILE) and characters refused in a name, wildcards among them. The
  // control character and the A are separate literals because \x01A would be read as one hex
  // escape.
  for (const char* name : {"LONGFILENAME.TXT", "NINECHARS.TXT", "A.TEXT", "A.B.C", "A B.TXT", "A+B.TXT", "A;B",
                           "A[1].TXT", "A=B", "A\"B", "A|B", "A<B", "*.TXT", "A?", "\x01" "A", ".PROFILE"}) {
    // kOutput creates a missing file, so a name that slipped through would also show in the
    // listing at the end.
    ExpectDosError([&] { drives.files().Open(std::string("C:\\") + name, OpenMode::kOutput); },
                   DosErrorCode::kBadFileName, name, name);
  }
  ExpectDosError([&] { drives.files().MakeDirectory("C:\\LONGDIRNAME"); }, DosErrorCode::kBadFileName,
                 "C:\\LONGDIRNAME", "make directory");
  // The host file is there, yet the error is a bad name: long host names are neither matched nor
  // shortened.
  ExpectDosError([&] { drives.files().Open("C:\\LONGFILENAME.TXT", OpenMode::kInput); }, DosErrorCode::kBadFileName,
                 "LONGFILENAME.TXT", "open a host-only name");
  EXPECT_EQ(test::NamesIn(drives.DriveDir('C')), std::vector<std::string>{"LongFileName.txt"});
}

TEST(DosPathTest, DotDotAboveTheRootFails) {
  test::TempDrives drives("C");
  drives.MakeHostDir('C', "KV");
  drives.WriteHostFile('C', "TOP.TXT", "top");
  DosFiles& files = drives.files();
  files.ChangeDirectory("C:\\KV");
  EXPECT_EQ(ReadDos(files, "..\\TOP.TXT"), "top");
  // The dots are resolved step by step: KV, still KV, root, KV, root, and then TOP.TXT.
  EXPECT_EQ(ReadDos(files, "C:\\KV\\.\\..\\KV\\..\\TOP.TXT"), "top");
  // The first .. reaches the root and the second has nowhere to go. It must fail rather than stay
  // at the root, where TOP.TXT would be found.
  ExpectDosError([&] { files.Open("..\\..\\TOP.TXT", OpenMode::kInput); }, DosErrorCode::kPathNotFound,
                 "..\\..\\TOP.TXT", "relative");
  ExpectDosError([&] { files.Open("C:\\..\\C\\TOP.TXT", OpenMode::kOutput); }, DosErrorCode::kPathNotFound,
                 "C:\\..\\C\\TOP.TXT", "absolute");
  ExpectDosError([&] { files.ChangeDirectory("\\.."); }, DosErrorCode::kPathNotFound, "\\..", "chdir");
  // The failed ChangeDirectory must leave the current directory as the earlier call set it.
  EXPECT_EQ(files.CurrentDirectory(), "C:\\KV");
}

TEST(DosPathTest, LinksOutOfTheDriveFailAndWriteNothingOutside) {
  test::TempDrives drives("C");
  // Host folders that the DOS files under test have no drive for. Whatever changes here got out
  // through a link.
  test::TempDrives outside("X");
  outside.WriteHostFile('X', "SECRET.TXT", "outside");
  fs::create_symlink(outside.HostPath('X', "SECRET.TXT"), drives.HostPath('C', "LINK.TXT"));
  fs::create_symlink(outside.DriveDir('X'), drives.HostPath('C', "OUT"));
  // The target lies inside the drive but does not exist. A create that followed the link would
  // make NOWHERE, which the last check looks for.
  fs::create_symlink(drives.HostPath('C', "NOWHERE"), drives.HostPath('C', "DANGLE.TXT"));
  DosFiles& files = drives.files();
  // Reading through such a link is refused just like writing, so kInput is tried as well.
  for (const OpenMode mode : {OpenMode::kInput, OpenMode::kOutput, OpenMode::kAppend, OpenMode::kBinary}) {
    EXPECT_THROW(files.Open("LINK.TXT", mode), DosError);
    EXPECT_THROW(files.Open("OUT\\SECRET.TXT", mode), DosError);
    EXPECT_THROW(files.Open("OUT\\NEW.TXT", mode), DosError);
    EXPECT_THROW(files.Open("DANGLE.TXT", mode), DosError);
  }
  EXPECT_THROW(files.MakeDirectory("OUT\\NEWDIR"), DosError);
  files.Delete("LINK.TXT");  // the link itself goes, never what it leads to
  EXPECT_FALSE(fs::is_symlink(drives.HostPath('C', "LINK.TXT")));
  EXPECT_THROW(files.ChangeDirectory("OUT"), DosError);
  // A NEW.TXT or NEWDIR made through OUT would show up in this listing.
  EXPECT_EQ(test::NamesIn(outside.DriveDir('X')), std::vector<std::string>{"SECRET.TXT"});
  EXPECT_EQ(outside.ReadHostFile('X', "SECRET.TXT"), "outside");
  EXPECT_FALSE(drives.HostExists('C', "NOWHERE"));
}

TEST(DosPathTest, LinksWithinTheDriveWork) {
  test::TempDrives drives("C");
  drives.WriteHostFile('C', "REAL/FILE.TXT", "real");
  // The target is a folder on the same drive, so what decides is where a link ends, not that it is
  // a link.
  fs::create_symlink(drives.HostPath('C', "REAL"), drives.HostPath('C', "ALIAS"));
  EXPECT_EQ(ReadDos(drives.files(), "ALIAS\\FILE.TXT"), "real");
}

// A rename moves the link itself: into another folder a relative link would lead
// nowhere, and the rename would report a file that is not there.
TEST(DosPathTest, ALinkIsRenamedWithinItsFolderButNeverMovedToAnother) {
  test::TempDrives drives("C");
  drives.WriteHostFile('C', "REAL.TXT", "real");
  drives.WriteHostFile('C', "OTHER.TXT", "other");
  fs::create_directory(drives.HostPath('C', "SUB"));
  // The target is relative, so the host looks for it in the folder that holds the link: from SUB
  // it would mean SUB/REAL.TXT.
  fs::create_symlink("REAL.TXT", drives.HostPath('C', "LINK.TXT"));
  DosFiles& files = drives.files();

  ExpectDosError([&] { files.Rename("LINK.TXT", "SUB\\MOVED.TXT"); }, DosErrorCode::kAccessDenied, "LINK.TXT",
                 "a link into another folder");
  // The refused rename must leave the link in place and working, with nothing in SUB.
  EXPECT_EQ(ReadDos(files, "LINK.TXT"), "real");
  EXPECT_TRUE(test::NamesIn(drives.HostPath('C', "SUB")).empty());

  files.Rename("LINK.TXT", "NEWNAME.TXT");
  EXPECT_EQ(ReadDos(files, "NEWNAME.TXT"), "real");
  EXPECT_FALSE(files.Exists("LINK.TXT"));
  files.Rename("OTHER.TXT", "SUB\\OTHER.TXT");  // a normal file moves as ever
  EXPECT_EQ(ReadDos(files, "SUB\\OTHER.TXT"), "other");
}

TEST(DosPathTest, WriteProtectedDriveCanBeReadButRefusesEveryChange) {
  // The second argument names the write-protected drive. The host helpers can still fill D:
  // because they write to the host folder without going through the DOS layer.
  test::TempDrives drives("CD", "D");
  drives.WriteHostFile('D', "KV299.EXE", "MZprogram");
  drives.MakeHostDir('D', "SUB");
  DosFiles& files = drives.files();

  EXPECT_EQ(files.FindAll("D:\\*.EXE"), std::vector<std::string>{"KV299.EXE"});
  // Opening an existing file with kBinary changes nothing, so it is allowed. The same mode on the
  // missing NEW.DAT below would have to create it, and fails.
  const FileHandle file = files.Open("D:\\KV299.EXE", OpenMode::kBinary);  // reading itself from a CD
  char head[2];
  EXPECT_EQ(files.ReadAt(file, 1, head, 2), 2u);
  EXPECT_EQ(std::string(head, 2), "MZ");
  // The refusal comes from WriteAt itself. If it waited until the buffered bytes went to the host,
  // the caller would hear of it only later, at Close.
  ExpectDosError([&] { files.WriteAt(file, 1, "X", 1); }, DosErrorCode::kWriteProtected, "D:\\KV299.EXE",
                 "write at");
  files.Close(file);

  // Pairs the path that the error must name with a change to try. The loop runs them on one drive
  // without a reset, and the checks after it show that none left a trace.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"D:\\KV299.EXE", [&] { files.Open("D:\\KV299.EXE", OpenMode::kOutput); }},
      {"D:\\KV299.EXE", [&] { files.Open("D:\\KV299.EXE", OpenMode::kAppend); }},
      {"D:\\NEW.DAT", [&] { files.Open("D:\\NEW.DAT", OpenMode::kBinary); }},
      {"D:\\NEW.DAT", [&] { files.Open("D:\\NEW.DAT", OpenMode::kRandom, 16); }},
      {"D:\\SUB\\NEW.TXT", [&] { files.Open("D:\\SUB\\NEW.TXT", OpenMode::kOutput); }},
      {"D:\\KV299.EXE", [&] { files.Delete("D:\\KV299.EXE"); }},
      {"D:\\NEWDIR", [&] { files.MakeDirectory("D:\\NEWDIR"); }},
  };
  for (const auto& [path, change] : changes) ExpectDosError(change, DosErrorCode::kWriteProtected, path, path);
  EXPECT_EQ(test::NamesIn(drives.DriveDir('D')), (std::vector<std::string>{"KV299.EXE", "SUB"}));
  EXPECT_EQ(drives.ReadHostFile('D', "KV299.EXE"), "MZprogram");
}

TEST(DosPathTest, UnmappedDriveIsNotReady) {
  test::TempDrives drives("C");
  DosFiles& files = drives.files();
  // The error names the drive, not the whole path, and is the same for reading, for creating and
  // for a path without the backslash.
  ExpectDosError([&] { files.Open("Q:\\X.TXT", OpenMode::kInput); }, DosErrorCode::kDriveNotReady, "Q:", "open");
  ExpectDosError([&] { files.Open("Q:X.TXT", OpenMode::kOutput); }, DosErrorCode::kDriveNotReady, "Q:", "create");
  ExpectDosError([&] { files.MakeDirectory("Q:\\KV"); }, DosErrorCode::kDriveNotReady, "Q:", "mkdir");
  // Switching to a missing drive reports kInvalidDrive, where file access reports kDriveNotReady.
  // A text that is no drive letter, such as "1", gets kInvalidDrive too.
  ExpectDosError([&] { files.ChangeDrive("Q:"); }, DosErrorCode::kInvalidDrive, "Q:", "change drive");
  ExpectDosError([&] { files.ChangeDrive("1"); }, DosErrorCode::kInvalidDrive, "1", "change drive");
  // Exists answers false for a missing drive instead of throwing.
  EXPECT_FALSE(files.Exists("Q:\\*.*"));
  EXPECT_EQ(files.CurrentDrive(), "C:");
}

TEST(DosPathTest, EachDriveKeepsItsOwnCurrentDirectory) {
  test::TempDrives drives("CD");
  drives.WriteHostFile('C', "KV/C.TXT", "on c");
  drives.WriteHostFile('D', "Work/Deep/D.TXT", "on d");
  DosFiles& files = drives.files();
  EXPECT_EQ(files.CurrentDrive(), "C:");
  EXPECT_EQ(files.CurrentDirectory(), "C:\\");

  files.ChangeDirectory("KV\\");
  files.ChangeDirectory("D:\\work\\deep");  // another drive: C: stays current
  EXPECT_EQ(files.CurrentDirectory(), "C:\\KV");
  EXPECT_EQ(ReadDos(files, "C.TXT"), "on c");
  EXPECT_EQ(ReadDos(files, "D:D.TXT"), "on d");  // relative to D:'s own directory
  // The pattern is looked up in D:'s current directory, and the result is the bare name without
  // drive or folder.
  EXPECT_EQ(files.FindAll("D:*.TXT"), std::vector<std::string>{"D.TXT"});

  files.ChangeDrive("d");
  EXPECT_EQ(files.CurrentDrive(), "D:");
  // D:'s directory was set while C: was current and has been kept. The DOS side shows it in upper
  // case, while HostPathOf gives the host spelling Work/Deep.
  EXPECT_EQ(files.CurrentDirectory(), "D:\\WORK\\DEEP");
  EXPECT_EQ(files.HostPathOf("D.TXT"), drives.HostPath('D', "Work/Deep/D.TXT").string());
  files.ChangeDirectory("..");
  EXPECT_EQ(files.CurrentDirectory(), "D:\\WORK");
  files.ChangeDrive("C:");
  EXPECT_EQ(files.CurrentDirectory(), "C:\\KV");
  // The argument is relative, but the error carries the full DOS path. A file is refused with the
  // same code as a missing folder.
  ExpectDosError([&] { files.ChangeDirectory("C.TXT"); }, DosErrorCode::kPathNotFound, "C:\\KV\\C.TXT", "file");
  ExpectDosError([&] { files.ChangeDirectory("NOPE"); }, DosErrorCode::kPathNotFound, "C:\\KV\\NOPE", "missing");
}

TEST(DosPathTest, StartsInTheDeepestDriveHoldingTheHostFolder) {
  test::TempDrives drives("C");
  drives.MakeHostDir('C', "Deep/Work");
  std::vector<DriveMapping> mapping = drives.mappings();
  // E: is a folder inside C:, so the start folder could be C:\DEEP\WORK or E:\WORK. The drive
  // whose folder lies deeper wins.
  mapping.push_back({'E', drives.HostPath('C', "Deep").string(), false});
  auto files = MakeHostDosFiles(mapping, drives.HostPath('C', "Deep/Work").string());
  EXPECT_EQ(files->CurrentDrive(), "E:");
  EXPECT_EQ(files->CurrentDirectory(), "E:\\WORK");

  test::TempDrives elsewhere("X");
  // A start folder outside the mapped drives has no DOS path, so no DosFiles is made.
  EXPECT_THROW(MakeHostDosFiles(drives.mappings(), elsewhere.DriveDir('X').string()), std::invalid_argument);
}

// The message names the folder, the one drive and what DOS cannot take of the name.
TEST(DosPathTest, ACurrentFolderDosCannotNameIsRefusedWithItsReason) {
  // The reason quotes just the part of the path that fails, so OK is not mentioned in the last
  // case. The euro sign is not in code page 437, while the accented name fails on its form alone.
  const struct {
    const char* folder;
    const char* reason;
  } cases[] = {
      {"Long folder name", "on drive C: (\"Long folder name\" is not a DOS 8.3 name)"},
      {"caf\u00e9 au lait", "on drive C: (\"caf\u00e9 au lait\" is not a DOS 8.3 name)"},  // CP437 has the e acute
      {"\u20ac", "on drive C: (\"\u20ac\" has characters outside code page 437)"},
      {"OK/\u4e2d", "on drive C: (\"\u4e2d\" has characters outside code page 437)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.folder);
    test::TempDrives drives("C");
    drives.MakeHostDir('C', test.folder);
    try {
      MakeHostDosFiles(drives.mappings(), drives.HostPath('C', test.folder).string());
      ADD_FAILURE() << "a folder DOS cannot name became current";
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(drives.HostPath('C', test.folder).string() + " has no DOS path"), std::string::npos)
          << message;
      EXPECT_NE(message.find(test.reason), std::string::npos) << message;
      // A doubled colon would mean that one was added to a drive name that already had it.
      EXPECT_EQ(message.find("C::"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace kv
