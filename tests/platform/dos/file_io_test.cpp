// Reading and writing DOS files: positions, records, text lines and the errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/drives/temp_drives.h"

namespace kv {
namespace {

// The test framework builds a new fixture for each test, so every test starts with an empty drive
// C: and its own handles.
class FileIoTest : public ::testing::Test {
 protected:
  DosFiles& files() { return drives_.files(); }
  test::TempDrives drives_{"C"};
};

TEST_F(FileIoTest, BinaryPositionsCountFromOneAndWritesPastTheEndExtend) {
  const FileHandle file = files().Open("C:\\DATA.BIN", OpenMode::kBinary);
  EXPECT_EQ(files().Length(file), 0);
  // HELLO takes positions 1 to 5 and XY takes 8 and 9, which leaves 6 and 7 as the gap and makes
  // the length 9.
  files().WriteAt(file, 1, "HELLO", 5);
  files().WriteAt(file, 8, "XY", 2);  // a gap of two bytes, zero-filled
  EXPECT_EQ(files().Length(file), 9);
  files().WriteAt(file, 2, "a", 1);  // overwrites in place

  char buffer[6];
  // The '#' filler shows that ReadAt also clears the part of the buffer it has no data for.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(files().ReadAt(file, 7, buffer, sizeof buffer), 3u);  // fewer at the end
  // Position 7 is the second byte of the gap, followed by X and Y; the last three bytes lie past
  // the end and are zeroed. The explicit length keeps the string from ending at its first zero.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("\0XY\0\0\0", 6));
  std::memset(buffer, '#', sizeof buffer);
  // Reading wholly past the end is no error: the count is 0 and the buffer is cleared.
  EXPECT_EQ(files().ReadAt(file, 100, buffer, sizeof buffer), 0u);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(6, '\0'));
  files().Close(file);
  EXPECT_EQ(drives_.ReadHostFile('C', "DATA.BIN"), std::string("HaLLO\0\0XY", 9));
}

// Binary mode opens without truncating, unlike kOutput.
TEST_F(FileIoTest, BinaryOpenKeepsAnExistingFile) {
  drives_.WriteHostFile('C', "KEEP.BIN", "content");
  const FileHandle file = files().Open("KEEP.BIN", OpenMode::kBinary);
  EXPECT_EQ(files().Length(file), 7);
  files().Close(file);
  EXPECT_EQ(drives_.ReadHostFile('C', "KEEP.BIN"), "content");
}

TEST_F(FileIoTest, RecordsAreNumberedFromOne) {
  const FileHandle file = files().Open("C:\\REC.DAT", OpenMode::kRandom, 4);
  // Record n starts at position (n - 1) * 4 + 1, so record 3 fills 9 to 12. Writing it first makes
  // the file 12 bytes long and leaves record 2 as a gap.
  files().WriteRecord(file, 3, "CCCC");
  files().WriteRecord(file, 1, "AAAA");
  EXPECT_EQ(files().Length(file), 12);
  // ReadRecord is given no size, so the buffer must hold the record length from Open, here 4.
  char record[4];
  // A record never written but inside the file reads as four zero bytes, while record 4, past the
  // end, gives a count of 0.
  EXPECT_EQ(files().ReadRecord(file, 2, record), 4u);
  EXPECT_EQ(std::string(record, 4), std::string(4, '\0'));
  EXPECT_EQ(files().ReadRecord(file, 3, record), 4u);
  EXPECT_EQ(std::string(record, 4), "CCCC");
  EXPECT_EQ(files().ReadRecord(file, 4, record), 0u);
  files().Close(file);
  EXPECT_EQ(drives_.ReadHostFile('C', "REC.DAT"), std::string("AAAA\0\0\0\0CCCC", 12));
}

// The last argument of WriteText says whether CR LF follows. " 5 " is written without it, so the
// empty text after it only ends that line.
TEST_F(FileIoTest, TextLinesEndInCrLfAndReadBackWhateverTheLineEnd) {
  FileHandle file = files().Open("OUT.TXT", OpenMode::kOutput);
  files().WriteText(file, "first", true);
  files().WriteText(file, " 5 ", false);
  files().WriteText(file, "", true);
  files().Close(file);
  file = files().Open("OUT.TXT", OpenMode::kAppend);
  files().WriteText(file, "added", true);
  files().Close(file);
  EXPECT_EQ(drives_.ReadHostFile('C', "OUT.TXT"), "first\r\n 5 \r\nadded\r\n");

  // Output truncates what was there.
  file = files().Open("OUT.TXT", OpenMode::kOutput);
  // Nothing was written, so it is the open itself that empties the file.
  files().Close(file);
  EXPECT_EQ(drives_.ReadHostFile('C', "OUT.TXT"), "");

  // CR LF, a lone LF and a lone CR each end a line. After "cr" the first CR ends it and the CR LF
  // behind gives an empty line. Byte 1A ends the text, so "last" is returned and the rest is not.
  drives_.WriteHostFile('C', "IN.TXT", std::string("crlf\r\nlf\ncr\r\r\nlast\x1Aignored\r\n"));
  file = files().Open("IN.TXT", OpenMode::kInput);
  std::vector<std::string> lines;
  std::string line;
  while (files().ReadLine(file, &line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"crlf", "lf", "cr", "", "last"}));
  // The end is lasting: a further call returns false again.
  EXPECT_FALSE(files().ReadLine(file, &line));
  files().Close(file);
}

