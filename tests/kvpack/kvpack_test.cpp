// The package builder: layout of what it writes, its refusals, output that is never
// half-written, and how verify and extract treat packages from outside.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kvpack/packer.h"
#include "support/packages/package_builder.h"
#include "support/program_stamp.h"
#include "package/checksum_list.h"
#include "package/package_format.h"
#include "release_fixture.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/tool_paths.h"
#include "support/tool_usage.h"

namespace {

using kv::test::FilesBelow;
using kv::test::ReadFile;
using kv::test::RunProcess;
using kv::test::WriteFile;
namespace fs = std::filesystem;

using kv::test::kKvpackTool;
// What kvpack exe takes for the setup program: a small program with its mark.
const std::string kMarkedProgram = KV_MARKED_PROGRAM;

// The checksum the list gives these bytes.
std::string ChecksumOf(const std::string& bytes) {
  // Uses the same EntryChecksum and ChecksumText as the tool's library, so comparisons built on it
  // prove which bytes a checksum covers and where it stands in the list, not the algorithm. The
  // literal value for the empty file in the build test is the one fixed from outside.
  kv::EntryChecksum checksum;
  checksum.Add(bytes.data(), bytes.size());
  return kv::ChecksumText(checksum.Value());
}

// The bytes must be at least kPackageHeaderSize long, since copy_n checks nothing. For a setup
// executable, cut the program part off first.
kv::PackageHeader HeaderOf(const std::string& bytes) {
  std::array<std::uint8_t, kv::kPackageHeaderSize> raw{};
  std::copy_n(bytes.begin(), raw.size(), raw.begin());
  return kv::DecodePackageHeader(raw);
}

// The header's fields are blank-padded to their full size, so only the stored used length tells
// where the text ends. A negative length would turn into a huge size here; call this only for
// headers that BuildPackage wrote.
std::string ListText(const std::array<char, kv::kHeaderListSize>& list, int length) {
  return std::string(list.data(), static_cast<std::size_t>(length));
}

// A package image made by hand, to hold whatever faults a test wants.
struct RawPackage {
  // Blank-separated texts, taken exactly as given: nothing checks that the three lists pair up,
  // hold valid names or fit their fields.
  std::string names, offsets, sizes;
  // A set value replaces only the length stored in the header, while the text in the field stays
  // as it is. A nameLength of 1025 thus claims more than the field holds over an otherwise sound
  // list.
  std::optional<int> nameLength, offsetLength, sizeLength;  // unset: the text's length
  // May stay 0 where only extract reads the package: extract goes by offsets and sizes, while
  // verify also compares this value with the end of the last file.
  std::int32_t nextFree = 0;
  // Size of the whole image in bytes. It must be no less than the header, which Bytes() copies in
  // without a check, and no less than the highest position in pokes.
  std::int64_t length = 0;
  // Bytes to set after the lists are laid: 1-based position and value.
  std::vector<std::pair<std::int64_t, char>> pokes;

  // Starts from zero bytes, lays the encoded header over them and sets the pokes last. What no
  // poke touches stays zero, which is what the packing rule wants of spare bytes and of the
  // stretch between the header and position 4000.
  std::string Bytes() const {
    kv::PackageHeader header;
    // The banner is left blank although BuildPackage writes a text there. The check of sound.pak
    // in the hostile test shows that verify does not object to it.
    header.banner.fill(' ');
    // Cuts a text that is too long for its field but still stores the uncut length unless told
    // otherwise. 256 offsets of "4000" take 256 * 5 - 1 = 1279 characters: the field gets the
    // first 1024 and the used length would say 1279.
    auto fill = [](std::array<char, kv::kHeaderListSize>& field, std::int16_t& used, const std::string& text,
                   std::optional<int> usedLength) {
      field.fill(' ');
      std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
      used = static_cast<std::int16_t>(usedLength.value_or(static_cast<int>(text.size())));
    };
    fill(header.nameList, header.nameListLength, names, nameLength);
    fill(header.offsetList, header.offsetListLength, offsets, offsetLength);
    fill(header.sizeList, header.sizeListLength, sizes, sizeLength);
    header.nextFreePosition = nextFree;
    const auto encoded = kv::EncodePackageHeader(header);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::copy(encoded.begin(), encoded.end(), bytes.begin());
    // Positions count from 1 as in the package's own offsets, so position 4000 is index 3999.
    for (const auto& [position, value] : pokes) bytes[static_cast<std::size_t>(position - 1)] = value;
    return bytes;
  }
};

// Two entries laid by the packing rule: 0ONE.TXT "abc" at 4000, 1TWO.TXT "de" at 4004.
RawPackage SoundRaw() {
  // A file starts one spare byte after the end of the one before: 4000 + 3 + 1 = 4004. The next
  // free position follows the same sum, 4004 + 2 + 1 = 4007, but the image ends with the last
  // file's last byte, 4004 + 2 - 1 = 4005, as no spare byte is written after it. A test that moves
  // an offset must move nextFree and length along, or it breaks several rules at once.
  RawPackage raw;
  raw.names = "0ONE.TXT 1TWO.TXT";
  raw.offsets = "4000 4004";
  raw.sizes = "3 2";
  raw.nextFree = 4007;
  raw.length = 4005;
  raw.pokes = {{4000, 'a'}, {4001, 'b'}, {4002, 'c'}, {4004, 'd'}, {4005, 'e'}};
  return raw;
}

// gtest makes a new fixture object for each test, so each test has a directory of its own. Tests
// either call the kv::pack functions directly or run the tool with root() as its working
// directory, which keeps the file names in its messages short and predictable. The tool's build
// demands the entries of a release; BuildPackage does not, so small packages are built through the
// function.
class KvpackTest : public ::testing::Test {
 protected:
  const fs::path& root() const { return dir_.path(); }

  // Writes the files and a manifest naming them, one "DIGIT NAME" line each.
  fs::path Manifest(const std::vector<std::tuple<char, std::string, std::string>>& files,
                    const std::string& extraLines = "") {
    std::string text = "# test manifest\n\n" + extraLines;
    for (const auto& [digit, name, bytes] : files) {
      // Two entries of the same file name would share one host file here and the later bytes would
      // win, so the test of clashing names writes its own directories instead.
      WriteFile(root() / "files" / name, bytes);
      // The path is relative to the manifest's directory, not to the working directory:
      // ReadManifest finds these files although the test process does not run in root().
      text += std::string(1, digit) + " files/" + name + "\n";
    }
    WriteFile(root() / "manifest.txt", text);
    return root() / "manifest.txt";
  }

