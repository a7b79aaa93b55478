#pragma once
// The release contract: what a package must hold beyond the format's rules for the
// setup program to install it, checked by kvpack build (on the manifest) and kvpack
// verify (on the package). The setup program itself is more lenient; these rules are
// for the release engineer's tools, so that a release they pass is one it installs.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/work_files.h"
#include "splash/gif_decoder.h"
#include "splash/startup_error_texts.h"

namespace kv::pack {

// What each component digit of an entry name means.
struct ComponentDigit {
  char digit;
  std::string_view what;
};
inline constexpr std::array<ComponentDigit, 4> kComponentDigits = {{
    {'0', "the setup program's own files: never installed, extracted to the work-drive root when needed"},
    {'1', "the mailer (\"Main program files, message editor, RURIDE, archivers\")"},
    {'2', "the Internet utilities (\"Internet BINKD utilities and EMAIL/Usenet gating\")"},
    {'3', "the HTML samples (\"HTML sample files for Web servers such as Apache and IIS\")"},
}};

// An entry every release must hold, and why.
struct RequiredEntry {
  std::string_view name;
  std::string_view why;
};
inline constexpr std::array<RequiredEntry, 3> kRequiredEntries = {{
    {"0TOBREK.GIF", "the logo shown at start-up; without it the start ends in the release-file error"},
    {"0KVUPD.EXE", "the settings-migration tool an upgrade hands over to"},
    {"1KV.EXE", "the mailer the setup starts once it is done"},
}};

// The warning texts 0KVSWERRS.n the checks of an existing installation can name, and
// the finding each stands for. The checks (run/installation_checks) show a text
// by extracting it from the package; one that is missing ends that upgrade in the
// release-file error.
struct WarningText {
  int number;
  std::string_view finding;
};
inline constexpr std::array<WarningText, 14> kWarningTexts = {{
    {1, "WSLOADER.EXE in the installation"},
    {2, "NTWSOCK.DLL in the installation"},
    {3, "WSOCKSQB.VXD in the installation"},
    {4, "COMM.CFG in the installation"},
    {7, "Areafix control files AFIXCTRL\\S-*.*"},
    {9, "RURIDE.NLG in the installation"},
    {11, "an installation without korvane.prm"},
    {12, "a parameter file of a 1.x release"},
    {13, "a parameter file of a 2.0 to 2.5 release"},
    {18, "messages *.MSG or REPLIES in the installation"},
    {19, "saved files SAVE-*.n in the installation"},
    {20, "key files *.KEE or *.KEY in the installation"},
    {21, "RURIDE.BSY in the installation"},
    {22, "RURIDE.DRF in the installation"},
}};

// Names a component entry (digit 1 to 3) must not have, since it is copied into the
// installation directory: the subdirectories the setup makes there, and the work
// files it writes there or in the work-drive root (which may be the installation
// directory). The work files are those of shared/work_files.h, each said in words;
// the subdirectories are shared/target_dir.h's kSubdirectories, whose nested
// ones (QUEUE\AFIXCTRL, ...) lie inside these and meet no entry.
inline constexpr std::array<std::string_view, 5> kInstallationSubdirectories = {"INBOUND", "MESSAGES", "QUEUE",
                                                                                "DATA", "BADECHO"};
struct WorkFile {
  std::string_view name;  // any case; "KVSWERRS.*" stands for every extension
  std::string_view what;
};
inline constexpr std::array<WorkFile, 10> kWorkFiles = {{
    {work_file::kPackage, "the package copy in the work-drive root"},
    {work_file::kStateFile, "the resume file in the work-drive root"},
    {work_file::kDecisionRecord, "the resume file's record in the work-drive root"},
    {work_file::kMigrationTool, "the migration tool's copy in the work-drive root"},
    {work_file::kSettingsCopy, "the copy of the parameter file from before the migration, in the work-drive root"},
    {work_file::kLogo, "the logo's copy in the work-drive root"},
    {work_file::kDriveProbe, "the work-drive probe file"},
    {"KVSWERRS.*", "the warning texts' copies in the work-drive root"},
    {work_file::kDirectoryProbe, "the directory probe file in the installation directory"},
    {work_file::kHandOff, "the hand-off file the setup writes into the installation directory"},
}};
static_assert(work_file::CopyOf(work_file::kWarningTextEntryStem) == "kvswerrs.",
              "the warning texts' copies are KVSWERRS.n");

// One entry of a release as the contract sees it.
struct ReleaseEntry {
  std::string name;     // with its component digit, as the header or the manifest spells it
  std::string where;    // how a message about it starts: "manifest.txt:7: entry 1KV.EXE"
  std::string mention;  // how a message about another entry names it: "1KV.EXE on line 7"
  // The stored bytes; called for the logo alone.
  std::function<std::vector<std::uint8_t>()> bytes;
};

struct ManifestEntry;
struct OpenedPackage;

// The entries of a manifest (`manifestName` as the user gave it), named by their line.
std::vector<ReleaseEntry> ReleaseEntriesOf(const std::vector<ManifestEntry>& entries, const std::string& manifestName);
// The entries of a package whose header CheckPackage accepted, named by their number.
std::vector<ReleaseEntry> ReleaseEntriesOf(const OpenedPackage& package);

// One thing the contract found, worded to follow "kvpack: " (or "kvpack: warning: ").
struct ContractFinding {
  bool fault = true;  // false: a warning, the release can ship
  std::string text;
};

// Every fault and warning of `entries`, in entry order, then the missing entries.
// `release` names the whole (the manifest or the package file) where no entry does.
// Faults: a component digit other than 0 to 3, a required entry or a warning text
// missing, a logo the setup program would refuse at start-up, a first entry of
// component 1 to 3 (which the setup never installs), a component entry named like a
// subdirectory or a work file, two entries of components 1 to 3 that share a file
// name (one installation directory holds one of them). Warnings: what the logo
// gets from CheckLogo, an entry of component 0 that shares its file name with another
// component's. An entry whose bytes are not known (its manifest file cannot be read)
// counts as there but is not judged as a logo. An unknown entry of
// component 0 with a valid name is accepted: the setup program never extracts it.
std::vector<ContractFinding> CheckReleaseContract(std::string_view release, const std::vector<ReleaseEntry>& entries);

// "start-up error 402 ("The Setup Wizard cannot initialize (code 402)"): " and its
// cause, for a logo the setup program refuses.
std::string DescribeStartupError(const StartupErrorText& error);
// "the image, 400 x 300 at 0,0, reaches past the 320 x 200 screen ...", for a logo the
// setup program shows cut.
std::string DescribeCut(const GifLayout& layout);

// "the file does not begin with GIF87a or GIF89a ...", for a logo without either
// signature (the setup program reads any); nothing for one with it.
std::optional<std::string> SignatureWarning(std::span<const std::uint8_t> bytes);
// "colour 0 of the picture is 255,0,0, not black, and 12 pixels use it ...", for a
// logo whose global colour 0 is not black and is drawn on the screen (the setup
// program shows colour 0 black); nothing otherwise, or when `layout` has an error.
std::optional<std::string> ColourZeroWarning(std::span<const std::uint8_t> bytes, const GifLayout& layout);

// The logo's findings alone, each text following `where`: the start-up error the
// setup program would stop with (its code, screen text, cause and what to change in
// the picture) as a fault, or a picture that would be cut to the screen as a warning;
// then the signature's and colour 0's warnings. Used by kvdos gif too.
std::vector<ContractFinding> CheckLogo(std::span<const std::uint8_t> bytes, std::string_view where);

}  // namespace kv::pack
