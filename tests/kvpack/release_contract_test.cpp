// The release contract as kvpack build and verify enforce it: one package (and one
// manifest) per fault, each fault named by both, all of them at once, warnings that
// let a release through; and kvpack exe, which takes the setup program alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install/directory_preparation.h"
#include "kvpack/release_contract.h"
#include "kvpack/setup_program_check.h"
#include "support/program_stamp.h"
#include "support/packages/package_builder.h"
#include "release_fixture.h"
#include "splash/gif_decoder.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/tool_paths.h"
#include "run/installation_checks.h"

namespace {

using kv::test::ContractFiles;
using kv::test::FilesBelow;
using kv::test::ReadFile;
using kv::test::RunProcess;
using kv::test::StoredFile;
using kv::test::WriteFile;
namespace fs = std::filesystem;

using kv::test::kKvpackTool;
// The path comes from the build as a macro. Tests that need an altered program read the bytes
// through MarkedProgram() and write the changed copy into their own temporary directory, so the
// built file stays as it is.
const fs::path kMarkedProgram = KV_MARKED_PROGRAM;

// Splits at line feeds. A final line feed adds no empty line and an empty text gives an empty
// vector, so size() on a tool's error output is the number of messages it printed; several tests
// rely on that count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line of `text` that holds every one of `parts`, or "".
std::string LineWith(const std::string& text, const std::vector<std::string>& parts) {
  // The parts may stand in any order but must share one line; parts spread over two messages do
  // not count as a match. Callers compare the result with "", so an empty string means that no
  // line matched.
  for (const std::string& line : Lines(text)) {
    if (std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return line.find(p) != std::string::npos; }))
      return line;
  }
  return "";
}

// The list is taken by value, so the caller's copy keeps the entry. Names are compared whole, with
// the component digit in front ("0KVUPD.EXE"); a name that is not in the list changes nothing, and
// a test built on a mistyped name would then run on a sound release.
std::vector<StoredFile> Without(std::vector<StoredFile> files, const std::string& name) {
  std::erase_if(files, [&](const StoredFile& f) { return f.name == name; });
  return files;
}

