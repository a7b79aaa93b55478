// The sample release as built: its package and KV299.EXE against the manifest and
// the source files, the logo read by giflib, the warning texts' format, and the
// stand-in mailer and migration tool run as the setup program would start them.
#include <gif_lib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "built_release.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/program_stamp.h"
#include "support/release_entries.h"
#include "support/tool_paths.h"

namespace {

using kv::test::CrLfLines;
using kv::test::FilesBelow;
using kv::test::ManifestEntry;
using kv::test::ReadBuiltManifest;
using kv::test::ReadFile;
using kv::test::RunProcess;
using kv::test::WriteFile;
namespace fs = std::filesystem;

const fs::path kBinary = KV_BINARY_DIR;
const fs::path kSource = KV_SOURCE_DIR;
using kv::test::kKvpackTool;
const fs::path kPackage = kBinary / "release/tobrek.pak";
using kv::test::kSetupExe;
const fs::path kShippedSetup = KV_SHIPPED_SETUP;  // the program KV299.EXE is made from

struct ListRow {
  int number = 0;
  std::string name;
  char component = 0;
  long long offset = 0, size = 0;
};

std::vector<ListRow> ListEntries(const fs::path& file) {
  const auto listed = RunProcess({kKvpackTool, "list", file.string()}, kBinary);
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::vector<ListRow> rows;
  ListRow row;
  while (lines >> row.number >> row.name >> row.component >> row.offset >> row.size) rows.push_back(row);
  return rows;
}

// The shipped package, and KV299.EXE.
std::vector<fs::path> ReleaseFiles() { return {kPackage, kSetupExe}; }

TEST(SampleRelease, ListAndVerifyAgreeWithTheManifestInTheReleaseOrder) {
  const std::vector<ManifestEntry> manifest = ReadBuiltManifest();
  ASSERT_EQ(manifest.size(), kv::test::kReleaseEntryNames.size());
  for (const fs::path& file : ReleaseFiles()) {
    SCOPED_TRACE(file.string());
    const std::vector<ListRow> rows = ListEntries(file);
    // The manifest's entries, then the checksum list kvpack adds.
    ASSERT_EQ(rows.size(), kv::test::kReleaseEntryNames.size() + 1);
    long long expectedOffset = 4000;
    long long listSize = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      EXPECT_EQ(rows[i].number, static_cast<int>(i + 1));
      EXPECT_EQ(rows[i].name, kv::test::kReleaseEntryNames[i]);
      EXPECT_EQ(rows[i].name, manifest[i].component + manifest[i].name);
      EXPECT_EQ(rows[i].component, kv::test::kReleaseEntryNames[i][0]);
      EXPECT_EQ(rows[i].size, static_cast<long long>(fs::file_size(manifest[i].source))) << rows[i].name;
      EXPECT_EQ(rows[i].offset, expectedOffset) << rows[i].name;
      expectedOffset = rows[i].offset + rows[i].size + 1;
      listSize += static_cast<long long>(rows[i].name.size()) + 1 + 16 + 2;  // "NAME CHECKSUM" CR LF
    }
    EXPECT_EQ(rows.front().name, "0TOBREK.GIF");
    EXPECT_EQ(rows.front().offset, 4000);
    EXPECT_EQ(rows.back().name, "0KVSUMS.LST");
    EXPECT_EQ(rows.back().offset, expectedOffset);
    EXPECT_EQ(rows.back().size, listSize);

    const auto verified = RunProcess({kKvpackTool, "verify", file.string()}, kBinary);
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_NE(verified.out.find("ok, 55 entries plus the checksum list"), std::string::npos) << verified.out;
    EXPECT_EQ(verified.err, "");
  }
}