// A line end closes a line and does not open another: "one\r\n" is one line, "one\r\n\r\n" is two.
// A file that is empty or starts with byte 1A has none.
TEST_F(FileIoTest, TextEndsWithoutAnExtraEmptyLine) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"one\r\n\r\n", {"one", ""}},
      {"one\r", {"one"}},
      {"\x1A", {}},
  };
  for (const auto& test : cases) {
    drives_.WriteHostFile('C', "T.TXT", test.bytes);
    const FileHandle file = files().Open("T.TXT", OpenMode::kInput);
    std::vector<std::string> lines;
    std::string line;
    while (files().ReadLine(file, &line)) lines.push_back(line);
    files().Close(file);
    // PrintToString makes the control characters visible in a failure message.
    EXPECT_EQ(lines, test.lines) << testing::PrintToString(test.bytes);
  }
}

TEST_F(FileIoTest, LongTextIsReadAcrossBufferEdges) {
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    // Zero to six 'x' before the number vary the line length ("0", "x1", "xx2"), so line ends fall
    // at shifting offsets. The file comes to 25,884 bytes.
    expected.push_back(std::string(static_cast<std::size_t>(i % 7), 'x') + std::to_string(i));
    bytes += expected.back() + "\r\n";
  }
  drives_.WriteHostFile('C', "BIG.TXT", bytes);
  const FileHandle file = files().Open("BIG.TXT", OpenMode::kInput);
  std::vector<std::string> lines;
  std::string line;
  while (files().ReadLine(file, &line)) lines.push_back(line);
  files().Close(file);
  EXPECT_EQ(lines, expected);
}

TEST_F(FileIoTest, FailuresNameTheDosPathAndSayWhatWentWrong) {
  drives_.MakeHostDir('C', "KV/DIR");
  drives_.WriteHostFile('C', "KV/HERE.TXT", "x");
  files().ChangeDirectory("C:\\KV");
  // Stays open through all the cases, since the "write to input" and "position 0" rows use it, and
  // is closed after the loop.
  const FileHandle text = files().Open("HERE.TXT", OpenMode::kInput);
  const struct {
    const char* what;
    std::function<void()> operation;
    DosErrorCode code;
    // Looked for anywhere in the message, so a row may give just the path. Names are given
    // relative to C:\KV but must be reported in full, in the caller's case: "dir" stays "dir"
    // though the folder is DIR.
    const char* text;
  } cases[] = {
      {"open missing", [&] { files().Open("MISSING.TXT", OpenMode::kInput); }, DosErrorCode::kFileNotFound,
       "C:\\KV\\MISSING.TXT: file not found"},
      {"missing folder", [&] { files().Open("NOPE\\NEW.TXT", OpenMode::kOutput); }, DosErrorCode::kPathNotFound,
       "C:\\KV\\NOPE\\NEW.TXT: path not found"},
      {"folder as file", [&] { files().Open("DIR", OpenMode::kBinary); }, DosErrorCode::kAccessDenied,
       "C:\\KV\\DIR: "},
      {"delete missing", [&] { files().Delete("GONE.TXT"); }, DosErrorCode::kFileNotFound, "C:\\KV\\GONE.TXT"},
      {"delete folder", [&] { files().Delete("DIR"); }, DosErrorCode::kAccessDenied, "C:\\KV\\DIR"},
      {"mkdir existing", [&] { files().MakeDirectory("dir"); }, DosErrorCode::kAccessDenied, "C:\\KV\\dir"},
      {"mkdir over file", [&] { files().MakeDirectory("HERE.TXT"); }, DosErrorCode::kAccessDenied,
       "C:\\KV\\HERE.TXT"},
      {"mkdir no parent", [&] { files().MakeDirectory("A\\B"); }, DosErrorCode::kPathNotFound, "C:\\KV\\A\\B"},
      {"no file name", [&] { files().Open("C:\\KV\\", OpenMode::kOutput); }, DosErrorCode::kBadFileName,
       "C:\\KV"},
      {"write to input", [&] { files().WriteText(text, "x", true); }, DosErrorCode::kAccessDenied,
       "C:\\KV\\HERE.TXT"},
      {"position 0", [&] { char byte; files().ReadAt(text, 0, &byte, 1); }, DosErrorCode::kReadFault,
       "C:\\KV\\HERE.TXT"},
      {"closed handle", [&] { files().Close(99); }, DosErrorCode::kInvalidHandle, "99"},
  };
  for (const auto& test : cases) {
    try {
      test.operation();
      ADD_FAILURE() << test.what << ": no error";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), test.code) << test.what << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(test.text), std::string::npos) << test.what << ": " << error.what();
    }
  }
  files().Close(text);
  EXPECT_EQ(drives_.ReadHostFile('C', "KV/HERE.TXT"), "x");
  // MakeDirectory makes only the last component, so the failed "A\B" must not leave A behind.
  EXPECT_FALSE(drives_.HostExists('C', "KV/A"));
}