  // Appends to the manifest the entries the release contract requires, so that the
  // tool builds it; returns how many.
  std::size_t AppendContractEntries(const fs::path& manifest) {
    const auto files = kv::test::ContractFiles();
    // The old text comes first, so the test's own entries keep their line numbers and their places
    // at the head of the package. It is read in full before WriteFile runs, which lets the file be
    // its own source.
    WriteFile(manifest, ReadFile(manifest) + kv::test::ManifestFor(files, root() / "contract"));
    return files.size();
  }

  // Overwrites manifest.txt, so whatever an earlier call or Manifest() left there is gone. Only a
  // PackError counts as a refusal; another exception leaves this method and fails the test.
  std::string RefusalOf(const std::string& manifestText) {
    WriteFile(root() / "manifest.txt", manifestText);
    try {
      kv::pack::ReadManifest(root() / "manifest.txt");
    } catch (const kv::pack::PackError& error) {
      return error.what();
    }
    // A text that no expected message contains, so a manifest wrongly accepted fails the search
    // and shows up by name in the failure output.
    return "(accepted)";
  }

 private:
  kv::test::TempDir dir_;
};

// Three files that cover the layout's edges: a lower-case name that must come out in capitals, an
// empty file, and a last file with the checksum list behind it.
TEST_F(KvpackTest, BuildLaysOutHeaderFilesAndSpareBytes) {
  const fs::path manifest = Manifest({{'0', "hello.txt", "hello"}, {'1', "EMPTY.DAT", ""}, {'2', "Tail.bin", "xyz"}});
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  kv::pack::BuildPackage(kv::pack::ReadManifest(manifest), root() / "out.pak",
                         [&](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); });
  const std::string bytes = ReadFile(root() / "out.pak");
  // Stops the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(progress.empty());
  // The total is the size of the whole package, header and checksum list included, and the last
  // report reaches it exactly.
  EXPECT_EQ(progress.back(), std::make_pair(std::int64_t{4096}, std::int64_t{4096}));
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  // 4000 + 5 + 1 = 4006 (empty), 4006 + 0 + 1 = 4007, 4007 + 3 + 1 = 4011 for the
  // checksum list of 29 + 29 + 28 bytes; the last byte is 4096.
  ASSERT_EQ(bytes.size(), 4096u);
  const kv::PackageHeader header = HeaderOf(bytes);
  EXPECT_EQ(std::string(header.banner.data(), 20), "Korvane INSTALL file");
  EXPECT_EQ(header.banner[59], ' ');
  // The list's own entry comes last and carries component digit 0, though the manifest does not
  // name it.
  EXPECT_EQ(ListText(header.nameList, header.nameListLength), "0HELLO.TXT 1EMPTY.DAT 2TAIL.BIN 0KVSUMS.LST");
  EXPECT_EQ(ListText(header.offsetList, header.offsetListLength), "4000 4006 4007 4011");
  // Each list line is the entry name, a blank, 16 hex digits and CR LF: 10 + 1 + 16 + 2 = 29 for
  // the first two names and 9 + 1 + 16 + 2 = 28 for the third, 86 in all. The list does not count
  // itself.
  EXPECT_EQ(ListText(header.sizeList, header.sizeListLength), "5 0 3 86");
  // The rest of a field is filled with blanks, not zeros, from the first character after the used
  // length to the last one of the field.
  EXPECT_EQ(header.nameList[header.nameListLength], ' ');
  EXPECT_EQ(header.nameList[kv::kHeaderListSize - 1], ' ');
  // 4011 + 86 + 1: the position where a further file would start, two past the last byte, because
  // the spare byte before it is counted but not written.
  EXPECT_EQ(header.nextFreePosition, 4098);
  // The header takes positions 1 to 3142, and the first file starts at 4000. That leaves 3999 -
  // 3142 = 857 zero bytes between them.
  EXPECT_EQ(bytes.substr(3142, 857), std::string(857, '\0'));
  EXPECT_EQ(bytes.substr(3999, 5), "hello");
  EXPECT_EQ(bytes[4004], '\0');  // spare byte at 4005
  EXPECT_EQ(bytes[4005], '\0');  // spare byte at 4006, after the empty file
  EXPECT_EQ(bytes.substr(4006, 3), "xyz");
  EXPECT_EQ(bytes[4009], '\0');  // spare byte at 4010
  // XXH3-64 of each file's bytes; that of no bytes is the algorithm's published value.
  EXPECT_EQ(bytes.substr(4010), "0HELLO.TXT " + ChecksumOf("hello") + "\r\n" +
                                    "1EMPTY.DAT 2D06800538D394C2\r\n" +
                                    "2TAIL.BIN " + ChecksumOf("xyz") + "\r\n");

  const kv::pack::OpenedPackage opened = kv::pack::OpenPackage(root() / "out.pak");
  // FindPackageFault looks at the package alone. It finds nothing here although the entries of a
  // release are absent; the tool's verify reports those.
  EXPECT_EQ(kv::pack::FindPackageFault(opened), std::nullopt);
}

