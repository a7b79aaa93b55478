// The stored files of a package against its checksum list: the check of a package
// file as it lies (VerifyPackageFile), the same check taken on the way as a copy
// moves the bytes (PackageStreamCheck), and the list's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "package/block_copy.h"
#include "package/checksum_list.h"
#include "package/package_integrity.h"
#include "package/package_reader.h"
#include "support/packages/package_builder.h"
#include "platform/dos_file_guards.h"
#include "shared/run_context.h"
#include "support/services/test_services.h"

namespace kv {
namespace {

using test::StoredFile;

// Three files across the copy's block boundaries: a short one, one of whole blocks
// and a tail, one all single bytes.
std::vector<StoredFile> Files() {
  return {{"0TOBREK.GIF", test::PatternBytes(3000, 1)},
          {"1KV.EXE", test::PatternBytes(5 * 8192 + 1234, 2)},
          {"2TOOL.EXE", test::PatternBytes(9000, 3)},
          {"3EMPTY.TXT", ""}};
}

struct Flip {
  const char* what;
  const char* entry;
  std::int64_t at;  // 0-based within the entry
};

// One flipped byte in each place a check could miss it.
const Flip kFlips[] = {
    {"the logo's first byte", "0TOBREK.GIF", 0},
    {"the logo's last byte", "0TOBREK.GIF", 2999},
    {"a whole block of the mailer", "1KV.EXE", 8192 + 17},
    {"the mailer's single-byte tail", "1KV.EXE", 5 * 8192 + 1000},
    {"the mailer's last byte", "1KV.EXE", 5 * 8192 + 1233},
    {"the tool, copied byte by byte", "2TOOL.EXE", 4500},
};

std::string Flipped(std::string package, const Flip& flip) {
  package[static_cast<std::size_t>(test::EntryPosition(package, flip.entry) - 1 + flip.at)] ^= 0x20;
  return package;
}

class Integrity : public ::testing::Test {
 protected:
  void SetUp() override { run_.package.path = "C:\\tobrek.pak"; }

  void WritePackage(const std::string& bytes) { services_.WriteHostFile('C', "tobrek.pak", bytes); }

  // The fault the check of the package file gives, or "" when it passes; the file
  // is never changed by it.
  std::string VerifyFault(const std::string& bytes) {
    WritePackage(bytes);
    std::string fault;
    try {
      VerifyPackageFile(PackageFile{"C:\\TOBREK.PAK", {}});
    } catch (const PackageFault& error) {
      fault = error.what();
    }
    EXPECT_TRUE(services_.ReadHostFile('C', "tobrek.pak") == bytes) << "the check changed the package";
    return fault;
  }

  // The same package moved by the block copy from a source file into tobrek.pak,
  // checked on the way; the fault Finish gives, or "".
  std::string StreamFault(const std::string& bytes) {
    services_.WriteHostFile('C', "SOURCE.BIN", bytes);
    DosFiles& files = services_.files();
    PackageStreamCheck check(static_cast<std::int64_t>(bytes.size()));
    {
      OpenDosFile source(files, "C:\\SOURCE.BIN", OpenMode::kInput);
      OpenDosFile package(files, "C:\\TOBREK.PAK", OpenMode::kBinary);
      BlockCopy(files, {source.get(), "C:\\SOURCE.BIN", 1}, package.get(), static_cast<std::int64_t>(bytes.size()),
                {}, &check);
      package.Close();
      source.Close();
    }
    try {
      check.Finish(PackageFile{"C:\\TOBREK.PAK", {}});
    } catch (const PackageFault& error) {
      return error.what();
    }
    return "";
  }