// New entries go to the end, which leaves the logo of ContractFiles() as the first entry.
// Otherwise an added entry of component 1, 2 or 3 would also raise the fault about the first
// entry, and the tests that count faults would fail.
std::vector<StoredFile> With(std::vector<StoredFile> files, std::vector<StoredFile> more) {
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

// `files` with `file` in front of them.
std::vector<StoredFile> WithFirst(const StoredFile& file, std::vector<StoredFile> files) {
  // Used for the cases where the order itself is the fault: the logo moves to second place and
  // nothing is missing from the release.
  files.insert(files.begin(), file);
  return files;
}

std::vector<StoredFile> WithLogo(std::string logo) {
  std::vector<StoredFile> files = ContractFiles();
  // Index 0 is the logo because ContractFiles() lists it first; reordering that list would put the
  // picture bytes into another entry.
  files[0].bytes = std::move(logo);
  return files;
}

// Gives the position just behind the byte that opens the image data (the LZW minimum code size).
// Counted back from there in a picture without a local palette, 2 is the flags byte of the image
// descriptor, 10 the low byte of its left position and 11 the separator 0x2C. The helpers below
// use these distances.
std::size_t ImageDataOffset(const std::string& gif) {
  return kv::ReadGifLayout({reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size()}).imageDataOffset;
}

// The sample logo broken as each start-up error code describes it, or moved right.
std::string LogoWithAspectByte() {
  std::string logo = kv::test::SampleLogo();
  // Index 12 is the 13th byte of the file, the last of the screen descriptor: 6 bytes of
  // signature, then 7 of descriptor. Zero there means that no aspect ratio is given, so any other
  // value will do for the fault.
  logo[12] = 1;
  return logo;
}
// 13 bytes of signature and screen descriptor, 768 bytes of global palette (256 colours of 3
// bytes) and the trailer 0x3B: a file with a proper beginning and end but no image between them.
std::string LogoHeaderAndTrailer() { return kv::test::SampleLogo().substr(0, 13 + 768) + "\x3B"; }
std::string LogoWithLocalPalette() {
  std::string logo = kv::test::SampleLogo();
  // Bit 0x80 of the descriptor's flags announces a local colour table. Only the flag is set and no
  // table is inserted, so the file keeps its length.
  logo[ImageDataOffset(logo) - 2] = static_cast<char>(logo[ImageDataOffset(logo) - 2] | 0x80);
  return logo;
}
std::string LogoAtLeft(int left) {
  std::string logo = kv::test::SampleLogo();
  const std::size_t at = ImageDataOffset(logo) - 10;  // after the separator 0x2C
  // The left position is two bytes, low byte first: 10 becomes 0x0A 0x00, and 300 would become
  // 0x2C 0x01. Values from 0 to 65535 fit.
  logo[at] = static_cast<char>(left & 0xFF);
  logo[at + 1] = static_cast<char>(left >> 8);
  return logo;
}

// The signature must be exactly 6 characters; a shorter or longer one would shift the screen
// descriptor and everything after it, and the logo would then be faulty for another reason than
// its signature.
std::string LogoWithSignature(const std::string& signature) {
  std::string logo = kv::test::SampleLogo();
  logo.replace(0, 6, signature);
  return logo;
}
// The sample logo with colour 0 of its global palette (bytes 13 to 15) red.
std::string LogoWithRedColourZero() {
  std::string logo = kv::test::SampleLogo();
  // The length 3 is needed because the literal holds zero bytes. Without it the text would end
  // after 0xFF, three bytes would be replaced by one, and the rest of the file would move up by
  // two.
  logo.replace(13, 3, "\xFF\x00\x00", 3);
  return logo;
}

// Both tools' results for the same files, so that a test can hold verify and build to the same
// expectations in one loop.
struct ToolRun {
  kv::test::ProcessResult verify, build;
};

// Lays the same list of files out twice, as a finished package and as a manifest with its files,
// and runs one tool on each. GoogleTest makes a new fixture object for each test, so tests share
// neither the directory nor built_.
class ReleaseContract : public ::testing::Test {
 protected:
  const fs::path& root() const { return dir_.path(); }

  // verify on the package laid out from `files` (with its checksum list, as kvpack
  // lays a package out), build on a manifest of the same files.
  ToolRun Run(const std::vector<StoredFile>& files, const std::string& tag) {
    // Each run within a test needs its own tag: an out.pak left in the directory by an earlier run
    // would make built_ true for a build that wrote nothing.
    const fs::path work = root() / tag;
    fs::create_directories(work);
    WriteFile(work / "in.pak", kv::test::LayOutPackageWithChecksums(files));
    WriteFile(work / "manifest.txt", kv::test::ManifestFor(files, work / "files"));
    ToolRun run;
    // The tools run inside the work directory with bare file names, so their messages begin with
    // "in.pak" or "manifest.txt" and not with a temporary path.
    run.verify = RunProcess({kKvpackTool, "verify", "in.pak"}, work);
    run.build = RunProcess({kKvpackTool, "build", "manifest.txt", "out.pak"}, work);
    // Set anew by each Run, so it speaks for the latest run alone and has to be checked before the
    // next one.
    built_ = fs::exists(work / "out.pak");
    return run;
  }
  bool built_ = false;

 private:
  kv::test::TempDir dir_;
};

TEST_F(ReleaseContract, TheLeastReleasePassesBuildAndVerify) {
  const ToolRun run = Run(ContractFiles(), "least");
  EXPECT_EQ(run.verify.status, 0) << run.verify.err;
  EXPECT_EQ(run.verify.err, "");
  // 17 is the logo, the migration tool, 14 warning texts and the mailer. A number added to
  // kContractWarningNumbers changes this count, here and in the test of KV299.EXE.
  EXPECT_NE(run.verify.out.find("in.pak: ok, 17 entries plus the checksum list"), std::string::npos) << run.verify.out;
  EXPECT_EQ(run.build.status, 0) << run.build.err;
  EXPECT_EQ(run.build.err, "");
  EXPECT_TRUE(built_);
}

// Each fault on its own: both tools name it on one line with the entry it is about,
// end with status 1, and build writes nothing.
TEST_F(ReleaseContract, EachFaultIsNamedByBuildAndVerify) {
  struct Case {
    const char* what;
    std::vector<StoredFile> files;
    std::vector<std::string> fault;  // every part on one line of both tools' errors
  };
  // Each list departs from ContractFiles() in a way that gives one fault and no second one. The
  // mailer moved to 2KV.EXE, for example, is reported as the missing 1KV.EXE only, since no other
  // entry shares its file name; added beside 1KV.EXE, as 3KV.EXE is, the name clash is the single
  // fault.
  const std::vector<Case> cases = {
      {"a component 4", With(ContractFiles(), {{"4EXTRA.TXT", "x"}}),
       {"4EXTRA.TXT", "component 4 is none of 0 to 3; the setup program never installs it"}},
      {"a component 9", With(ContractFiles(), {{"9EXTRA.TXT", "x"}}), {"9EXTRA.TXT", "component 9 is none of 0 to 3"}},
      {"no logo", Without(ContractFiles(), "0TOBREK.GIF"), {"no entry 0TOBREK.GIF, the logo"}},
      {"no migration tool", Without(ContractFiles(), "0KVUPD.EXE"),
       {"no entry 0KVUPD.EXE, the settings-migration tool"}},
      {"no mailer", Without(ContractFiles(), "1KV.EXE"), {"no entry 1KV.EXE, the mailer"}},
      {"the mailer in another component", With(Without(ContractFiles(), "1KV.EXE"), {{"2KV.EXE", "mailer"}}),
       {"no entry 1KV.EXE"}},
      {"no warning text 1", Without(ContractFiles(), "0KVSWERRS.1"),
       {"no entry 0KVSWERRS.1, the warning text of finding 1 (WSLOADER.EXE", "release-file error"}},
      {"no warning text 22", Without(ContractFiles(), "0KVSWERRS.22"),
       {"no entry 0KVSWERRS.22, the warning text of finding 22"}},
      {"a logo with an aspect ratio", WithLogo(LogoWithAspectByte()),
       {"TOBREK.GIF", "start-up error 402 (\"The Setup Wizard cannot initialize (code 402)\")",
        "pixel-aspect-ratio byte", "save the picture without an aspect ratio, so that byte 13 of the file is 0"}},
      {"a logo without an image", WithLogo(LogoHeaderAndTrailer()),
       {"TOBREK.GIF", "start-up error 403 (\"The Setup Wizard cannot unpack a file (code 403)\")",
        "save it as one complete GIF picture"}},
      {"a logo with a local palette", WithLogo(LogoWithLocalPalette()),
       {"TOBREK.GIF", "start-up error 404 (\"The Setup Wizard cannot unpack a file (code 404)\")",
        "local colour table", "save it with one global colour table and no local one"}},
      {"one file name in components 1 and 2", With(ContractFiles(), {{"1README.TXT", "a"}, {"2README.TXT", "b"}}),
       {"2README.TXT", "has the file name of", "1README.TXT",
        "both are installed into the installation directory, where the later replaces the earlier"}},
      {"the mailer in components 1 and 3", With(ContractFiles(), {{"3KV.EXE", "another mailer"}}),
       {"3KV.EXE", "has the file name of", "1KV.EXE", "installed into the installation directory"}},
      {"a subdirectory's name", With(ContractFiles(), {{"1INBOUND", "x"}}),
       {"1INBOUND", "collide with the subdirectory INBOUND"}},
      {"a subdirectory's name in component 3", With(ContractFiles(), {{"3BADECHO", "x"}}),
       {"3BADECHO", "subdirectory BADECHO"}},
      {"the package copy's name", With(ContractFiles(), {{"2TOBREK.PAK", "x"}}),
       {"2TOBREK.PAK", "work file TOBREK.PAK"}},
      {"the resume file's name", With(ContractFiles(), {{"1KVSETUP.INS", "x"}}), {"1KVSETUP.INS", "KVSETUP.INS"}},
      {"the migration tool as a component", With(ContractFiles(), {{"1KVUPD.EXE", "x"}}),
       {"1KVUPD.EXE", "work file KVUPD.EXE"}},
      {"the logo as a component", With(ContractFiles(), {{"3TOBREK.GIF", "x"}}), {"3TOBREK.GIF", "TOBREK.GIF"}},
      {"the probe file's name", With(ContractFiles(), {{"1KVSETUP.TMP", "x"}}), {"1KVSETUP.TMP", "KVSETUP.TMP"}},
      {"the settings copy's name", With(ContractFiles(), {{"2KVSETUP.PRM", "x"}}),
       {"2KVSETUP.PRM", "work file KVSETUP.PRM, the copy of the parameter file from before the migration"}},
      {"a warning text as a component", With(ContractFiles(), {{"1KVSWERRS.5", "x"}}),
       {"1KVSWERRS.5", "work file KVSWERRS.*"}},
      {"the directory probe's name", With(ContractFiles(), {{"1TEST.$$$", "x"}}), {"1TEST.$$$", "TEST.$$$"}},
      {"the hand-off file's name", With(ContractFiles(), {{"1KV06.DAT", "x"}}), {"1KV06.DAT", "work file KV06.DAT"}},
      // The component copy starts at the second entry.
      {"a component 1 entry first", WithFirst({"1README.TXT", "x"}, ContractFiles()),
       {"1README.TXT", "the first entry is of component 1", "never installs the first",
        "put an entry of component 0 (the logo 0TOBREK.GIF) first"}},
      {"a component 2 entry first", WithFirst({"2SAMPLE.CFG", "x"}, ContractFiles()),
       {"2SAMPLE.CFG", "the first entry is of component 2"}},
      {"a component 3 entry first", WithFirst({"3SAMPHTML.ZIP", "x"}, ContractFiles()),
       {"3SAMPHTML.ZIP", "the first entry is of component 3"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const ToolRun run = Run(c.files, "case" + std::to_string(i));
    // The pairs hold pointers into `run`, so the results are not copied, and the tool's name goes
    // into the trace of a failed check.
    for (const auto& [tool, result] : {std::pair{"verify", &run.verify}, std::pair{"build", &run.build}}) {
      SCOPED_TRACE(tool);
      EXPECT_EQ(result->status, 1);
      EXPECT_NE(LineWith(result->err, c.fault), "") << result->err;
      // The leading ": " ties the match to the whole number: ": 11 faults" does not contain ": 1
      // fault". A case that sets off a second fault therefore fails here even when the expected
      // line is present.
      EXPECT_NE(result->err.find(": 1 fault"), std::string::npos) << "one fault alone: " << result->err;
    }
    EXPECT_FALSE(built_) << "build wrote a package";
  }
}

// Only verify is run, on a package laid out directly from the list. That package has no checksum
// list either, which by itself only warns, so status 1 has to come from the collision. The message
// quotes the entry as the package spells it and the subdirectory in upper case.
TEST_F(ReleaseContract, AComponentEntryInLowerCaseCollidesAsInUpperCase) {
  // A manifest names entries in upper case; a package from elsewhere may not.
  WriteFile(root() / "lower.pak", kv::test::LayOutPackage(With(ContractFiles(), {{"2queue", "x"}})));
  const auto verified = RunProcess({kKvpackTool, "verify", "lower.pak"}, root());
  EXPECT_EQ(verified.status, 1);
  EXPECT_NE(LineWith(verified.err, {"(2queue)", "subdirectory QUEUE"}), "") << verified.err;
}

TEST_F(ReleaseContract, EveryFaultIsNamedNotOnlyTheFirst) {
  // WithLogo() has to be innermost because it starts from a fresh ContractFiles(); the other
  // helpers then work on its result. Together with the next line this gives five faults: the local
  // palette, two missing entries, component 5, and a file named like the subdirectory DATA.
  std::vector<StoredFile> files = Without(Without(WithLogo(LogoWithLocalPalette()), "0KVUPD.EXE"), "0KVSWERRS.13");
  files = With(files, {{"5EXTRA.TXT", "x"}, {"1DATA", "x"}});
  const ToolRun run = Run(files, "many");
  for (const auto& [tool, result] : {std::pair{"verify", &run.verify}, std::pair{"build", &run.build}}) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(result->status, 1);
    for (const std::vector<std::string>& fault :
         {std::vector<std::string>{"TOBREK.GIF", "start-up error 404"}, {"no entry 0KVUPD.EXE"},
          {"no entry 0KVSWERRS.13"}, {"5EXTRA.TXT", "component 5"}, {"1DATA", "subdirectory DATA"}}) {
      EXPECT_NE(LineWith(result->err, fault), "") << fault.front() << " not named in:\n" << result->err;
    }
    EXPECT_NE(result->err.find(": 5 faults"), std::string::npos) << result->err;
  }
  // Build's closing line also says that the package was not written; verify has nothing to write
  // and ends with the count alone.
  EXPECT_NE(run.build.err.find("manifest.txt: 5 faults, out.pak not written"), std::string::npos) << run.build.err;
}

// Warnings name what the setup program would do, and the release still passes.
TEST_F(ReleaseContract, ALogoLargerThanTheScreenAndSharedFileNamesAreWarnings) {
  struct Case {
    const char* what;
    std::vector<StoredFile> files;
    std::vector<std::string> warning;
  };
  // Each case lies just outside what counts as a fault. At left 10 the 320-pixel image ends at
  // 330, past the screen's 320. A file name shared by components 1 and 2 is refused, while the
  // same name in components 0 and 2 is only warned about, as a problem for extracting both into
  // one folder.
  const Case cases[] = {
      {"a logo moved right", WithLogo(LogoAtLeft(10)),
       {"warning: ", "TOBREK.GIF", "the image, 320 x 200 at 10,0, reaches past the 320 x 200 screen"}},
      {"one file name in components 0 and 2", With(ContractFiles(), {{"0README.TXT", "a"}, {"2README.TXT", "b"}}),
       {"warning: ", "2README.TXT", "has the file name of", "0README.TXT", "cannot be extracted into one folder"}},
      {"a logo with another signature", WithLogo(LogoWithSignature("GIF88x")),
       {"warning: ", "TOBREK.GIF", "does not begin with GIF87a or GIF89a", "reads it all the same"}},
      {"a logo whose colour 0 is not black", WithLogo(LogoWithRedColourZero()),
       {"warning: ", "TOBREK.GIF", "colour 0 of the picture is 255,0,0, not black, and",
        "pixels use it; the setup program shows colour 0 black"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const ToolRun run = Run(c.files, "warn" + std::to_string(i));
    for (const auto& [tool, result] : {std::pair{"verify", &run.verify}, std::pair{"build", &run.build}}) {
      SCOPED_TRACE(tool);
      EXPECT_EQ(result->status, 0) << result->err;
      EXPECT_NE(LineWith(result->err, c.warning), "") << result->err;
      // One line in all: the warning itself. A second warning or a closing fault count would break
      // this, so each logo variant may differ from the sample in one respect only.
      EXPECT_EQ(Lines(result->err).size(), 1u) << result->err;
    }
    EXPECT_TRUE(built_);
  }
}

// A logo with no GIF signature is often refused for what follows: the warning comes
// beside its start-up error.
TEST_F(ReleaseContract, AnEmptyLogoIsRefusedWithItsStartUpErrorAndTheSignatureWarning) {
  // With no bytes at all the logo fails both as a picture and by its signature. The fault count
  // below stays at 1, which shows that warnings are not counted as faults.
  const ToolRun run = Run(WithLogo(""), "empty");
  for (const auto& [tool, result] : {std::pair{"verify", &run.verify}, std::pair{"build", &run.build}}) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(result->status, 1);
    EXPECT_NE(LineWith(result->err, {"TOBREK.GIF", "start-up error 403"}), "") << result->err;
    EXPECT_NE(LineWith(result->err, {"warning: ", "TOBREK.GIF", "does not begin with GIF87a or GIF89a"}), "")
        << result->err;
    EXPECT_NE(result->err.find(": 1 fault"), std::string::npos) << result->err;
  }
  EXPECT_FALSE(built_);
}

TEST_F(ReleaseContract, AnUnknownComponentZeroEntryWithAValidNameIsAccepted) {
  // The setup program never extracts it; later tools may add such entries of their own.
  const ToolRun run = Run(With(ContractFiles(), {{"0EXTRA.DAT", "more of the setup's own"}}), "unknown");
  EXPECT_EQ(run.verify.status, 0) << run.verify.err;
  // Nothing on the error output: the extra entry does not even draw a warning. "Accepted" here
  // means silence as well as status 0.
  EXPECT_EQ(run.verify.err, "");
  EXPECT_EQ(run.build.status, 0) << run.build.err;
}

// A package file has no stamp to hold its header against; a list that lost its name
// to one flipped bit (in the name or in the name list's length) is still known for
// what it is, and is a fault, where a package of before the list only warns.
TEST_F(ReleaseContract, AChecksumListUnderAnotherNameIsAFaultOfVerify) {
  const std::string sound = kv::test::LayOutPackageWithChecksums(ContractFiles());
  const std::size_t name = sound.find("0KVSUMS.LST");
  // The name list lies before offset 1084, where its length field begins, so this makes sure that
  // the name was found in the header and not in the entries' data. It also fails when find() gives
  // npos, the largest value of the type.
  ASSERT_LT(name, 1084u);
  struct Case {
    const char* what;
    std::size_t at;
    char mask;
  };
  // The first case turns the final T (0x54) into U (0x55), so the list is named 0KVSUMS.LSU. The
  // second flips bit 1 of the length: the 18 names hold 201 characters, with 17 separators 218,
  // and 218 ^ 2 is 216. The bit must be set for the length to shrink; entry names that add up to a
  // length without it would turn this case into 2 more.
  const Case cases[] = {
      {"a bit of the list's name", name + 10, 0x01},
      {"the name list's length, 2 less", 1084, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so the flipped bits do not add up.
    std::string damaged = sound;
    damaged[c.at] = static_cast<char>(damaged[c.at] ^ c.mask);
    WriteFile(root() / "damaged.pak", damaged);
    const auto verified = RunProcess({kKvpackTool, "verify", "damaged.pak"}, root());
    EXPECT_EQ(verified.status, 1) << verified.out << verified.err;
    EXPECT_NE(verified.err.find("is a checksum list of the other entries, but the list is named 0KVSUMS.LST: the "
                                "header is damaged"),
              std::string::npos)
        << verified.err;
  }
  // Without the list the package is one of before it.
  WriteFile(root() / "old.pak", kv::test::LayOutPackage(ContractFiles()));
  // The same entries laid out without a list: status 0 and a warning. This is the boundary the
  // cases above must not cross, since a damaged list taken for an absent one would pass as this
  // package does.
  const auto old = RunProcess({kKvpackTool, "verify", "old.pak"}, root());
  EXPECT_EQ(old.status, 0) << old.err;
  EXPECT_NE(old.err.find("no checksum list"), std::string::npos) << old.err;
}

TEST_F(ReleaseContract, TheSetupProgramsHeaderCheckComesFirst) {
  // A header the setup program refuses is named alone: the contract cannot be judged.
  kv::PackageHeader header = kv::test::HeaderFromLists("0A.TXT", "4000", "1");
  // One above the upper bound of 1024, the smallest length that is refused for being too large.
  header.nameListLength = 1025;
  WriteFile(root() / "bad.pak", kv::test::WithHeader(std::string(4000, '\0'), header));
  const auto verified = RunProcess({kKvpackTool, "verify", "bad.pak"}, root());
  EXPECT_EQ(verified.status, 1);
  // Compared whole, not searched: the package has none of the required entries, so any contract
  // fault reported beside the header's would show up here.
  EXPECT_EQ(verified.err, "kvpack: bad.pak: the name list length 1025 lies outside 0 to 1024\nkvpack: bad.pak: 1 fault\n");

  // 79 names of 12 characters overflow the name list: refused before the contract.
  std::string manifest;
  // The zeros pad each number to six digits, so F000001.TXT to F000079.TXT have 11 characters each
  // and 12 with the component digit. 79 times 12 is 948, and 78 separators make 1026, two more
  // than the list can hold; 78 such names would need 1013 and fit.
  for (int i = 1; i <= 79; ++i) {
    const std::string file = "F" + std::string(6 - std::to_string(i).size(), '0') + std::to_string(i) + ".TXT";
    WriteFile(root() / "n" / file, "x");
    manifest += "1 n/" + file + "\n";
  }
  WriteFile(root() / "manifest.txt", manifest);
  const auto built = RunProcess({kKvpackTool, "build", "manifest.txt", "out.pak"}, root());
  EXPECT_EQ(built.status, 1);
  EXPECT_NE(built.err.find("the name list would be 1026 characters"), std::string::npos) << built.err;
  // The manifest has neither logo nor mailer, so a "no entry" message would mean that the contract
  // was judged although the name list had already failed.
  EXPECT_EQ(built.err.find("no entry"), std::string::npos) << built.err;
  EXPECT_FALSE(fs::exists(root() / "out.pak"));
}

// The contract's tables are the program's own, so that the tools and the program
// cannot drift apart: the warnings the checks can name, the subdirectories it makes.
TEST(ReleaseContractTables, AreTheProgramsOwn) {
  // Compares the tables of the contract with those the program itself works from, so a warning,
  // subdirectory or work file added on one side only fails here. The three numbers are written out
  // because they do not come from kFileTests.
  std::set<int> named = {11, 12, 13};  // the release test's, from the parameter file
  for (const kv::FileTest& test : kv::kFileTests) named.insert(test.warning);
  std::set<int> required;
  for (const kv::pack::WarningText& text : kv::pack::kWarningTexts) required.insert(text.number);
  EXPECT_EQ(required, named);
  // A set runs in ascending order, so the fixture's list has to be ascending and free of
  // duplicates as well as complete.
  EXPECT_EQ(std::vector<int>(required.begin(), required.end()), kv::test::kContractWarningNumbers);

  std::set<std::string> topLevel;
  for (const std::string_view dir : kv::kSubdirectories) {
    // Entries with a backslash are nested directories. A component's file is installed directly
    // into the installation directory, so its name can clash only with a directory at the top
    // level.
    if (dir.find('\\') == std::string_view::npos) topLevel.insert(std::string(dir));
  }
  std::set<std::string> checked;
  for (const std::string_view dir : kv::pack::kInstallationSubdirectories) checked.insert(std::string(dir));
  EXPECT_EQ(checked, topLevel);

  // Every work file of the work-drive root is one a component entry must not be named.
  std::set<std::string> refused;
  for (const kv::pack::WorkFile& work : kv::pack::kWorkFiles) refused.insert(std::string(work.name));
  // Checked in one direction only: each work-drive file must be refused as an entry name, but
  // kWorkFiles may list further names.
  for (const std::string_view file : kv::work_file::kWorkDriveFiles) {
    EXPECT_EQ(refused.count(std::string(file)), 1u) << file;
  }
}

TEST(KvpackHelp, ListsTheComponentDigits) {
  // The help needs no files, so the test does without a fixture and runs in the system's temporary
  // directory.
  const auto help = RunProcess({kKvpackTool, "--help"}, fs::temp_directory_path());
  EXPECT_EQ(help.status, 0);
  for (const char* line : {"  0  the setup program's own files", "  1  the mailer", "  2  the Internet utilities",
                           "  3  the HTML samples"}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << help.out;
  }
}

// ---- the setup program and nothing else ------------------------------------------

std::string MarkedProgram() { return ReadFile(kMarkedProgram); }

// The marked program with the version of its mark changed.
std::string WithMarkVersion(std::string program, char version) {
  // The explicit length 8 keeps the zero byte after the seven letters in the search text. The
  // version is the byte right behind that zero, so without it the replacement below would hit the
  // zero instead.
  const std::string owner("Korvane\0", 8);
  const std::size_t at = program.find(owner);
  // Throwing makes the calling test fail with this message; going on with npos would write to an
  // arbitrary position.
  if (at == std::string::npos) throw std::runtime_error("no mark in the marked program");
  // The version is a plain byte value, 3 and not the digit '3'.
  program[at + owner.size()] = version;
  return program;
}

// The marked program with its section header table said to lie at `offset`.
std::string WithSectionTableAt(std::string program, std::uint64_t offset) {
  // Copies 8 bytes over 0x28 to 0x2F and changes nothing else, so the mark and the length of the
  // program stay as they were. The string must reach at least that far.
  std::memcpy(program.data() + 0x28, &offset, sizeof offset);  // e_shoff of a 64-bit ELF header
  return program;
}

// The marked program with its program header table said to lie at `offset`.
std::string WithProgramTableAt(std::string program, std::uint64_t offset) {
  std::memcpy(program.data() + 0x20, &offset, sizeof offset);  // e_phoff
  return program;
}

// Builds a sound release package before each test and keeps its bytes in package_, so that tests
// can join it to a program with `kvpack exe` or put it behind bytes of their own choosing.
class SetupExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(root() / "manifest.txt", kv::test::ManifestFor(ContractFiles(), root() / "files"));
    // A failed assertion in SetUp keeps the test body from running, so no test works with an
    // rel.pak that was not built.
    ASSERT_EQ(RunProcess({kKvpackTool, "build", "manifest.txt", "rel.pak"}, root()).status, 0);
    package_ = ReadFile(root() / "rel.pak");
  }
  const fs::path& root() const { return dir_.path(); }

  std::string package_;

 private:
  kv::test::TempDir dir_;
};

TEST_F(SetupExecutable, TheBuiltSetupProgramCarriesTheMarkAndOtherProgramsDoNot) {
  const auto marked = [](const fs::path& file) {
    const std::string bytes = ReadFile(file);
    // NotTheSetupProgram gives a refusal, or nothing for a program it accepts, hence the negation.
    // It looks at the bytes through a view, which is why they are held in a named string for the
    // length of the call.
    return !kv::pack::NotTheSetupProgram({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  };
  EXPECT_TRUE(marked(KV_SETUP_PROGRAM));
  EXPECT_TRUE(marked(kMarkedProgram));
  EXPECT_FALSE(marked(kKvpackTool)) << "the tool that looks for the mark must not carry it";
  EXPECT_FALSE(marked("/bin/ls"));
}

TEST_F(SetupExecutable, ExeTakesOnlyTheSetupProgram) {
  // Versions 3 and 1 lie on either side of the known version 2, so both a newer and an older mark
  // are covered.
  WriteFile(root() / "other-version", WithMarkVersion(MarkedProgram(), 3));
  WriteFile(root() / "first-version", WithMarkVersion(MarkedProgram(), 1));
  // 1u << 30 is 1,073,741,824, far past the end of the file, while the table offset itself is
  // still an ordinary number.
  WriteFile(root() / "past-its-bytes", WithSectionTableAt(MarkedProgram(), 1u << 30));
  WriteFile(root() / "script.sh", "#!/bin/sh\nexit 0\n");
  WriteFile(root() / "empty", "");
  // Offsets that would wrap around when added up, and a program cut after its headers.
  WriteFile(root() / "wrapping", WithProgramTableAt(MarkedProgram(), ~std::uint64_t{0} - 8));
  // 200 bytes keep the 64-byte ELF header whole, so the file is recognised as ELF and fails on
  // what its header points to, not as "no 64-bit ELF program".
  WriteFile(root() / "cut", MarkedProgram().substr(0, 200));
  struct Case {
    std::string program;
    std::string refusal;
  };
  // The refusals come in stages: not ELF, headers out of bounds, no mark, mark of another version.
  // The "wrapping" offset is 2^64 - 9; a single program header of 56 bytes added to it would come
  // out as 47, well inside the file, so a bounds check by plain addition would let it through.
  const Case cases[] = {
      {"/bin/ls", "/bin/ls: not the setup program (kvsetup): it lacks the mark its build gives it"},
      {kKvpackTool, kKvpackTool + ": not the setup program (kvsetup): it lacks the mark"},
      {"rel.pak", "rel.pak: not the setup program (kvsetup): it is no 64-bit ELF program"},
      {"script.sh", "script.sh: not the setup program (kvsetup): it is no 64-bit ELF program"},
      {"empty", "empty: not the setup program (kvsetup): it is no 64-bit ELF program"},
      {"other-version", "other-version: a setup program of mark version 3, which this kvpack (version 2) does not know"},
      {"first-version", "first-version: a setup program of mark version 1, which this kvpack (version 2) does not know"},
      {"past-its-bytes", "past-its-bytes: not the setup program (kvsetup): its ELF headers reach past its"},
      {"wrapping", "wrapping: not the setup program (kvsetup): its ELF headers reach past its"},
      {"cut", "cut: not the setup program (kvsetup): its ELF headers reach past its 200 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const auto made = RunProcess({kKvpackTool, "exe", c.program, "rel.pak", "KV299.EXE"}, root());
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.out, "");
    // rfind with start 0 can match only at the beginning, which makes this a test of the prefix.
    // What follows may vary, such as the byte count of the built program.
    EXPECT_EQ(made.err.rfind("kvpack: " + c.refusal, 0), 0u) << made.err;
    EXPECT_EQ(Lines(made.err).size(), 1u) << made.err;
    EXPECT_FALSE(fs::exists(root() / "KV299.EXE"));
  }
}

TEST_F(SetupExecutable, VerifyChecksTheProgramPartOfKv299) {
  ASSERT_EQ(RunProcess({kKvpackTool, "exe", kMarkedProgram.string(), "rel.pak", "KV299.EXE"}, root()).status, 0);
  const auto sound = RunProcess({kKvpackTool, "verify", "KV299.EXE"}, root());
  EXPECT_EQ(sound.status, 0) << sound.err;
  // The whole output is compared: the same 17 entries as in rel.pak, found behind the program
  // part.
  EXPECT_EQ(sound.out, "KV299.EXE: ok, 17 entries plus the checksum list\n");

  const std::string lsBytes = ReadFile("/bin/ls");
  const std::string marked = MarkedProgram();
  struct Case {
    const char* what;
    std::string program;  // in front of the package, padded with zeros
    std::string fault;
  };
  // An empty program leaves nothing but the zeros of the padding. The section table at 800000 lies
  // inside KV299.EXE as a whole but beyond the 799,999 bytes of the program part, so the headers
  // must be measured against that part and not against the file.
  const Case cases[] = {
      {"zeros", "", "the program in front of the package is not the setup program (kvsetup): it is no 64-bit ELF"},
      {"another program", lsBytes, "the program in front of the package is not the setup program (kvsetup): it lacks"},
      {"a program reaching into the package", WithSectionTableAt(marked, 800000),
       "the program in front of the package reaches past position 799,999"},
      {"a mark of another version", WithMarkVersion(marked, 7),
       "the program in front of the package is a setup program of mark version 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards the subtraction below: both numbers are unsigned, so a longer program would wrap to a
    // huge padding length. It matters most for /bin/ls, whose size depends on the host.
    ASSERT_LT(c.program.size(), 799999u);
    // The package begins at offset 799999, the 800,000th byte. The zeros bring a program of any
    // shorter length up to exactly that point.
    WriteFile(root() / "KV299.EXE", c.program + std::string(799999 - c.program.size(), '\0') + package_);
    const auto verified = RunProcess({kKvpackTool, "verify", "KV299.EXE"}, root());
    EXPECT_EQ(verified.status, 1);
    EXPECT_EQ(verified.err.rfind("kvpack: KV299.EXE: " + c.fault, 0), 0u) << verified.err;
    EXPECT_NE(verified.err.find("KV299.EXE: 1 fault\n"), std::string::npos) << verified.err;
  }

  // The program part and the package are judged apart: both faults are named.
  WriteFile(root() / "KV299.EXE", std::string(799999, '\0') + kv::test::LayOutPackage(Without(ContractFiles(), "1KV.EXE")));
  // Zeros in front and a package without its mailer: one fault from each part, counted together in
  // the closing line.
  const auto both = RunProcess({kKvpackTool, "verify", "KV299.EXE"}, root());
  EXPECT_EQ(both.status, 1);
  EXPECT_NE(both.err.find("no entry 1KV.EXE"), std::string::npos) << both.err;
  EXPECT_NE(both.err.find("the program in front of the package is not the setup program"), std::string::npos) << both.err;
  EXPECT_NE(both.err.find("2 faults"), std::string::npos) << both.err;
}

// A sanitize or Debug build makes the program that ships in shipped/ beside its own,
// which the refusal then names.
TEST_F(SetupExecutable, AProgramOverTheLimitNamesTheSizeOptimisedOneOfItsBuild) {
  std::string program = MarkedProgram();
  // Padding at the end leaves the headers and the mark alone, so the size is the only ground for a
  // refusal.
  program.resize(900000, 'P');
  WriteFile(root() / "build" / "kvsetup", program);
  WriteFile(root() / "build" / "shipped" / "kvsetup", MarkedProgram());
  // The advice follows the path as given: "build/kvsetup" leads to "build/shipped/kvsetup". The
  // file has to exist for that, which is why a copy is written there first; the next test has no
  // such file and gets the general form with <dir>.
  const auto made = RunProcess({kKvpackTool, "exe", "build/kvsetup", "rel.pak", "KV299.EXE"}, root());
  EXPECT_EQ(made.status, 1);
  EXPECT_NE(made.err.find("build/kvsetup: 900000 bytes; the program must stay below 800,000 bytes, where the "
                          "package starts; take the size-optimised program of the same build, build/shipped/kvsetup"),
            std::string::npos)
      << made.err;
  EXPECT_FALSE(fs::exists(root() / "KV299.EXE"));
}

// 799999 is the largest size that passes, and it leaves no room for padding: the package follows
// the program's last byte directly. 800000 is the smallest that is refused.
TEST_F(SetupExecutable, TheSetupProgramMustStayBelow800000Bytes) {
  // The setup program padded at its end is still the setup program; only its size counts.
  for (const std::size_t size : {std::size_t{799999}, std::size_t{800000}, std::size_t{900000}}) {
    SCOPED_TRACE(size);
    std::string program = MarkedProgram();
    program.resize(size, 'P');
    WriteFile(root() / "kvsetup", program);
    // The first size succeeds and leaves a KV299.EXE behind; unless it is removed, the later sizes
    // would find it and seem to have written one.
    fs::remove(root() / "KV299.EXE");
    const auto made = RunProcess({kKvpackTool, "exe", "kvsetup", "rel.pak", "KV299.EXE"}, root());
    if (size >= 800000) {
      EXPECT_EQ(made.status, 1);
      EXPECT_NE(made.err.find("kvsetup: " + std::to_string(size) + " bytes; the program must stay below 800,000 bytes"),
                std::string::npos)
          << made.err;
      EXPECT_NE(made.err.find("take the size-optimised program of the same build, build/<dir>/shipped/kvsetup"),
                std::string::npos)
          << made.err;
      EXPECT_FALSE(fs::exists(root() / "KV299.EXE"));
      continue;
    }
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string exe = ReadFile(root() / "KV299.EXE");
    EXPECT_EQ(exe.size(), 799999 + package_.size());
    // The program as it was but for its stamp.
    EXPECT_EQ(kv::test::WithEmptyStamp(exe.substr(0, size)), program);
    // The check above blanks the stamp in the joined program before comparing, so it would pass
    // for a stamp that was never filled in. This one shows that a digest was written.
    EXPECT_NE(kv::test::StampedDigest(exe.substr(0, size)), 0u);
    EXPECT_EQ(exe.substr(799999), package_);
  }
}

}  // namespace