// Takes one package through all four commands. The expected counts are built from the number of
// contract entries, so a change to the release's contents does not touch them.
TEST_F(KvpackTest, BuildListVerifyExtractRoundTripThroughTheTool) {
  std::string big(200001, '\0');  // several copy chunks, none of them whole
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
  // The test's two files come first, which fixes their offsets whatever the contract files hold.
  const std::size_t contract = AppendContractEntries(Manifest({{'0', "BIG.BIN", big}, {'3', "small.txt", "small\r\n"}}));

  const auto built = RunProcess({kKvpackTool, "build", "manifest.txt", "rel.pak"}, root());
  ASSERT_EQ(built.status, 0) << built.err;
  // Counted as verify counts them: the manifest's, then the list kvpack adds.
  EXPECT_EQ(built.out, "rel.pak: " + std::to_string(2 + contract) + " entries plus the checksum list\n");

  const auto listed = RunProcess({kKvpackTool, "list", "rel.pak"}, root());
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  struct Row { int number; std::string name; char component; long long offset, size; };
  std::vector<Row> rows;
  Row row;
  while (lines >> row.number >> row.name >> row.component >> row.offset >> row.size) rows.push_back(row);
  // Reading stops at the first line that does not parse as a row, so this count also catches a
  // malformed line. It guards the indexing below, rows.size() - 2 included.
  ASSERT_EQ(rows.size(), 3 + contract) << listed.out;  // the checksum list among them
  EXPECT_EQ(rows[0].name, "0BIG.BIN");
  EXPECT_EQ(rows[0].component, '0');
  EXPECT_EQ(rows[0].offset, 4000);
  EXPECT_EQ(rows[0].size, 200001);
  EXPECT_EQ(rows[1].number, 2);
  EXPECT_EQ(rows[1].name, "3SMALL.TXT");
  EXPECT_EQ(rows[1].offset, 4000 + 200001 + 1);
  EXPECT_EQ(rows[1].size, 7);
  EXPECT_EQ(rows.back().name, "0KVSUMS.LST");
  // The sizes of the contract files are not known here, so the list's place is checked against its
  // neighbour: one spare byte after the end of the entry before it.
  const Row& beforeList = rows[rows.size() - 2];
  EXPECT_EQ(rows.back().offset, beforeList.offset + beforeList.size + 1);

  const auto verified = RunProcess({kKvpackTool, "verify", "rel.pak"}, root());
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_EQ(verified.out, "rel.pak: ok, " + std::to_string(2 + contract) + " entries plus the checksum list\n");
  EXPECT_EQ(verified.err, "");

  const auto extracted = RunProcess({kKvpackTool, "extract", "rel.pak", "out"}, root());
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  const std::vector<std::string> files = FilesBelow(root() / "out");
  // Files are written without their component digit. The count therefore also shows that no two
  // entries of this package share a file name.
  EXPECT_EQ(files.size(), 3 + contract);
  for (const char* name : {"BIG.BIN", "SMALL.TXT", "TOBREK.GIF", "KV.EXE", "KVSUMS.LST"})
    EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
  EXPECT_EQ(ReadFile(root() / "out/BIG.BIN"), big);
  EXPECT_EQ(ReadFile(root() / "out/SMALL.TXT"), "small\r\n");
  // One line for every other entry, in header order.
  const std::string list = ReadFile(root() / "out/KVSUMS.LST");
  const std::string firstTwo = "0BIG.BIN " + ChecksumOf(big) + "\r\n3SMALL.TXT " + ChecksumOf("small\r\n") + "\r\n";
  EXPECT_EQ(list.substr(0, firstTwo.size()), firstTwo);
  EXPECT_EQ(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')), 2 + contract);
}

// One flipped byte anywhere in a stored file, or in the list itself, and verify names
// what is damaged; a package without the list still verifies, with a warning.
TEST_F(KvpackTest, VerifyChecksTheChecksumList) {
  // The entries of a release follow those of the test, and the list comes last.
  const std::size_t contract = AppendContractEntries(Manifest(
      {{'0', "LOGO.GIF", std::string(5000, 'g')}, {'1', "MAIN.EXE", kv::test::PatternBytes(20000)},
       {'2', "TOOL.EXE", "tool"}}));
  kv::pack::BuildPackage(kv::pack::ReadManifest(root() / "manifest.txt"), root() / "rel.pak");
  const std::string sound = ReadFile(root() / "rel.pak");
  const kv::pack::OpenedPackage opened = kv::pack::OpenPackage(root() / "rel.pak");
  const auto& entries = opened.check.entries;
  // The three files, the contract's entries and the checksum list. The cases below index the first
  // three and take the last two from the end.
  ASSERT_EQ(entries.size(), 4 + contract);
  const kv::PackageEntry& list = entries.back();
  const kv::PackageEntry& lastListed = entries[entries.size() - 2];

  struct Case {
    std::string what;
    std::int64_t position;  // 1-based, in the package
    std::string expected;
  };
  // In the list's first line "0LOGO.GIF " takes 10 characters, so offset + 12 falls on the third
  // checksum digit, and offset + 1 on the L, which the flipped low bit turns into M. A damaged
  // name or line end is reported by line number, a checksum that does not match by the entry it
  // belongs to.
  const Case cases[] = {
      {"first byte of the logo", entries[0].offset, "entry 0LOGO.GIF is damaged"},
      {"middle of the mailer", entries[1].offset + 12345, "entry 1MAIN.EXE is damaged"},
      {"last byte of the mailer", entries[1].offset + entries[1].size - 1, "entry 1MAIN.EXE is damaged"},
      {"last byte of the tool", entries[2].offset + entries[2].size - 1, "entry 2TOOL.EXE is damaged"},
      {"a checksum digit of the list", list.offset + 12, "entry 0LOGO.GIF is damaged"},
      {"a name in the list", list.offset + 1, "checksum list 0KVSUMS.LST, line 1: \"0MOGO.GIF\""},
      {"the list's last LF", list.offset + list.size - 1,
       "line " + std::to_string(entries.size() - 1) + ": the checksum of " + lastListed.name + " is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = sound;
    // Flipping one bit always changes the byte, and starting from a fresh copy of the sound bytes
    // keeps the damage of one case out of the next.
    damaged[static_cast<std::size_t>(c.position - 1)] ^= 0x01;
    WriteFile(root() / "bad.pak", damaged);
    // 799,999 bytes in front put the package's first byte at position 800,000, where the tool
    // looks for it in a file ending in .EXE. No setup program is in that part, so the expected
    // message is searched for among whatever else verify reports.
    WriteFile(root() / "KV299.EXE", std::string(799999, '\0') + damaged);
    for (const char* file : {"bad.pak", "KV299.EXE"}) {
      const auto verified = RunProcess({kKvpackTool, "verify", file}, root());
      EXPECT_EQ(verified.status, 1) << file;
      EXPECT_NE(verified.err.find(c.expected), std::string::npos) << file << ": " << verified.err;
    }
  }

  // Built before the list: the same files without it, laid out by the packing rule.
  std::vector<kv::test::StoredFile> files;
  // Stops one short of the end to leave out the checksum list; the other entries are cut from the
  // sound package by their own offsets and sizes.
  for (std::size_t i = 0; i + 1 < entries.size(); ++i)
    files.push_back({entries[i].name, sound.substr(static_cast<std::size_t>(entries[i].offset - 1),
                                                   static_cast<std::size_t>(entries[i].size))});
  WriteFile(root() / "old.pak", kv::test::LayOutPackage(files));
  const auto old = RunProcess({kKvpackTool, "verify", "old.pak"}, root());
  EXPECT_EQ(old.status, 0) << old.err;
  EXPECT_NE(old.out.find("ok, " + std::to_string(entries.size() - 1) + " entries"), std::string::npos) << old.out;
  EXPECT_NE(old.err.find("warning: old.pak: no checksum list 0KVSUMS.LST"), std::string::npos) << old.err;
}

// The files with unusable names do exist, so each refusal is about the name and not about a
// missing file: LONGNAME9 has nine characters before the dot, TEXT four after it.
TEST_F(KvpackTest, ManifestRefusalsNameTheLine) {
  WriteFile(root() / "files/A.TXT", "a");
  WriteFile(root() / "files/LONGNAME9.TXT", "x");
  WriteFile(root() / "files/A.TEXT", "x");
  WriteFile(root() / "files/CON.TXT", "x");
  WriteFile(root() / "files/my file.txt", "x");
  fs::create_directories(root() / "files/SUB");
  struct Case { std::string text; std::string expected; };
  const Case cases[] = {
      {"0 files/A.TXT\n1 files/LONGNAME9.TXT\n", "manifest.txt:2: \"LONGNAME9.TXT\" is not a valid DOS 8.3"},
      {"0 files/A.TEXT\n", "manifest.txt:1: \"A.TEXT\" is not a valid DOS 8.3"},
      {"# devices are no files\n0 files/CON.TXT\n", "manifest.txt:2: \"CON.TXT\""},
      {"0 files/my file.txt\n", "manifest.txt:1: \"my file.txt\" is not a valid DOS 8.3"},
      {"0 files/\u00C4PFEL.TXT\n",
       "manifest.txt:1: \"\u00C4PFEL.TXT\" is not an ASCII file name; the setup program reads entry names as DOS "
       "code page 437 and would install it as \"\u251C\u00E4PFEL.TXT\"; rename the file"},
      {"0 files/A.TXT\n\n0 files/MISSING.TXT\n", "manifest.txt:3: " + (root() / "files/MISSING.TXT").string() + ": no such file"},
      {"0 files/SUB\n", "not a regular file"},
      {"0 files/A.TXT\n1 files/A.TXT\n0 files/a.txt\n", "manifest.txt:3: entry 0A.TXT is already on line 1"},
      {"x files/A.TXT\n", "manifest.txt:1: expected a component digit"},
      {"0files/A.TXT\n", "manifest.txt:1: expected a component digit"},
      {"# nothing but comments\n\n", "manifest.txt: no entries"},
  };
  for (const Case& c : cases) {
    // Checks whether the expected text occurs anywhere in the message. The calls behind << run
    // only when the check fails.
    EXPECT_NE(RefusalOf(c.text).find(c.expected), std::string::npos) << "manifest:\n" << c.text << "\ngot: " << RefusalOf(c.text);
  }
}

// build names every fault of every line, not only the first, and the contract's over
// the entries the lines name: a line may hold two faults, and an entry whose file is
// missing is not also called missing from the release.
TEST_F(KvpackTest, BuildNamesEveryFaultOfEveryManifestLine) {
  // These exist, so the only fault of their lines is the name or the component. MISSING.TXT,
  // NAMETOOLONG.TXT and KVUPD.EXE are deliberately not written.
  for (const char* name : {"LONGFILENAME.TXT", "README.TEXT", "FIVE.TXT", "\u00C4PFEL.TXT"}) {
    WriteFile(root() / "files" / name, "x");
  }
  const fs::path manifest = root() / "manifest.txt";
  WriteFile(manifest,
            "0 files/LONGFILENAME.TXT\n"
            "1 files/README.TEXT\n"
            "5 files/FIVE.TXT\n"
            "1 files/MISSING.TXT\n"
            "2 files/NAMETOOLONG.TXT\n"
            "2 files/\u00C4PFEL.TXT\n"
            "0 files/KVUPD.EXE\n");
  std::vector<kv::test::StoredFile> contract;
  for (const auto& file : kv::test::ContractFiles()) {
    if (file.name != "1KV.EXE" && file.name != "0KVUPD.EXE") contract.push_back(file);
  }
  WriteFile(manifest, ReadFile(manifest) + kv::test::ManifestFor(contract, root() / "contract"));

  const auto built = RunProcess({kKvpackTool, "build", "manifest.txt", "rel.pak"}, root());
  EXPECT_EQ(built.status, 1);
  for (const std::string& fault : {std::string("manifest.txt:1: \"LONGFILENAME.TXT\" is not a valid DOS 8.3"),
                                   std::string("manifest.txt:2: \"README.TEXT\" is not a valid DOS 8.3"),
                                   std::string("manifest.txt:3: entry 5FIVE.TXT: component 5 is none of 0 to 3"),
                                   std::string("manifest.txt:4: files/MISSING.TXT: no such file"),
                                   std::string("manifest.txt:5: \"NAMETOOLONG.TXT\" is not a valid DOS 8.3"),
                                   std::string("manifest.txt:5: files/NAMETOOLONG.TXT: no such file"),
                                   std::string("manifest.txt:6: \"\u00C4PFEL.TXT\" is not an ASCII file name"),
                                   std::string("manifest.txt:7: files/KVUPD.EXE: no such file"),
                                   std::string("manifest.txt: no entry 1KV.EXE, the mailer")}) {
    EXPECT_NE(built.err.find("kvpack: " + fault), std::string::npos) << fault << " not named in:\n" << built.err;
  }
  EXPECT_EQ(built.err.find("no entry 0KVUPD.EXE"), std::string::npos) << "named on its line, not missing";
  EXPECT_NE(built.err.find("kvpack: manifest.txt: 9 faults, rel.pak not written"), std::string::npos) << built.err;
  EXPECT_FALSE(fs::exists(root() / "rel.pak"));
}

// Each of the two parts fills one list past its 1024 characters while the other lists stay far
// below, so the message can only be about the list meant.
TEST_F(KvpackTest, ListsOverTheirLimitAreRefusedAtTheLineThatOverflows) {
  // Names of 12 characters and a blank: 78 of them use 1013 characters, 79 would use 1026.
  std::string names;
  for (int i = 1; i <= 79; ++i) {
    // Zeros pad the number to six digits, which gives every name the same length: F000001.TXT is
    // 11 characters, 12 with its component digit. 79 names and 78 blanks make 79 * 12 + 78 = 1026.
    const std::string file = "F" + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i) + ".TXT";
    WriteFile(root() / "n" / file, "x");
    names += "0 n/" + file + "\n";
  }
  EXPECT_NE(RefusalOf(names).find("manifest.txt:79: the name list would be 1026 characters"), std::string::npos)
      << RefusalOf(names);

  // One-byte files at 4000, 4002, ...: five characters an offset, so the 206th overflows.
  std::string offsets;
  // 206 * 5 - 1 = 1029 characters of offsets, against 206 * 3 - 1 = 617 of names. The highest
  // offset is 4000 + 2 * 205 = 4410, so each keeps four digits.
  for (int i = 0; i < 206; ++i) {
    const std::string file = std::string(1, static_cast<char>('A' + i % 26));
    WriteFile(root() / "o" / file, "x");
    // Digit and letter together keep the entry names unique with only 26 host files: 205 / 26
    // gives 7 as the highest digit. ReadManifest takes digits above 3; it is the tool's build that
    // reports them.
    offsets += std::to_string(i / 26) + " o/" + file + "\n";
  }
  EXPECT_NE(RefusalOf(offsets).find("manifest.txt:206: the offset list would be 1029 characters"), std::string::npos)
      << RefusalOf(offsets);

  // 205 entries fit the header, but not with the checksum list as the 206th: the
  // build says so and writes nothing. 204 and the list fill the offset list exactly.
  offsets.resize(offsets.rfind("7 o/"));  // drop the 206th line
  WriteFile(root() / "manifest.txt", offsets);
  const auto entries = kv::pack::ReadManifest(root() / "manifest.txt");
  // 205 * 5 - 1 = 1024, so the manifest alone fills the offset list to its last character and is
  // still accepted.
  ASSERT_EQ(entries.size(), 205u);
  // A try block instead of EXPECT_THROW, because both parts of the message are checked: that the
  // list finds no room, and which of the header's lists overflows.
  try {
    kv::pack::BuildPackage(entries, root() / "full.pak");
    ADD_FAILURE() << "a header without room for the checksum list was built";
  } catch (const kv::pack::PackError& error) {
    EXPECT_NE(std::string(error.what()).find("no room left in the header for the checksum list 0KVSUMS.LST"),
              std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("the offset list would be 1029 characters"), std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(fs::exists(root() / "full.pak"));
  const auto refused = RunProcess({kKvpackTool, "build", "manifest.txt", "full.pak"}, root());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("no room left in the header for the checksum list"), std::string::npos) << refused.err;

  offsets.resize(offsets.rfind("7 o/"));  // and the 205th
  WriteFile(root() / "manifest.txt", offsets);
  kv::pack::BuildPackage(kv::pack::ReadManifest(root() / "manifest.txt"), root() / "full.pak");
  // A completely full field: no blank follows the text, and reading must stop at the used length
  // alone. The next check opens such a package and finds no fault.
  EXPECT_EQ(HeaderOf(ReadFile(root() / "full.pak")).offsetListLength, 1024);
  EXPECT_EQ(kv::pack::FindPackageFault(kv::pack::OpenPackage(root() / "full.pak")), std::nullopt);
}

TEST_F(KvpackTest, AManifestEntryCannotTakeTheChecksumListsName) {
  Manifest({{'0', "ONE.TXT", "one"}, {'0', "kvsums.lst", "mine"}});
  const auto refused = RunProcess({kKvpackTool, "build", "manifest.txt", "rel.pak"}, root());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("manifest.txt:4: entry 0KVSUMS.LST has the name of the checksum list"),
            std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(root() / "rel.pak"));
  // Of another component it is a file like any other.
  AppendContractEntries(Manifest({{'0', "ONE.TXT", "one"}, {'1', "kvsums.lst", "mine"}}));
  EXPECT_EQ(RunProcess({kKvpackTool, "build", "manifest.txt", "rel.pak"}, root()).status, 0);
}

// Covers a failure in the middle of writing and one before it. In both, the earlier package must
// keep its bytes, so a new one may take its name only once it is complete.
TEST_F(KvpackTest, AFailedBuildLeavesTheEarlierOutputAndNoTemporaryFile) {
  const fs::path manifest = Manifest({{'0', "ONE.TXT", std::string(100000, 'a')}, {'0', "TWO.TXT", "b"}});
  WriteFile(root() / "out" / "rel.pak", "old package");

  // Abandoned while the bytes are being written.
  const auto entries = kv::pack::ReadManifest(manifest);
  // The exception thrown by the progress callback passes through BuildPackage to the caller. The
  // first file's 100,000 bytes make sure that the count goes past 50,000 while data is still being
  // written.
  EXPECT_THROW(kv::pack::BuildPackage(entries, root() / "out" / "rel.pak",
                                      [](std::int64_t done, std::int64_t) {
                                        if (done > 50000) throw kv::pack::PackError("stopped");
                                      }),
               kv::pack::PackError);
  EXPECT_EQ(ReadFile(root() / "out" / "rel.pak"), "old package");
  // The exact list of files, so that a partial file under any name fails the test.
  EXPECT_EQ(FilesBelow(root() / "out"), std::vector<std::string>{"rel.pak"});

  // Refused by the tool before anything is written.
  WriteFile(root() / "bad.txt", "0 files/ONE.TXT\n0 files/NONE.TXT\n");
  const auto refused = RunProcess({kKvpackTool, "build", "bad.txt", "out/rel.pak"}, root());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("bad.txt:2:"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile(root() / "out" / "rel.pak"), "old package");
  EXPECT_EQ(FilesBelow(root() / "out"), std::vector<std::string>{"rel.pak"});
}

TEST_F(KvpackTest, SetupExecutablePutsThePackageAtPosition800000) {
  AppendContractEntries(Manifest({{'0', "ONE.TXT", "one"}}));
  kv::pack::BuildPackage(kv::pack::ReadManifest(root() / "manifest.txt"), root() / "rel.pak");
  const std::string package = ReadFile(root() / "rel.pak");
  // The tool's exe command needs a program with its mark, so the larger sizes are made by padding
  // this one, not from arbitrary bytes.
  const std::string marked = ReadFile(kMarkedProgram);

  // The setup program as built, and padded at its end up to the limit and past it.
  struct Case { std::size_t programSize; bool accepted; };
  // The package starts at position 800,000, so 799,999 bytes is the most a program may have, and
  // then nothing is left to pad. The last case has to be an accepted one: the steps after the loop
  // use the SETUP.EXE it leaves.
  for (const Case c : {Case{800000, false}, Case{900000, false}, Case{marked.size(), true}, Case{799999, true}}) {
    SCOPED_TRACE(c.programSize);
    std::string program = marked;
    // The padding is 'P', not zero, so the program's end can be told from the zero bytes that fill
    // the gap up to the package. The marked program must itself be shorter than 799,999 bytes, or
    // resize would cut it.
    program.resize(c.programSize, 'P');
    WriteFile(root() / "prog.bin", program);
    // Without this, the file from an earlier accepted size would make the check for a refused one
    // fail.
    fs::remove(root() / "SETUP.EXE");
    const auto made = RunProcess({kKvpackTool, "exe", "prog.bin", "rel.pak", "SETUP.EXE"}, root());
    if (!c.accepted) {
      EXPECT_EQ(made.status, 1);
      EXPECT_NE(made.err.find("below 800,000 bytes"), std::string::npos) << made.err;
      EXPECT_FALSE(fs::exists(root() / "SETUP.EXE"));
      continue;
    }
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string exe = ReadFile(root() / "SETUP.EXE");
    ASSERT_EQ(exe.size(), 799999 + package.size());
    // The program as it was but for its stamp.
    EXPECT_EQ(kv::test::WithEmptyStamp(exe.substr(0, program.size())), program);
    EXPECT_EQ(exe.substr(program.size(), 799999 - program.size()), std::string(799999 - program.size(), '\0'));
    EXPECT_EQ(exe.substr(799999), package);
    EXPECT_NE(fs::status(root() / "SETUP.EXE").permissions() & fs::perms::owner_exec, fs::perms::none);
  }

  // A name ending in .exe in any case is read as a setup executable.
  fs::rename(root() / "SETUP.EXE", root() / "setup.Exe");
  const auto listed = RunProcess({kKvpackTool, "list", "setup.Exe"}, root());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("0ONE.TXT"), std::string::npos);
  EXPECT_EQ(RunProcess({kKvpackTool, "verify", "setup.Exe"}, root()).status, 0);
  // The same bytes under a package name are no package: the header would be program bytes.
  fs::rename(root() / "setup.Exe", root() / "setup.pak");
  EXPECT_EQ(RunProcess({kKvpackTool, "verify", "setup.pak"}, root()).status, 1);
}