TEST(SampleRelease, ExtractingEveryEntryGivesTheReleaseFilesByteForByte) {
  const std::vector<ManifestEntry> manifest = ReadBuiltManifest();
  for (const fs::path& file : ReleaseFiles()) {
    SCOPED_TRACE(file.string());
    kv::test::TempDir out;
    const auto extracted = RunProcess({kKvpackTool, "extract", file.string(), out.path().string()}, kBinary);
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(FilesBelow(out.path()).size(), manifest.size() + 1);
    // The checksum list as stored: a CR LF line of the entry's name and 16 hex digits
    // for every entry of the manifest, in its order.
    const std::vector<std::string> sums = CrLfLines(ReadFile(out.path() / "KVSUMS.LST"));
    ASSERT_EQ(sums.size(), manifest.size());
    for (std::size_t i = 0; i < manifest.size(); ++i) {
      const ManifestEntry& entry = manifest[i];
      const fs::path written = out.path() / entry.name;
      ASSERT_TRUE(fs::exists(written)) << written;
      EXPECT_TRUE(ReadFile(written) == ReadFile(entry.source))
          << entry.component << entry.name << " differs from " << entry.source;
      const std::string name = entry.component + entry.name;
      EXPECT_EQ(sums[i].substr(0, name.size() + 1), name + " ") << sums[i];
      EXPECT_EQ(sums[i].size(), name.size() + 17) << sums[i];
      EXPECT_EQ(sums[i].find_first_not_of("0123456789ABCDEF", name.size() + 1), std::string::npos) << sums[i];
    }
    // The logo is the committed picture, not one drawn anew by the build.
    EXPECT_TRUE(ReadFile(out.path() / "TOBREK.GIF") == ReadFile(kSource / "release/files/TOBREK.GIF"));
  }
}

TEST(SampleRelease, SetupExecutableIsTheProgramZerosAndThePackage) {
  const std::string program = ReadFile(kShippedSetup);
  const std::string exe = ReadFile(kSetupExe);
  const std::string package = ReadFile(kPackage);
  // Far below the package start at 800,000, so that the program can grow: below
  // 400 KiB, with either compiler.
  EXPECT_LT(program.size(), 409600u);
  ASSERT_EQ(exe.size(), 799999 + package.size());
  // The program but for its stamp, which holds the digest of the package's header and list.
  EXPECT_TRUE(kv::test::WithEmptyStamp(exe.substr(0, program.size())) == program);
  EXPECT_NE(kv::test::StampedDigest(exe), 0u);
  EXPECT_EQ(kv::test::StampedComplement(exe), ~kv::test::StampedDigest(exe));
  EXPECT_EQ(exe.find_first_not_of('\0', program.size()), 799999u);
  EXPECT_TRUE(exe.compare(799999, std::string::npos, package) == 0);
  EXPECT_NE(fs::status(kSetupExe).permissions() & fs::perms::owner_exec, fs::perms::none);
}