TEST_F(FileIoTest, HandlesAreReusedAfterClose) {
  const FileHandle first = files().Open("A.TXT", OpenMode::kOutput);
  const FileHandle second = files().Open("B.TXT", OpenMode::kOutput);
  EXPECT_NE(first, second);
  files().Close(first);
  EXPECT_THROW(files().Length(first), DosError);
  const FileHandle third = files().Open("C.TXT", OpenMode::kOutput);
  // The freed number is handed out again while second is still open, so a handle kept after Close
  // may come to mean another file.
  EXPECT_EQ(third, first);
  files().Close(second);
  files().Close(third);
}

TEST_F(FileIoTest, DeleteRemovesTheFileWhateverTheCase) {
  drives_.WriteHostFile('C', "Work.Tmp", "x");
  files().Delete("WORK.TMP");
  EXPECT_FALSE(drives_.HostExists('C', "Work.Tmp"));
  EXPECT_FALSE(files().Exists("WORK.TMP"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The setup program reads the package out of its own running executable, which
// the host will not open for writing.
TEST(RunningProgramTest, ARunningProgramOpensForBinaryReading) {
  test::TempDrives drives("C");
  const std::filesystem::path program = drives.HostPath('C', "SLEEP.EXE");
  // The copy lies in the drive's folder so that the running program has a DOS name.
  std::filesystem::copy_file("/bin/sleep", program);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), "SLEEP.EXE", "10", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Until the child has replaced itself, the file is not yet busy.
  bool busy = false;
  // At a millisecond a try, the wait lasts some two seconds, well within the ten that the child
  // sleeps.
  for (int i = 0; i < 2000 && !busy; ++i) {
    const int fd = ::open(program.c_str(), O_WRONLY);
    // ETXTBSY is the host's refusal to open a program for writing while it runs, the very state
    // this test needs.
    busy = fd < 0 && errno == ETXTBSY;
    if (fd >= 0) ::close(fd);
    if (!busy) ::usleep(1000);
  }
  if (busy) {
    DosFiles& files = drives.files();
    // Binary mode normally allows writing too. When the host refuses that, the open still
    // succeeds, and the refusal shows only at WriteAt, as kAccessDenied.
    const FileHandle file = files.Open("SLEEP.EXE", OpenMode::kBinary);
    char head[4];
    EXPECT_EQ(files.ReadAt(file, 1, head, 4), 4u);
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7F escape.
    EXPECT_EQ(std::string(head, 4), "\x7F" "ELF");
    try {
      files.WriteAt(file, 1, "x", 1);
      ADD_FAILURE() << "wrote into a running program";
    } catch (const DosError& error) {
      EXPECT_EQ(error.code(), DosErrorCode::kAccessDenied) << error.what();
    }
    files.Close(file);
    // Output has to empty the file, so here the open itself fails.
    EXPECT_THROW(files.Open("SLEEP.EXE", OpenMode::kOutput), DosError);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // Stands after the child is killed and reaped, because a fatal check leaves the test at once.
  ASSERT_TRUE(busy) << "the copied program never ran";
}

}  // namespace
}  // namespace kv