// An entry is asked for by its full name with the component digit, in any letter case, and comes
// out without the digit.
TEST_F(KvpackTest, ExtractChoosesEntriesWithoutRegardToCaseAndRefusesUnknownOnes) {
  Manifest({{'0', "ONE.TXT", "one"}, {'1', "TWO.TXT", "two"}});
  kv::pack::BuildPackage(kv::pack::ReadManifest(root() / "manifest.txt"), root() / "rel.pak");

  const auto one = RunProcess({kKvpackTool, "extract", "rel.pak", "a", "1two.txt"}, root());
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(FilesBelow(root() / "a"), std::vector<std::string>{"TWO.TXT"});
  EXPECT_EQ(ReadFile(root() / "a/TWO.TXT"), "two");

  // One name is known and one is not. The whole command is refused before it writes, so the known
  // entry is not extracted either; the last check of this test covers both refusals.
  const auto unknown = RunProcess({kKvpackTool, "extract", "rel.pak", "b", "0ONE.TXT", "ONE.TXT"}, root());
  EXPECT_EQ(unknown.status, 1);
  // A name without its digit is named with the entry it may mean.
  EXPECT_NE(unknown.err.find("no entry named ONE.TXT; entry names begin with their component digit: 0ONE.TXT"),
            std::string::npos)
      << unknown.err;
  const auto none = RunProcess({kKvpackTool, "extract", "rel.pak", "b", "THREE.TXT"}, root());
  EXPECT_EQ(none.status, 1);
  // Compared whole: no entry has this file name under any digit, so no suggestion may follow.
  EXPECT_EQ(none.err, "kvpack: rel.pak: no entry named THREE.TXT\n");
  EXPECT_FALSE(fs::exists(root() / "b"));
}