// The logo, read by giflib and walked block by block for what giflib does not keep.
TEST(SampleRelease, LogoIsTheGifTheSetupProgramExpects) {
  const fs::path logo = kSource / "release/files/TOBREK.GIF";
  const std::string bytes = ReadFile(logo);
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  EXPECT_LT(bytes.size(), 64u * 1024u);

  int error = 0;
  GifFileType* gif = DGifOpenFileName(logo.c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  EXPECT_EQ(gif->SWidth, 320);
  EXPECT_EQ(gif->SHeight, 200);
  EXPECT_EQ(gif->AspectByte, 0);
  ASSERT_NE(gif->SColorMap, nullptr);
  EXPECT_EQ(gif->SColorMap->ColorCount, 256);
  ASSERT_EQ(gif->ImageCount, 1);
  const SavedImage& image = gif->SavedImages[0];
  EXPECT_EQ(image.ImageDesc.Left, 0);
  EXPECT_EQ(image.ImageDesc.Top, 0);
  EXPECT_EQ(image.ImageDesc.Width, 320);
  EXPECT_EQ(image.ImageDesc.Height, 200);
  EXPECT_FALSE(image.ImageDesc.Interlace);
  EXPECT_EQ(image.ImageDesc.ColorMap, nullptr);
  int controls = 0;
  for (int i = 0; i < image.ExtensionBlockCount; ++i)
    controls += image.ExtensionBlocks[i].Function == GRAPHICS_EXT_FUNC_CODE;
  EXPECT_EQ(controls, 1);
  GraphicsControlBlock control{};
  ASSERT_EQ(DGifSavedExtensionToGCB(gif, 0, &control), GIF_OK);
  EXPECT_EQ(control.TransparentColor, 0);
  // A drawn picture with gradients, and colour 0 only where it shows as black anyway.
  std::set<int> colours(image.RasterBits, image.RasterBits + 320 * 200);
  EXPECT_GT(colours.size(), 100u);
  EXPECT_EQ(std::set<int>(image.RasterBits + 320 * 192, image.RasterBits + 320 * 200), std::set<int>{0});
  DGifCloseFile(gif, &error);

  // The block structure: screen descriptor, palette, then extensions up to the image.
  ASSERT_EQ(static_cast<unsigned char>(bytes[10]) & 0x87, 0x87);  // global palette of 2^8
  std::size_t at = 13 + 3 * 256;
  int controlsBefore = 0;
  while (at < bytes.size() && bytes[at] == 0x21) {
    controlsBefore += static_cast<unsigned char>(bytes[at + 1]) == 0xF9;
    at += 2;
    while (at < bytes.size() && bytes[at] != 0) at += 1 + static_cast<unsigned char>(bytes[at]);
    ++at;
  }
  EXPECT_EQ(controlsBefore, 1);
  ASSERT_LT(at + 10, bytes.size());
  EXPECT_EQ(bytes[at], 0x2C);
  EXPECT_EQ(static_cast<unsigned char>(bytes[at + 9]) & 0xC0, 0);  // no local palette, not interlaced
  EXPECT_EQ(bytes[at + 10], 8);                                    // minimum code size
}

// The warning texts the setup program appends to its warnings list.
TEST(SampleRelease, WarningTextsKeepTheirFormat) {
  struct Warning { int number; const char* firstWord; };
  const Warning warnings[] = {{1, "WARNING: "}, {2, "WARNING: "}, {3, "WARNING: "}, {4, "WARNING: "},
                              {7, "NOTE: "},    {9, "NOTE: "},    {11, "WARNING: "}, {12, "WARNING: "},
                              {13, "NOTE: "},   {18, "NOTE: "},   {19, "NOTE: "},    {20, "NOTE: "},
                              {21, "NOTE: "},   {22, "NOTE: "}};
  for (const Warning& w : warnings) {
    const std::string name = "KVSWERRS." + std::to_string(w.number);
    SCOPED_TRACE(name);
    const std::string text = ReadFile(kSource / "release/files" / name);
    ASSERT_GE(text.size(), 2u);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::vector<std::string> lines = CrLfLines(text);
    const std::string lead = w.firstWord;
    ASSERT_EQ(lines[0].rfind(lead, 0), 0u) << lines[0];
    EXPECT_NE(lines[0][lead.size()], ' ');
    bool ended = false;  // empty lines may only close the text
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      EXPECT_LE(line.size(), 72u) << line;
      EXPECT_EQ(line.find_first_of("\r\n\t"), std::string::npos) << line;
      if (line.empty()) {
        ended = true;
        continue;
      }
      EXPECT_FALSE(ended) << "text after an empty line: " << line;
      if (i == 0) continue;
      EXPECT_EQ(line.find_first_not_of(' '), lead.size()) << "not under the first line's text: " << line;
    }
  }
}

// The stand-ins as the setup program starts them: a drive map, a current folder.
class StandIns : public ::testing::Test {
 protected:
  fs::path Dir(const std::string& relative) {
    fs::create_directories(dir_.path() / relative);
    return dir_.path() / relative;
  }
  std::map<std::string, std::string> Settings() const {
    return {{"KV_DRIVES", "C=" + (dir_.path() / "c").string() + ";X=" + (dir_.path() / "work").string()},
            {"KV_CONSOLE", "headless"},
            {"KV_EXEC_LOG", (dir_.path() / "exec.log").string()}};
  }
  std::string ExecLog() const {
    return fs::exists(dir_.path() / "exec.log") ? ReadFile(dir_.path() / "exec.log") : "";
  }

  const std::string mailer_ = (kBinary / "release/standins/KV.EXE").string();
  const std::string migration_ = (kBinary / "release/standins/KVUPD.EXE").string();

 private:
  kv::test::TempDir dir_;
};