  test::TestServices services_;
  RunContext run_;
};

TEST_F(Integrity, EveryFlippedByteIsNamedByItsEntryBothWays) {
  const std::string sound = test::LayOutPackageWithChecksums(Files());
  EXPECT_EQ(VerifyFault(sound), "");
  EXPECT_EQ(StreamFault(sound), "");
  for (const Flip& flip : kFlips) {
    SCOPED_TRACE(flip.what);
    const std::string damaged = Flipped(sound, flip);
    const std::string expected = std::string("entry ") + flip.entry + " is damaged";
    for (const std::string& fault : {VerifyFault(damaged), StreamFault(damaged)}) {
      EXPECT_NE(fault.find("C:\\TOBREK.PAK: " + expected), std::string::npos) << fault;
    }
  }
}

// Entries out of order, overlapping or inside the header cannot be taken on the way:
// the stream check then reads them once more, and finds the same faults.
TEST_F(Integrity, AnyLayoutIsCheckedOnTheWayOrOnceMore) {
  const std::vector<StoredFile> files = Files();
  const std::string laidOut = test::LayOutPackageWithChecksums(files);
  std::array<std::uint8_t, kPackageHeaderSize> raw{};
  std::copy_n(laidOut.begin(), raw.size(), raw.begin());
  const PackageHeader header = DecodePackageHeader(raw);
  const std::string names(header.nameList.data(), static_cast<std::size_t>(header.nameListLength));
  const std::string offsets(header.offsetList.data(), static_cast<std::size_t>(header.offsetListLength));
  const std::string sizes(header.sizeList.data(), static_cast<std::size_t>(header.sizeListLength));
  ASSERT_EQ(names, "0TOBREK.GIF 1KV.EXE 2TOOL.EXE 3EMPTY.TXT 0KVSUMS.LST");

  // The same stored bytes, the header listing them in another order (and the list's
  // lines following it), or listing one more that overlaps the header.
  const std::string list = "1KV.EXE " + test::ChecksumLine(files[1].bytes) + "0TOBREK.GIF " +
                           test::ChecksumLine(files[0].bytes) + "2TOOL.EXE " + test::ChecksumLine(files[2].bytes) +
                           "3EMPTY.TXT " + test::ChecksumLine("");
  const std::int64_t listAt = test::EntryPosition(laidOut, "0KVSUMS.LST");
  std::string reordered = laidOut;
  reordered.replace(static_cast<std::size_t>(listAt - 1), list.size(), list);
  const std::string kvAt = std::to_string(test::EntryPosition(laidOut, "1KV.EXE"));
  const std::string kvSize = std::to_string(files[1].bytes.size());
  reordered = test::WithHeader(
      reordered, test::HeaderFromLists("1KV.EXE 0TOBREK.GIF 2TOOL.EXE 3EMPTY.TXT 0KVSUMS.LST",
                                       kvAt + " 4000" + offsets.substr(offsets.find(' ', 5)),
                                       kvSize + " 3000" + sizes.substr(sizes.find(' ', 5))));
  EXPECT_EQ(StreamFault(reordered), "");
  EXPECT_EQ(VerifyFault(reordered), "");
  const std::string damaged = Flipped(reordered, kFlips[2]);
  EXPECT_NE(StreamFault(damaged).find("entry 1KV.EXE is damaged"), std::string::npos) << StreamFault(damaged);
  EXPECT_NE(VerifyFault(damaged).find("entry 1KV.EXE is damaged"), std::string::npos);
}

TEST_F(Integrity, APackageWithoutTheListPassesOnItsHeaderAlone) {
  const std::string old = test::LayOutPackage(Files());
  EXPECT_EQ(VerifyFault(old), "");
  EXPECT_EQ(StreamFault(old), "");
  // Its bytes are not checked: there is nothing to check them against.
  EXPECT_EQ(VerifyFault(Flipped(old, kFlips[0])), "");
  EXPECT_EQ(StreamFault(Flipped(old, kFlips[0])), "");
}

TEST_F(Integrity, BrokenHeadersAndListsAreFaultsThatSayWhat) {
  const std::string sound = test::LayOutPackageWithChecksums(Files());
  const std::int64_t listAt = test::EntryPosition(sound, "0KVSUMS.LST");
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  std::string shortList = sound;
  shortList[static_cast<std::size_t>(listAt - 1 + 12)] = 'G';  // a checksum digit of line 1
  std::string otherName = sound;
  otherName[static_cast<std::size_t>(listAt - 1 + 1)] = 'X';  // "0XOBREK.GIF"
  std::string noCrLf = sound;
  noCrLf[static_cast<std::size_t>(listAt - 1 + 28)] = ' ';  // the CR of line 1
  const Case cases[] = {
      {"a hostile name in the header",
       test::WithHeader(sound, test::HeaderFromLists("0..\\EVIL.TXT", "4000", "10")),
       "the name is not a component digit followed by a DOS file name"},
      {"the list one byte longer than its lines",
       test::WithHeader(sound, test::HeaderFromLists("0TOBREK.GIF 0KVSUMS.LST", "4000 " + std::to_string(listAt),
                                                     "3000 31")),
       "the checksum list 0KVSUMS.LST is 31 bytes long, where a line for each of the 1 other entries makes 30"},
      {"a letter that is no hex digit", shortList, "line 1: the checksum of 0TOBREK.GIF is not 16 hexadecimal"},
      {"a line for another entry", otherName, "line 1: \"0XOBREK.GIF\" where entry 1 of the header is 0TOBREK.GIF"},
      {"a line without its CR LF", noCrLf, "line 1: the checksum of 0TOBREK.GIF is not 16 hexadecimal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& fault : {VerifyFault(c.bytes), StreamFault(c.bytes)}) {
      EXPECT_NE(fault.find(c.expected), std::string::npos) << fault;
    }
  }
  // A package file that is not there is a fault too, and is not made by the check.
  services_.files().Delete("C:\\TOBREK.PAK");
  EXPECT_THROW(VerifyPackageFile(PackageFile{"C:\\TOBREK.PAK", {}}), PackageFault);
  EXPECT_FALSE(services_.files().Exists("C:\\TOBREK.PAK"));
}

}  // namespace
}  // namespace kv