TEST_F(KvpackTest, ExtractReplacesALinkInsteadOfWritingThroughIt) {
  Manifest({{'0', "ONE.TXT", "new"}});
  kv::pack::BuildPackage(kv::pack::ReadManifest(root() / "manifest.txt"), root() / "rel.pak");
  WriteFile(root() / "outside.txt", "keep me");
  fs::create_directories(root() / "dest");
  fs::create_symlink(root() / "outside.txt", root() / "dest/ONE.TXT");

  // An empty list of names extracts every entry. The link's name is taken by a new regular file,
  // and the file it pointed to keeps its bytes.
  kv::pack::ExtractEntries(root() / "rel.pak", root() / "dest", {});
  EXPECT_EQ(ReadFile(root() / "outside.txt"), "keep me");
  EXPECT_FALSE(fs::is_symlink(root() / "dest/ONE.TXT"));
  EXPECT_EQ(ReadFile(root() / "dest/ONE.TXT"), "new");
}

TEST_F(KvpackTest, ExtractTakesTheFirstOfRepeatedNamesAndWritesCp437NamesAsUtf8) {
  // Made by hand, because ReadManifest refuses both a repeated name and one outside ASCII. The
  // contents f, s and e tell which entry a written file came from.
  RawPackage raw;
  // Byte 82 is é in code page 437. The first two names differ only in case and so count as the
  // same entry name.
  raw.names = "0A.TXT 0a.txt 0\x82T\x82.TXT";
  raw.offsets = "4000 4002 4004";
  raw.sizes = "1 1 1";
  raw.length = 4004;
  raw.pokes = {{4000, 'f'}, {4002, 's'}, {4004, 'e'}};
  WriteFile(root() / "dup.pak", raw.Bytes());

  const auto all = RunProcess({kKvpackTool, "extract", "dup.pak", "all"}, root());
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(FilesBelow(root() / "all"), (std::vector<std::string>{"A.TXT", "\u00E9T\u00E9.TXT"}));
  EXPECT_EQ(ReadFile(root() / "all/A.TXT"), "f");

  const auto named = RunProcess({kKvpackTool, "extract", "dup.pak", "named", "0a.txt", "0\u00E9t\u00E9.txt"}, root());
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadFile(root() / "named/A.TXT"), "f");
  EXPECT_EQ(ReadFile(root() / "named/\u00E9T\u00E9.TXT"), "e");
}