TEST_F(StandIns, MailerSaysWhereItIsInstalled) {
  const fs::path kv = Dir("c/KV");
  Dir("work");
  const auto missing = RunProcess({mailer_}, kv, Settings());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("no kv06.dat in C:\\KV"), std::string::npos) << missing.out << missing.err;

  WriteFile(kv / "kv06.dat", "C:\\KV\r\n");
  const auto found = RunProcess({mailer_}, kv, Settings());
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.out.find("installed in C:\\KV."), std::string::npos) << found.out;
  // Its first start leaves the parameter file an upgrade looks for, six lines.
  EXPECT_EQ(ReadFile(kv / "korvane.prm"),
            "Korvane 2.99 sample release\r\n; node 2:999/999\r\n; sysop KV Authors\r\n; modem none\r\n"
            "; areas none\r\nC:\\KV\\AREAS\r\n");

  // A later start keeps the settings as they are.
  WriteFile(kv / "korvane.prm", "Korvane 2.99 sample release\r\nmigrated by KVUPD\r\n");
  const auto again = RunProcess({mailer_}, kv, Settings());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(kv / "korvane.prm"), "Korvane 2.99 sample release\r\nmigrated by KVUPD\r\n");
  EXPECT_EQ(again.out.find("wrote its settings"), std::string::npos) << again.out;
}

TEST_F(StandIns, MigrationToolRefusesToWorkWithoutTheResumeFile) {
  const fs::path setup = Dir("c/SETUP");
  WriteFile(Dir("c/KV") / "korvane.prm", "Korvane 2.50\r\n");
  Dir("work");
  const auto refused = RunProcess({migration_, "X:"}, setup, Settings());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("X:\\kvsetup.ins not found"), std::string::npos) << refused.out << refused.err;
  EXPECT_EQ(ReadFile(Dir("c/KV") / "korvane.prm"), "Korvane 2.50\r\n");
  EXPECT_EQ(ExecLog(), "");

  const auto usage = RunProcess({migration_}, setup, Settings());
  EXPECT_EQ(usage.status, 1);
  EXPECT_NE(usage.out.find("usage: KVUPD drive:"), std::string::npos) << usage.out;
}

TEST_F(StandIns, MigrationToolMarksTheSettingsAndRestartsTheSetupProgram) {
  const fs::path setup = Dir("c/SETUP");
  // The parameter file's last line has no line end: the mark still gets a line of its own.
  WriteFile(Dir("c/KV") / "korvane.prm", "Korvane 2.50\r\n2\r\n3\r\n4\r\n5\r\nC:\\KV\\AREAS");
  WriteFile(Dir("work") / "kvsetup.ins", "C:\\KV\\\r\nC:\r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n 0 \r\n");
  // Stands in for the setup program: records that it ran and the key script it inherited.
  WriteFile(setup / "KV299.EXE", "#!/bin/sh\necho \"restarted with keys: $KV_KEYS\" > restarted.txt\n");
  ::chmod((setup / "KV299.EXE").c_str(), 0755);

  auto settings = Settings();
  settings["KV_KEYS"] = "Enter F4";
  const auto run = RunProcess({migration_, "x:"}, setup, settings);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(Dir("c/KV") / "korvane.prm"),
            "Korvane 2.50\r\n2\r\n3\r\n4\r\n5\r\nC:\\KV\\AREAS\r\nmigrated by KVUPD\r\n");

  // One start, of KV299.EXE in the setup program's folder, with an empty tail.
  const std::string log = ExecLog();
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  std::istringstream fields(log);
  std::string program, tail, current;
  std::getline(fields, program, '\t');
  std::getline(fields, tail, '\t');
  std::getline(fields, current, '\n');
  EXPECT_EQ(program.substr(program.size() - 9), "KV299.EXE") << log;
  EXPECT_EQ(tail, "");
  EXPECT_EQ(current, "C:\\SETUP");
  ASSERT_TRUE(fs::exists(setup / "restarted.txt"));
  EXPECT_EQ(ReadFile(setup / "restarted.txt"), "restarted with keys: Enter F4\n");
}

}  // namespace
