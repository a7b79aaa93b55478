// The header's byte layout, the splitting of its lists and the check that keeps a
// hostile package from steering reads or writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/package_format.h"
#include "support/packages/package_builder.h"
#include "support/release_entries.h"

namespace kv {
namespace {

using test::HeaderFromLists;

// Takes the whole field, including whatever lies past the used length, so the cut at that length
// is left to SplitHeaderList. The explicit size keeps a NUL in the field from ending the string
// early.
std::string ListText(const std::array<char, kHeaderListSize>& list) { return std::string(list.data(), list.size()); }

// A package shaped like the release: 55 entries, the first two of the release's sizes.
class ReleaseShapedPackage : public ::testing::Test {
 protected:
  // From the third entry on, sizes grow by 7 bytes, from 64 (i = 2) to 428 (i = 54), so an entry
  // paired with a neighbour's size would not match its stored bytes.
  void SetUp() override {
    for (std::size_t i = 0; i < test::kReleaseEntryNames.size(); ++i) {
      const std::size_t size = i == 0 ? 43241 : i == 1 ? 73400 : 50 + i * 7;
      files_.push_back({test::kReleaseEntryNames[i], test::PatternBytes(size, static_cast<unsigned>(i))});
    }
    package_ = test::LayOutPackage(files_);
  }

  // Needs package_ laid out, since it reads the first kPackageHeaderSize characters without a
  // length check. The cast turns a possibly signed char into the byte value the decoder takes.
  std::array<std::uint8_t, kPackageHeaderSize> HeaderBytes() const {
    std::array<std::uint8_t, kPackageHeaderSize> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(package_[i]);
    return bytes;
  }

