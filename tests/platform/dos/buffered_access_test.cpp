// Binary access at consecutive positions goes through read-ahead and write-behind
// buffers; none of it may show. Every read sees every earlier write through any
// handle on the file, writes reach the file in the order they were made, and the
// host file holds everything once the handle is closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/drives/temp_drives.h"

namespace kv {
namespace {

// What DOS binary files hold after the same calls, with no buffer in between.
struct ModelFile {
  std::string bytes;

  void Write(std::int64_t position, const std::string& data) {
    const auto start = static_cast<std::size_t>(position - 1);
    if (bytes.size() < start + data.size()) bytes.resize(start + data.size(), '\0');
    bytes.replace(start, data.size(), data);
  }
  // What a read of `size` bytes at `position` leaves in the buffer.
  std::string Read(std::int64_t position, std::size_t size) const {
    std::string out(size, '\0');
    const auto start = static_cast<std::size_t>(position - 1);
    if (start < bytes.size()) bytes.copy(out.data(), std::min(size, bytes.size() - start), start);
    return out;
  }
  std::size_t Available(std::int64_t position, std::size_t size) const {
    const auto start = static_cast<std::size_t>(position - 1);
    return start < bytes.size() ? std::min(size, bytes.size() - start) : 0;
  }
};

struct TrackedHandle {
  FileHandle handle;
  int file;                  // index into the model files
  std::int64_t next = 1;     // where a consecutive access goes on
};

// Random reads, writes and lengths through two handles on one file (opened in two
// letter cases) and one on another, mostly at consecutive positions and mostly by
// single bytes, as a copy makes them, with now and then a jump, a long piece, a
// piece longer than any buffer, or a find in between; checked against the model
// after every call and on the host at the end.
TEST(BufferedModelTest, RandomAccessThroughSeveralHandlesMatchesUnbufferedFiles) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::TempDrives drives("C");
    DosFiles& files = drives.files();
    std::vector<ModelFile> model(2);
    std::vector<TrackedHandle> handles = {{files.Open("C:\\SAME.BIN", OpenMode::kBinary), 0},
                                          {files.Open("c:\\same.bin", OpenMode::kBinary), 0},
                                          {files.Open("C:\\OTHER.BIN", OpenMode::kBinary), 1}};
    std::mt19937 random(seed);
    const auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    for (int step = 0; step < 1500; ++step) {
      TrackedHandle& tracked = handles[static_cast<std::size_t>(pick(3))];
      const int shape = pick(100);
      const std::size_t size = shape < 70 ? 1 : shape < 95 ? static_cast<std::size_t>(1 + pick(9000)) : 70000;
      const std::int64_t position = pick(10) < 8 ? tracked.next : 1 + pick(20000);
      const int kind = pick(20);
      SCOPED_TRACE("step " + std::to_string(step));
      if (kind < 9) {
        std::string data(size, '\0');
        for (char& ch : data) ch = static_cast<char>('a' + pick(26));
        files.WriteAt(tracked.handle, position, data.data(), data.size());
        model[static_cast<std::size_t>(tracked.file)].Write(position, data);
      } else if (kind < 18) {
        std::string got(size, '#');
        const std::size_t count = files.ReadAt(tracked.handle, position, got.data(), got.size());
        const ModelFile& expected = model[static_cast<std::size_t>(tracked.file)];
        ASSERT_EQ(count, expected.Available(position, size));
        ASSERT_EQ(got, expected.Read(position, size)) << "read of " << size << " at " << position;
      } else if (kind == 18) {
        ASSERT_EQ(files.Length(tracked.handle),
                  static_cast<std::int64_t>(model[static_cast<std::size_t>(tracked.file)].bytes.size()));
      } else {
        ASSERT_EQ(files.FindAll("C:\\*.BIN").size(), 2u);
      }
      tracked.next = position + static_cast<std::int64_t>(size);
    }
    for (const TrackedHandle& tracked : handles) files.Close(tracked.handle);
    EXPECT_EQ(drives.ReadHostFile('C', "SAME.BIN"), model[0].bytes);
    EXPECT_EQ(drives.ReadHostFile('C', "OTHER.BIN"), model[1].bytes);
  }
}

class BufferedAccessTest : public ::testing::Test {
 protected:
  DosFiles& files() { return drives_.files(); }

  // Single bytes at consecutive positions from `position`: the way the copy writes
  // its tail.
  void WriteBytes(FileHandle file, std::int64_t position, const std::string& text) {
    for (const char& ch : text) files().WriteAt(file, position++, &ch, 1);
  }

  test::TempDrives drives_{"C"};
};