TEST_F(KvpackTest, EntriesSharingAFileNameAreNeverExtractedOverEachOther) {
  // Written here and not through Manifest(), which would put both A.TXT files in one place and
  // leave them with the same bytes.
  WriteFile(root() / "c0/A.TXT", "zero");
  WriteFile(root() / "c1/A.TXT", "one");
  WriteFile(root() / "c1/B.TXT", "bee");
  WriteFile(root() / "manifest.txt", "0 c0/A.TXT\n1 c1/B.TXT\n1 c1/A.TXT\n");
  AppendContractEntries(root() / "manifest.txt");

  // Built with a warning that names both lines: component 0 may legitimately go elsewhere.
  const auto built = RunProcess({kKvpackTool, "build", "manifest.txt", "rel.pak"}, root());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.err.find("warning: manifest.txt:3: entry 1A.TXT has the file name of 0A.TXT on line 1"),
            std::string::npos)
      << built.err;
  const auto verified = RunProcess({kKvpackTool, "verify", "rel.pak"}, root());
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_NE(verified.err.find("warning: rel.pak: entry 3 (1A.TXT) has the file name of entry 1 (0A.TXT)"),
            std::string::npos)
      << verified.err;

  // The same clash in another case: one file to DOS, even where the host keeps two.
  RawPackage lower = SoundRaw();
  // Only the names change; offsets, sizes and contents stay those of the sound image. ReadManifest
  // would turn the name into capitals, so a lower-case entry has to be made by hand.
  lower.names = "0ONE.TXT 1one.txt";
  WriteFile(root() / "lower.pak", lower.Bytes());

  struct Case {
    const char* package;
    std::vector<std::string> names;
    std::vector<std::string> files;  // written, or empty when refused
    const char* refusal;             // what stderr must say when refused
  };
  // The refusal names the entries in the order asked for, or in package order when none is named.
  // Asking for one entry twice, in whatever case, is no clash, and neither is choosing only one of
  // the two A.TXT entries.
  const Case cases[] = {
      {"rel.pak", {}, {}, "rel.pak: entries 0A.TXT and 1A.TXT would both be written to"},
      {"rel.pak", {"0A.TXT", "1a.txt"}, {}, "entries 0A.TXT and 1A.TXT"},
      {"rel.pak", {"1A.TXT", "0A.TXT"}, {}, "entries 1A.TXT and 0A.TXT"},
      {"rel.pak", {"1A.TXT", "1B.TXT"}, {"A.TXT", "B.TXT"}, ""},
      {"rel.pak", {"0A.TXT", "0a.txt"}, {"A.TXT"}, ""},  // one entry asked for twice
      {"lower.pak", {}, {}, "entries 0ONE.TXT and 1one.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.package) + " with " + std::to_string(c.names.size()) + " names" +
                 (c.names.empty() ? "" : ", first " + c.names.front()));
    // The refused cases check that dest is not even created, so nothing may remain from the case
    // before.
    fs::remove_all(root() / "dest");
    std::vector<std::string> argv = {kKvpackTool, "extract", c.package, "dest"};
    argv.insert(argv.end(), c.names.begin(), c.names.end());
    const auto extracted = RunProcess(argv, root());
    if (c.files.empty()) {
      EXPECT_EQ(extracted.status, 1);
      EXPECT_NE(extracted.err.find(c.refusal), std::string::npos) << extracted.err;
      EXPECT_FALSE(fs::exists(root() / "dest"));
      continue;
    }
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(FilesBelow(root() / "dest"), c.files);
  }
  // The last case was refused and left no dest, so this A.TXT can only come from the entry asked
  // for: component 1's "one", not component 0's "zero".
  RunProcess({kKvpackTool, "extract", "rel.pak", "dest", "1a.txt"}, root());
  EXPECT_EQ(ReadFile(root() / "dest/A.TXT"), "one");
}