  std::vector<test::StoredFile> files_;
  std::string package_;
};

// The expected values are read straight from the raw package at 0-based positions, so a decoder
// and an encoder that were wrong in the same way would still be caught. Each list takes 1024 bytes
// with its 16-bit used length right behind it: names from 60 with the length at 1084, offsets from
// 1086 with the length at 2110, sizes from 2112 with the length at 3136.
TEST_F(ReleaseShapedPackage, FieldsSitAtTheirByteOffsetsLittleEndian) {
  const PackageHeader header = DecodePackageHeader(HeaderBytes());
  // Going through uint8_t first matters: a negative char would be sign-extended and its set upper
  // bits would spoil the OR with the other byte.
  const auto at16 = [this](std::size_t at) {
    return static_cast<int>(static_cast<std::uint8_t>(package_[at]) | static_cast<std::uint8_t>(package_[at + 1]) << 8);
  };
  EXPECT_EQ(package_.substr(60, 12), "0TOBREK.GIF ");
  EXPECT_EQ(package_.substr(1086, 11), "4000 47242 ");
  EXPECT_EQ(package_.substr(2112, 12), "43241 73400 ");
  EXPECT_EQ(at16(1084), header.nameListLength);
  EXPECT_EQ(at16(2110), header.offsetListLength);
  EXPECT_EQ(at16(3136), header.sizeListLength);
  // The fourth byte is widened to 64 bits before the shift, so a value of 128 or more there cannot
  // run into the sign bit of an int.
  const std::int64_t nextFree = static_cast<std::uint8_t>(package_[3138]) |
                                static_cast<std::uint8_t>(package_[3139]) << 8 |
                                static_cast<std::uint8_t>(package_[3140]) << 16 |
                                static_cast<std::int64_t>(static_cast<std::uint8_t>(package_[3141])) << 24;
  // Last offset + last size + 1: one past the spare byte a further file would leave.
  EXPECT_EQ(nextFree, static_cast<std::int64_t>(package_.size()) + 2);
  // With the last entry ending at byte N of the package, the next entry would start at N + 2,
  // because byte N + 1 is left as the gap.
  EXPECT_EQ(header.nextFreePosition, nextFree);
  EXPECT_EQ(std::string(header.banner.data(), 7), "KORVANE");
}

TEST_F(ReleaseShapedPackage, ListsPairUpIntoFiftyFiveEntries) {
  const PackageHeader header = DecodePackageHeader(HeaderBytes());
  // The split names keep their leading component digit; CheckPackage is given the same undivided
  // lists through the header.
  const auto names = SplitHeaderList(ListText(header.nameList), header.nameListLength);
  const auto offsets = SplitHeaderList(ListText(header.offsetList), header.offsetListLength);
  const auto sizes = SplitHeaderList(ListText(header.sizeList), header.sizeListLength);
  ASSERT_EQ(names, test::kReleaseEntryNames);
  ASSERT_EQ(offsets.size(), 55u);
  ASSERT_EQ(sizes.size(), 55u);
  EXPECT_EQ(offsets[0], "4000");
  EXPECT_EQ(sizes[0], "43241");
  // Offsets count from 1, so entry 1 fills 4000 to 4000 + 43241 - 1 = 47240. The third offset
  // follows the same way: 47242 + 73400 + 1 = 120643.
  EXPECT_EQ(offsets[1], "47242");  // 47241 is the spare byte after entry 1
  EXPECT_EQ(offsets[2], "120643");

  const PackageCheck check = CheckPackage(header, static_cast<std::int64_t>(package_.size()));
  // The streamed text is evaluated only when the assertion fails, so the empty optional is not
  // dereferenced on success.
  ASSERT_FALSE(check.fault) << *check.fault;
  ASSERT_EQ(check.entries.size(), 55u);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const PackageEntry& entry = check.entries[i];
    EXPECT_EQ(entry.name, files_[i].name);
    // The entry's offset is 1-based and substr counts from 0, hence the - 1.
    EXPECT_EQ(package_.substr(static_cast<std::size_t>(entry.offset - 1), static_cast<std::size_t>(entry.size)),
              files_[i].bytes)
        << entry.name;
  }
  // Offset + size - 1 is the last byte an entry occupies. It equals the package length, so no
  // spare byte is written after the final entry.
  EXPECT_EQ(check.entries.back().offset + check.entries.back().size - 1, static_cast<std::int64_t>(package_.size()));
}

TEST_F(ReleaseShapedPackage, EncodeGivesBackTheStoredBytes) {
  const auto bytes = HeaderBytes();
  // Comparing the whole header array, not single fields, shows up any byte that decoding drops or
  // encoding fills differently.
  EXPECT_EQ(EncodePackageHeader(DecodePackageHeader(bytes)), bytes);
}

TEST(SplitHeaderList, UsedLengthTrailingBlanksAndEmptyElements) {
  // 511 + 1 blank + 512 makes exactly 1024 characters, so the last element ends at the very edge
  // of the list field.
  const std::string fullA(511, 'A');
  const std::string fullB(512, 'B');
  struct Case {
    const char* what;
    std::string text;
    int usedLength;
    std::vector<std::string> expected;
  };
  // Blanks at the end are dropped, but a leading or doubled blank yields an empty element. That
  // keeps later elements at their index, so the fault can still name the right entry. The used
  // length cuts first: 7 characters of "0A.B 1C.D" leave "0A.B 1C".
  const Case cases[] = {
      {"used length 1024, no trailing blank", fullA + " " + fullB, 1024, {fullA, fullB}},
      {"characters past the used length ignored", "0A.B 1C.D 2E.F", 9, {"0A.B", "1C.D"}},
      {"a cut in the middle of an element", "0A.B 1C.D", 7, {"0A.B", "1C"}},
      {"trailing blanks give no empty element", "0A.B 1C.D    ", 13, {"0A.B", "1C.D"}},
      {"one element without a blank", "0TOBREK.GIF", 11, {"0TOBREK.GIF"}},
      {"a doubled blank gives an empty element", "4000  5000", 10, {"4000", "", "5000"}},
      {"a leading blank gives an empty element", " 4000", 5, {"", "4000"}},
      {"used length 0", "0A.B", 0, {}},
      {"only blanks", "     ", 5, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitHeaderList(c.text, c.usedLength), c.expected) << c.what;
  }
}

TEST(IsValidDosFileName, EightDotThreeWithoutDriveOrPath) {
  struct Case {
    const char* name;
    bool valid;
  };
  // Device names are refused in either case and with an extension, but only when the whole base
  // name matches: CONFIG.SYS passes although it begins with CON. Lower case and bytes above 127,
  // such as \x82, are allowed; control characters are not.
  const Case cases[] = {
      {"TOBREK.GIF", true},   {"KVSWERRS.12", true}, {"X00.EXE", true},     {"A", true},
      {"kv.exe", true},       {"\x82T\x82.TXT", true}, {"ABCDEFGH.ABC", true}, {"ABCDEFGHI", false},
      {"A.ABCD", false},      {"A.B.C", false},      {"", false},           {".GIF", false},
      {"A.", false},          {".", false},          {"..", false},         {"..\\A.TXT", false},
      {"SUB\\A.TXT", false},  {"SUB/A.TXT", false},  {"C:A.TXT", false},    {"A B.TXT", false},
      {"A*.TXT", false},      {"A?.TXT", false},     {"A\x01.TXT", false},  {"A|B", false},
      {"CON", false},         {"nul.txt", false},    {"LPT1.DOC", false},   {"CONFIG.SYS", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDosFileName(c.name), c.valid) << '"' << c.name << '"';
  }
}

TEST(CheckPackage, RefusesWhatWouldReadOrWriteOutOfBounds) {
  constexpr std::int64_t kLength = 5000;
  std::string manyNames, manyOffsets, manySizes;
  // 256 elements fit the field easily (the names take 256 * 2 + 255 = 767 characters) and the
  // three counts agree, so the number of elements is what gets refused.
  for (int i = 0; i < 256; ++i) {
    manyNames += (i ? " " : "") + std::string("0A");
    manyOffsets += (i ? " " : "") + std::string("1");
    manySizes += (i ? " " : "") + std::string("0");
  }
  struct Case {
    const char* what;
    std::string names, offsets, sizes;
    std::string fault;  // a part of the fault text
  };
  // Each case breaks one rule and expects the text of that rule. Size 1002 at offset 4000 ends at
  // 4000 + 1002 - 1 = 5001, one past the end. Size 2147483647 is still a valid number, but added
  // to 4000 it exceeds a signed 32-bit integer, so the end has to be computed in a wider type.
  const Case cases[] = {
      {"a path up", "0GOOD.TXT 0..\\EVIL.EXE", "4000 4010", "5 5", "entry 2 (\"0..\\EVIL.EXE\"): the name"},
      {"a directory", "0SUB\\EVIL.EXE", "4000", "5", "entry 1"},
      {"a host path", "0/etc/passwd", "4000", "5", "the name is not"},
      {"a drive", "0C:EVIL.EXE", "4000", "5", "the name is not"},
      {"dot dot alone", "0..", "4000", "5", "the name is not"},
      {"no component digit", "TOBREK.GIF", "4000", "5", "component digit"},
      {"only a digit", "0", "4000", "5", "the name is not"},
      {"a device", "0NUL", "4000", "5", "the name is not"},
      {"an empty element from a doubled blank", "0A.TXT  0B.TXT", "4000 4001 4002", "1 1 1", "entry 2 (\"\")"},
      {"an offset past the end", "0A.TXT", "5001", "1", "past the end of the package (5000 bytes)"},
      {"a size past the end", "0A.TXT", "4000", "1002", "bytes 4000 to 5001"},
      {"a size that wraps a 32-bit sum", "0A.TXT", "4000", "2147483647", "past the end"},
      {"a negative size", "0A.TXT", "4000", "-1", "the size \"-1\" is not a decimal number"},
      {"a negative offset", "0A.TXT", "-4000", "1", "the offset \"-4000\" is not"},
      {"offset 0", "0A.TXT", "0", "1", "before the start"},
      {"a number with a sign", "0A.TXT", "+4000", "1", "not a decimal number"},
      {"a number too big for 32 bits", "0A.TXT", "4000", "4294967296", "not a decimal number"},
      {"a number with letters", "0A.TXT", "0x10", "1", "not a decimal number"},
      {"more names than offsets", "0A.TXT 0B.TXT", "4000", "1", "2 names, 1 offsets, 1 sizes"},
      {"more than 255 elements", manyNames, manyOffsets, manySizes, "the name list holds 256 elements"},
  };
  for (const Case& c : cases) {
    const PackageCheck check = CheckPackage(HeaderFromLists(c.names, c.offsets, c.sizes), kLength);
    // This must stop the test on failure, since the next line dereferences the fault.
    ASSERT_TRUE(check.fault) << c.what;
    EXPECT_NE(check.fault->find(c.fault), std::string::npos) << c.what << ": " << *check.fault;
    // One bad entry voids the whole result: in the first case 0GOOD.TXT is acceptable by itself
    // and still must not be handed out.
    EXPECT_TRUE(check.entries.empty()) << c.what;
  }
}

TEST(CheckPackage, RefusesUsedLengthsOutsideTheListField) {
  // The values just outside 0 to 1024 and the two extremes of a 16-bit integer.
  for (const int length : {-1, 1025, 32767, -32768}) {
    for (const int list : {0, 1, 2}) {
      PackageHeader header = HeaderFromLists("0A.TXT", "4000", "1");
      // The header is built anew each round and one length is overwritten through its pointer, so
      // the other two lists stay valid and cannot be the cause of the fault.
      std::int16_t* lengths[] = {&header.nameListLength, &header.offsetListLength, &header.sizeListLength};
      *lengths[list] = static_cast<std::int16_t>(length);
      const PackageCheck check = CheckPackage(header, 5000);
      ASSERT_TRUE(check.fault) << length;
      EXPECT_NE(check.fault->find(std::to_string(length) + " lies outside 0 to 1024"), std::string::npos)
          << *check.fault;
    }
  }
}

TEST(CheckPackage, AcceptsEntriesUpToTheLastByte) {
  // Overlapping ranges and repeated names are accepted: the first two entries cover 4000 to 4999
  // and 4001 to 5000. An empty entry may even start at 5001, one past the end, because 5001 + 0 -
  // 1 = 5000; with size 1 the same offset is refused above.
  const PackageCheck check = CheckPackage(
      HeaderFromLists("0A.TXT 0A.TXT 0EMPTY 0EMPTY", "4000 4001 5000 5001", "1000 1000 0 0"), 5000);
  ASSERT_FALSE(check.fault) << *check.fault;
  ASSERT_EQ(check.entries.size(), 4u);
  EXPECT_EQ(check.entries[1].offset, 4001);
  EXPECT_EQ(check.entries[1].size, 1000);
  EXPECT_EQ(check.entries[3].size, 0);

  // A package that is nothing but its header is valid and has no entries.
  const PackageCheck empty = CheckPackage(HeaderFromLists("", "", ""), kPackageHeaderSize);
  EXPECT_FALSE(empty.fault);
  EXPECT_TRUE(empty.entries.empty());
}

}  // namespace
}  // namespace kv