TEST_F(BufferedAccessTest, TruncatingOpenComesAfterTheWritesMadeBeforeIt) {
  const FileHandle binary = files().Open("C:\\LOG.TXT", OpenMode::kBinary);
  WriteBytes(binary, 1, "old contents");
  const FileHandle text = files().Open("C:\\LOG.TXT", OpenMode::kOutput);
  files().WriteText(text, "new", true);
  files().Close(text);
  // Closing the binary handle must not bring back what the truncation removed.
  files().Close(binary);
  EXPECT_EQ(drives_.ReadHostFile('C', "LOG.TXT"), "new\r\n");
}

// Each check follows writes that nothing has written out yet.
TEST_F(BufferedAccessTest, WhatIsWrittenIsThereForTextReadsLengthsAndProgramStarts) {
  drives_.WriteHostFile('C', "LIST.TXT", "");
  const FileHandle input = files().Open("C:\\LIST.TXT", OpenMode::kInput);
  const FileHandle binary = files().Open("C:\\LIST.TXT", OpenMode::kBinary);
  WriteBytes(binary, 1, "one\r\ntwo\r\n");
  std::string line;
  ASSERT_TRUE(files().ReadLine(input, &line));
  EXPECT_EQ(line, "one");
  files().Close(input);
  WriteBytes(binary, 11, "three\r\n");
  // The host path is what a program started there reads: it must hold every byte.
  files().HostPathOf("C:\\LIST.TXT");
  EXPECT_EQ(drives_.ReadHostFile('C', "LIST.TXT"), "one\r\ntwo\r\nthree\r\n");
  WriteBytes(binary, 18, "four");
  EXPECT_EQ(files().Length(binary), 21);
  files().Close(binary);
}

TEST_F(BufferedAccessTest, ACallThatNamesAPathReadsAChangedFileAfresh) {
  drives_.WriteHostFile('C', "DATA.BIN", "abcdef");
  const FileHandle file = files().Open("C:\\DATA.BIN", OpenMode::kBinary);
  char byte = 0;
  files().ReadAt(file, 1, &byte, 1);
  files().ReadAt(file, 2, &byte, 1);  // consecutive: the rest is read ahead
  drives_.WriteHostFile('C', "DATA.BIN", "ABCDEF");
  EXPECT_TRUE(files().Exists("C:\\DATA.BIN"));
  files().ReadAt(file, 3, &byte, 1);
  EXPECT_EQ(byte, 'C');
  files().Close(file);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A long copy by 8192-byte blocks fills its buffers again and again; a second handle
// that reads and writes in the middle of it still sees and keeps every byte, and the
// tail by single bytes lands after the blocks.
TEST_F(BufferedAccessTest, ALongBlockCopyKeepsEveryByteThroughItsBuffers) {
  constexpr std::size_t kBlock = 8192;
  constexpr std::size_t kBlocks = 400;  // over 3 MiB: the buffers refilled many times
  std::string source;
  std::mt19937 random(7);
  for (std::size_t i = 0; i < kBlocks * kBlock + 12000; ++i) source.push_back(static_cast<char>(random()));
  drives_.WriteHostFile('C', "SOURCE.BIN", source);
  std::string expected = source;

  const FileHandle in = files().Open("C:\\SOURCE.BIN", OpenMode::kInput);
  const FileHandle out = files().Open("C:\\COPY.BIN", OpenMode::kBinary);
  const FileHandle peek = files().Open("C:\\copy.bin", OpenMode::kBinary);
  std::string block(kBlock, '\0');
  for (std::size_t k = 0; k < kBlocks; ++k) {
    const auto position = static_cast<std::int64_t>(k * kBlock) + 1;
    ASSERT_EQ(files().ReadAt(in, position, block.data(), kBlock), kBlock);
    ASSERT_EQ(block, source.substr(k * kBlock, kBlock)) << "block " << k;
    files().WriteAt(out, position, block.data(), kBlock);
    if (k % 97 == 50) {
      // What the copy wrote last is there for another handle, which changes a byte.
      std::string last(kBlock, '\0');
      ASSERT_EQ(files().ReadAt(peek, position, last.data(), kBlock), kBlock);
      ASSERT_EQ(last, block) << "block " << k;
      const char mark = '!';
      files().WriteAt(peek, position + 5, &mark, 1);
      expected[k * kBlock + 5] = mark;
    }
  }
  for (std::size_t p = kBlocks * kBlock; p < source.size(); ++p) {
    char byte = 0;
    ASSERT_EQ(files().ReadAt(in, static_cast<std::int64_t>(p) + 1, &byte, 1), 1u);
    files().WriteAt(out, static_cast<std::int64_t>(p) + 1, &byte, 1);
  }
  EXPECT_EQ(files().Length(peek), static_cast<std::int64_t>(source.size()));
  files().Close(peek);
  files().Close(out);
  files().Close(in);
  EXPECT_TRUE(drives_.ReadHostFile('C', "COPY.BIN") == expected);
}

}  // namespace
}  // namespace kv