TEST_F(KvpackTest, HelpGoesToStandardOutputAndAnUnknownCommandIsNamed) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // on stderr before the usage, or empty
  };
  // Asking for help succeeds with status 0, a wrong command line gives 2, and the other tests see
  // 1 for faults in the files. With no arguments the usage appears without a message before it.
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"bulid", "manifest.txt", "out.pak"}, 2, "kvpack: unknown command \"bulid\"\n"},
      {{"--version"}, 2, "kvpack: unknown command \"--version\"\n"},
      {{"build", "manifest.txt"}, 2, "kvpack: build: wrong number of arguments\n"},
      {{}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.front());
    std::vector<std::string> argv = {kKvpackTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string usage =
        kv::test::ExpectUsage(RunProcess(argv, root()), c.status, c.message, "usage: kvpack build MANIFEST OUT");
    EXPECT_NE(usage.find("kvpack extract FILE DIR [ENTRY...]"), std::string::npos) << usage;
  }
}

// The name only causes a warning: the status is 0 and the file is written in full. The comparison
// looks at the last part of the path and ignores case, so a folder in front does not matter, while
// an added .OLD or a missing .EXE does.
TEST_F(KvpackTest, ASetupExecutableNotNamedKv299IsBuiltWithAWarning) {
  Manifest({{'0', "ONE.TXT", "one"}});
  kv::pack::BuildPackage(kv::pack::ReadManifest(root() / "manifest.txt"), root() / "rel.pak");
  WriteFile(root() / "prog.bin", ReadFile(kMarkedProgram));
  fs::create_directories(root() / "sub");
  struct Case { const char* out; bool warned; };
  for (const Case c : {Case{"KV299.EXE", false}, Case{"sub/kv299.exe", false}, Case{"Kv299.Exe", false},
                       Case{"SETUP.EXE", true}, Case{"sub/KV299.EXE.OLD", true}, Case{"KV299", true}}) {
    SCOPED_TRACE(c.out);
    const auto made = RunProcess({kKvpackTool, "exe", "prog.bin", "rel.pak", c.out}, root());
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(ReadFile(root() / c.out).size(), 799999 + ReadFile(root() / "rel.pak").size());
    if (c.warned) {
      EXPECT_EQ(made.err, std::string("kvpack: warning: ") + c.out +
                              ": the setup program runs only as KV299.EXE, from its own folder\n");
    } else {
      EXPECT_EQ(made.err, "");
    }
  }
}

TEST_F(KvpackTest, AnInterruptedBuildLeavesNoTemporaryFile) {
  const fs::path manifest = Manifest({{'0', "ONE.TXT", std::string(200000, 'a')}});
  const auto entries = kv::pack::ReadManifest(manifest);
  fs::create_directories(root() / "out");
  // EXPECT_EXIT runs the build in a child process, so the signal ends the child and the test can
  // look at the directory afterwards. The child must die of SIGTERM itself: a handler that cleans
  // up and then exits normally would fail here.
  EXPECT_EXIT(kv::pack::BuildPackage(entries, root() / "out/rel.pak",
                                     [](std::int64_t done, std::int64_t) {
                                       if (done > 100000) std::raise(SIGTERM);
                                     }),
              ::testing::KilledBySignal(SIGTERM), "");
  // Neither a temporary file nor a partial rel.pak may remain, as the signal came before the
  // package was complete.
  EXPECT_TRUE(FilesBelow(root() / "out").empty());
}

// Packages from outside: verify names the first fault; extract refuses the unsafe
// ones before it writes anything, inside DIR or out of it.
struct HostileCase {
  const char* what;
  RawPackage raw;
  const char* fault;   // what verify must say
  bool unsafe;         // extract must refuse it too
};

