// The checks of an existing installation, as an upgrade runs them, on a real drive:
// C:\KV\ holds KV.EXE, a parameter file of fuzzed bytes (or a link or a named pipe in
// its place) and files the file tests look for; the package on the work drive D:
// holds fuzzed warning texts. The checks either end in a package fault (a text they
// name is missing) or list, for every finding in order, the lines of its text as the
// DOS layer reads them, "(#n)" and an empty line; the work drive holds the package
// alone afterwards, the installation is as it was, and nothing outside changed.
//
// The input: a flags byte, five bytes of which file tests to satisfy, then the parts
// split at "\0\0": the parameter file and the warning texts of kWarningTexts' order
// (a text past the last part is left out of the package).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "fuzz_host.h"
#include "silent_pages.h"
#include "package/package_reader.h"
#include "platform/dos_files.h"
#include "shared/run_context.h"
#include "shared/target_dir.h"
#include "support/packages/package_builder.h"
#include "run/installation_checks.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<int, 14> kNumbers = {1, 2, 3, 4, 7, 9, 11, 12, 13, 18, 19, 20, 21, 22};

// The warnings list as the checks build it.
class RecordingPages final : public kv::fuzz::SilentPages {
 public:
  void ClearWarnings() override { lines.clear(); }
  void AddWarningLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// A name the pattern matches: every '*' one letter, every '?' another.
std::string NameMatching(std::string_view pattern, bool lower) {
  std::string name;
  for (const char c : pattern) {
    if (c == '*') name += 'X';
    else if (c == '?') name += 'Q';
    else name += c;
  }
  if (lower) {
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

// The lines of `text` as the DOS layer reads a file that holds it.
std::vector<std::string> LinesOf(const kv::fuzz::FuzzHost& host, std::string_view text) {
  host.WriteHostFile('D', "probe.txt", text);
  kv::DosFiles& files = *kv::Sys().files;
  const kv::FileHandle file = files.Open("D:\\probe.txt", kv::OpenMode::kInput);
  std::vector<std::string> lines;
  std::string line;
  while (files.ReadLine(file, &line)) lines.push_back(line);
  files.Close(file);
  files.Delete("D:\\probe.txt");
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const std::uint8_t flags = data[0];
  std::uint64_t tests = 0;
  for (int i = 1; i <= 5; ++i) tests = tests << 8 | data[i];
  const std::vector<std::string_view> parts =
      kv::fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data + 6), size - 6), 1 + kNumbers.size());

  // The package on the work drive.
  std::vector<kv::test::StoredFile> stored = {{"0TOBREK.GIF", "GIF89a"}, {"0KVUPD.EXE", "tool"}};
  std::array<std::string_view, 23> texts{};
  std::array<bool, 23> inPackage{};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const int n = kNumbers[i - 1];
    texts[static_cast<std::size_t>(n)] = parts[i];
    inPackage[static_cast<std::size_t>(n)] = true;
    stored.push_back({"0KVSWERRS." + std::to_string(n), std::string(parts[i])});
  }
  const std::string package = kv::test::LayOutPackage(stored);
  host.WriteHostFile('D', "tobrek.pak", package);
  kv::RunContext context = kv::RunContextOn('D');

  // The installation.
  const bool lower = (flags & 0x02) != 0;
  fs::create_directory(host.DriveDir('C') / "KV");
  if ((flags & 0x01) == 0) host.WriteHostFile('C', lower ? "KV/kv.exe" : "KV/KV.EXE", "MZ");
  const fs::path prm = host.DriveDir('C') / "KV" / (lower ? "korvane.prm" : "KORVANE.PRM");
  switch ((flags >> 2) & 0x07) {
    case 0: break;  // none
    case 1: fs::create_symlink(host.outside() / "secret.txt", prm); break;
    case 2: ::mkfifo(prm.c_str(), 0600); break;
    case 3: fs::create_directories(prm); break;
    default: host.WriteHostFile('C', fs::relative(prm, host.DriveDir('C')), parts[0]); break;
  }
  for (std::size_t i = 0; i < kv::kFileTests.size(); ++i) {
    if ((tests >> i & 1) == 0) continue;
    const kv::FileTest& test = kv::kFileTests[i];
    const std::string name = NameMatching(test.pattern, lower);
    host.WriteHostFile('C', fs::path("KV") / (test.underPrmLine6Dir ? "AREAS/" + name : name), "found");
  }
  if ((flags & 0x20) != 0 && !fs::exists(host.DriveDir('C') / "KV" / "AREAS"))
    fs::create_directory_symlink(host.outside() / "sub", host.DriveDir('C') / "KV" / "AREAS");
  const std::vector<std::string> installation = host.Entries('C');

  kv::SetupAnswers answers;
  answers.mainProgram = (flags & 0x40) == 0;
  const kv::TargetDir target = kv::TargetDir::FromSaved("C:\\KV\\");
  kv::DosFiles& files = *kv::Sys().files;

  // What the checks must find, looked up before they run.
  std::vector<int> expected;
  const bool checked = answers.mainProgram && files.Exists("C:\\KV\\KV.EXE");
  if (checked) {
    if (!files.Exists("C:\\KV\\korvane.prm")) {
      expected.push_back(11);
    } else {
      const kv::FileHandle file = files.Open("C:\\KV\\korvane.prm", kv::OpenMode::kInput);
      std::string first;
      files.ReadLineUpTo(file, &first, kv::kMaxStringLength, nullptr);
      files.Close(file);
      const std::int16_t series = kv::VersionClassOf(first);
      if (series == 2) expected.push_back(12);
      if (series == 1) expected.push_back(13);
    }
  }
  const std::size_t releaseFindings = expected.size();

  RecordingPages pages;
  kv::CheckRun run;
  bool faulted = false;
  try {
    run = kv::CheckExistingInstallation(context, answers, target, pages);
  } catch (const kv::PackageFault&) {
    faulted = true;
  }
  host.RequireOutsideUntouched();
  if (host.Entries('C') != installation) std::abort();  // the checks changed the installation
  if (host.Entries('D') != std::vector<std::string>{"tobrek.pak"} || host.ReadHostFile('D', "tobrek.pak") != package)
    std::abort();  // a copy of a text left on the work drive, or the package changed

  if (checked) {
    for (const kv::FileTest& test : kv::kFileTests) {
      const std::string base = test.underPrmLine6Dir ? run.PrmLine6Dir : target.WithBackslash();
      if (!faulted && files.Exists(base + std::string(test.pattern))) expected.push_back(test.warning);
    }
  }
  if (faulted) {
    // Only a text the checks name and the package lacks ends them so.
    if (!checked) std::abort();
    if (pages.lines.empty() && releaseFindings > 0 && inPackage[static_cast<std::size_t>(expected[0])]) std::abort();
    return 0;
  }
  if (run.noParameterFile != (checked && expected.size() > 0 && expected[0] == 11 && releaseFindings == 1)) std::abort();

  std::vector<std::string> lines;
  for (const int n : expected) {
    if (!inPackage[static_cast<std::size_t>(n)]) std::abort();  // a missing text passed for found
    for (std::string& line : LinesOf(host, texts[static_cast<std::size_t>(n)])) lines.push_back(std::move(line));
    lines.push_back("(#" + std::to_string(n) + ")");
    lines.push_back("");
  }
  if (lines != pages.lines) std::abort();
  if (run.LastWarning != (expected.empty() ? 0 : expected.back())) std::abort();
  return 0;
}