// Each case starts from a fresh SoundRaw() and changes only what its fault needs, so the message
// verify gives can be traced to that one change.
std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  auto add = [&](const char* what, auto change, const char* fault, bool unsafe) {
    RawPackage raw = SoundRaw();
    change(raw);
    cases.push_back({what, raw, fault, unsafe});
  };
  add("a name with a path", [](RawPackage& r) { r.names = "0..\\EVIL.TXT 1TWO.TXT"; }, "entry 1", true);
  add("a name with a slash", [](RawPackage& r) { r.names = "0../EVIL 1TWO.TXT"; }, "entry 1", true);
  add("a name with a drive", [](RawPackage& r) { r.names = "0C:EVIL.TXT 1TWO.TXT"; }, "entry 1", true);
  add("a name that is ..", [](RawPackage& r) { r.names = "0.. 1TWO.TXT"; }, "entry 1", true);
  // The name holds the real control byte, while the expected message holds its escaped form as
  // visible characters: the raw byte must not reach the terminal.
  add("a name with a control character", [](RawPackage& r) { r.names = "0ONE.TXT 1T\x1BO.TXT"; },
      "entry 2 (\"1T\\x1BO.TXT\")", true);
  add("a name with a wildcard", [](RawPackage& r) { r.names = "0*.TXT 1TWO.TXT"; }, "entry 1", true);
  add("a device name", [](RawPackage& r) { r.names = "0ONE.TXT 1AUX.TXT"; }, "entry 2", true);
  // 256 names take 256 * 3 - 1 = 767 characters and the sizes 511, both within their fields. The
  // offsets would take 1279, which is why their used length is set by hand.
  add("more than 255 elements", [](RawPackage& r) {
    r.names = r.offsets = r.sizes = "";
    for (int i = 0; i < 256; ++i) {
      r.names += (i ? " " : "") + std::string("0A");
      r.offsets += (i ? " 4000" : "4000");
      r.sizes += (i ? " 1" : "1");
    }
    r.offsetLength = 1024;  // cut, so that only the element count breaks a rule first
  }, "the name list holds 256 elements", true);
  // The second file would cover 4005 and 4006, one byte more than the 4005 of the image.
  add("an offset past the end", [](RawPackage& r) { r.offsets = "4000 4005"; }, "past the end", true);
  // The largest signed 32-bit number: adding the size in 32 bits would overflow, and the entry
  // must still be found to lie past the end.
  add("a huge offset", [](RawPackage& r) { r.offsets = "4000 2147483647"; }, "past the end", true);
  add("a negative size", [](RawPackage& r) { r.sizes = "3 -2"; }, "not a decimal number", true);
  add("a used length above 1024", [](RawPackage& r) { r.nameLength = 1025; }, "lies outside 0 to 1024", true);
  add("a negative used length", [](RawPackage& r) { r.sizeLength = -1; },
      "lies outside 0 to 1024", true);
  add("lists that do not pair up", [](RawPackage& r) { r.sizes = "3"; }, "do not pair up", true);
  // The second file starts right behind the first, 4000 + 3 = 4003. Length and next free position
  // follow it, so the start is the only rule broken. The pokes go because position 4005 no longer
  // exists in an image of 4004 bytes.
  add("a gap between files", [](RawPackage& r) { r.offsets = "4000 4003"; r.nextFree = 4006; r.length = 4004; r.pokes.clear(); },
      "entry 2 (1TWO.TXT) starts at 4003, expected 4004", false);
  // Everything is moved up by one, 4001 + 3 + 1 = 4005 and 4005 + 2 + 1 = 4008, so that only the
  // place of the first file is wrong.
  add("a first file after 4000", [](RawPackage& r) { r.offsets = "4001 4005"; r.nextFree = 4008; r.length = 4006; },
      "entry 1 (0ONE.TXT) starts at 4001, expected 4000", false);
  add("a spare byte in use", [](RawPackage& r) { r.pokes.push_back({4003, 'z'}); }, "spare byte at position 4003",
      false);
  add("bytes after the last file", [](RawPackage& r) { r.length = 4010; }, "4010 bytes long", false);
  add("a wrong next free position", [](RawPackage& r) { r.nextFree = 4006; }, "next free position is 4006", false);
  // The first byte after the 3142-byte header; the next case takes the last one before the first
  // file. Together they hold both ends of the range that must be zero.
  add("a byte between header and 4000", [](RawPackage& r) { r.pokes.push_back({3143, 1}); }, "position 3143", false);
  add("a byte just before 4000", [](RawPackage& r) { r.pokes.push_back({3999, 1}); }, "position 3999", false);
  return cases;
}

TEST_F(KvpackTest, HostilePackagesAreNamedAndNeverWrittenOut) {
  {
    WriteFile(root() / "sound.pak", SoundRaw().Bytes());
    // Small enough to show each fault: it breaks no rule but the release contract's
    // (it holds none of the entries a release must hold).
    const auto sound = RunProcess({kKvpackTool, "verify", "sound.pak"}, root());
    std::istringstream lines(sound.err);
    for (std::string line; std::getline(lines, line);) {
      // The summary line counts the contract entries the fixture lacks, so a change to the entries
      // a release must hold changes this number too. Any other line that does not report such an
      // entry stops the test.
      if (line == "kvpack: sound.pak: 17 faults") continue;
      ASSERT_EQ(line.rfind("kvpack: sound.pak: no entry ", 0), 0u) << "the fixture itself must be sound: " << line;
    }
  }
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.what);
    const fs::path work = root() / "case";
    fs::remove_all(work);
    WriteFile(work / "in.pak", c.raw.Bytes());

    const auto verified = RunProcess({kKvpackTool, "verify", "in.pak"}, work);
    EXPECT_EQ(verified.status, 1);
    EXPECT_NE(verified.err.find(c.fault), std::string::npos) << verified.err;

    // The target is two levels deep and neither exists, so a refusal must leave even dest
    // uncreated. A name that climbed one level out of inner would still land below work, where the
    // listing shows it.
    const auto extracted = RunProcess({kKvpackTool, "extract", "in.pak", "dest/inner"}, work);
    if (c.unsafe) {
      EXPECT_EQ(extracted.status, 1);
      EXPECT_NE(extracted.err.find("in.pak: "), std::string::npos) << extracted.err;
      EXPECT_EQ(FilesBelow(work), std::vector<std::string>{"in.pak"});
      EXPECT_FALSE(fs::exists(work / "dest"));
    } else {
      // Readers use only the offsets and sizes, so a package off the packing rule is
      // still safe to unpack.
      EXPECT_EQ(extracted.status, 0) << extracted.err;
    }
  }
}

TEST_F(KvpackTest, FilesTooShortForAPackageAreRefused) {
  struct Case { const char* name; std::size_t size; const char* message; };
  // Both are one byte short. The header needs 3142 bytes, so a package file fails at 3141; in an
  // executable it would end at byte 799,999 + 3142 = 803,141, and the file has 803,140.
  for (const Case c : {Case{"short.pak", 3141, "3141 bytes, too short to hold a package header"},
                       Case{"SHORT.EXE", 800000 + 3140, "too short to hold a package at position 800,000"}}) {
    WriteFile(root() / c.name, std::string(c.size, '\0'));
    for (const char* command : {"list", "verify"}) {
      const auto result = RunProcess({kKvpackTool, command, c.name}, root());
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
  }
  const auto missing = RunProcess({kKvpackTool, "verify", "none.pak"}, root());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.pak: cannot open"), std::string::npos) << missing.err;
}

}  // namespace
