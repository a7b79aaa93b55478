// kvpack: builds, lists, checks and unpacks release packages and setup executables.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "package/checksum_list.h"
#include "packer.h"
#include "release_contract.h"
#include "setup_program_check.h"
#include "platform/cp437.h"

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The form of std::equal that takes both ends returns false for different lengths, so neither
  // name is read past its end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

std::string Entries(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

// On standard output when asked for, on standard error after a mistake.
int Usage(std::FILE* out = stderr) {
  std::fputs(
      "usage: kvpack build MANIFEST OUT          a package from a manifest (\"DIGIT PATH\" a line, # comments)\n"
      "       kvpack exe PROGRAM PACKAGE OUT     the setup executable: the setup program, zeros, the package at 800,000\n"
      "       kvpack list FILE                   number, entry, component, offset and size of each entry\n"
      "       kvpack verify FILE                 checks the format, the packing rule, the checksums and the\n"
      "                                          release contract\n"
      "       kvpack extract FILE DIR [ENTRY...] writes the entries (all when none is named) into DIR\n"
      "FILE is a package, or a setup executable when its name ends in .EXE.\n"
      "The DIGIT of an entry is its component:\n",
      out);
  for (const kv::pack::ComponentDigit& component : kv::pack::kComponentDigits)
    std::fprintf(out, "  %c  %.*s\n", component.digit, static_cast<int>(component.what.size()), component.what.data());
  // The stream decides the exit status: help that was asked for ends with 0, a usage mistake with
  // 2. Commands that run and fail return 1 instead.
  return out == stderr ? 2 : 0;
}

// Prints the findings, warnings and faults alike, and returns how many are faults.
int Report(const std::vector<kv::pack::ContractFinding>& findings) {
  int faults = 0;
  for (const kv::pack::ContractFinding& finding : findings) {
    std::fprintf(stderr, "kvpack: %s%s\n", finding.fault ? "" : "warning: ", finding.text.c_str());
    // Warnings are printed but not counted, so they alone never make Build or Verify fail.
    faults += finding.fault ? 1 : 0;
  }
  return faults;
}

std::string Faults(int count) { return std::to_string(count) + (count == 1 ? " fault" : " faults"); }

// A percentage line on a terminal, for builds big enough to take a moment.
class PercentLine {
 public:
  // Whether standard error is a terminal is asked once, here. Redirected to a file or a pipe, the
  // object prints nothing, not even the closing newline.
  explicit PercentLine(std::string label) : label_(std::move(label)), shown_(::isatty(STDERR_FILENO) != 0) {}
  ~PercentLine() {
    // Ends the line that was redrawn in place. This also happens while a PackError unwinds out of
    // Build, so the message printed by main starts on a line of its own. A percentage still at -1
    // means nothing was drawn.
    if (percent_ >= 0) std::fputc('\n', stderr);
  }
  void operator()(std::int64_t done, std::int64_t total) {
    // Totals under 1 MiB are not shown, which also keeps a total of 0 away from the division
    // below.
    if (!shown_ || total < kWorthShowing) return;
    const int percent = static_cast<int>(done * 100 / total);
    // Progress arrives after each copied chunk, at most 64 KiB, but the line is redrawn only when
    // the whole percentage changes. With 1,500,000 of 2,000,000 bytes done it shows 75, and stays
    // there until 1,520,000.
    if (percent == percent_) return;
    percent_ = percent;
    // The carriage return goes back to the start of the line, and the fixed width of the number
    // makes each redraw cover the one before.
    std::fprintf(stderr, "\rkvpack: writing %s: %3d%%", label_.c_str(), percent);
    std::fflush(stderr);
  }

 private:
  static constexpr std::int64_t kWorthShowing = 1 << 20;
  std::string label_;
  bool shown_;
  // Below any real percentage, so that a first call at 0% is still drawn.
  int percent_ = -1;
};

// Every fault of every manifest line, and the contract's over the entries the lines
// name; the setup program's own header check comes before the contract, once every
// line is sound (a header of some of the entries would say nothing).
int Build(const std::string& manifest, const std::string& out) {
  const kv::pack::ManifestReading reading = kv::pack::ReadManifestFile(manifest);
  std::vector<kv::pack::ContractFinding> findings;
  for (const std::string& fault : reading.faults) findings.push_back({true, fault});
  if (reading.faults.empty()) {
    kv::pack::CheckManifestLayout(reading.entries, manifest);
    kv::pack::CheckPackageHeaderOf(reading.entries, out);
  }
  for (auto& finding : kv::pack::CheckReleaseContract(manifest, kv::pack::ReleaseEntriesOf(reading.entries, manifest)))
    findings.push_back(std::move(finding));
  if (const int faults = Report(findings); faults > 0) {
    std::fprintf(stderr, "kvpack: %s: %s, %s not written\n", manifest.c_str(), Faults(faults).c_str(), out.c_str());
    return 1;
  }
  {
    PercentLine progress(out);
    kv::pack::BuildPackage(reading.entries, out, [&](std::int64_t done, std::int64_t total) { progress(done, total); });
  }
  std::printf("%s: %s plus the checksum list\n", out.c_str(), Entries(reading.entries.size()).c_str());
  return 0;
}

int List(const std::string& file) {
  const kv::pack::OpenedPackage package = kv::pack::OpenPackage(file);
  if (package.check.fault) {
    std::fprintf(stderr, "kvpack: %s: %s\n", file.c_str(), package.check.fault->c_str());
    return 1;
  }
  int number = 0;
  for (const kv::PackageEntry& entry : package.check.entries) {
    // The first character of an entry name is its component digit, so it is shown both within the
    // name and in a column of its own. The offset is the position within the package, counted from
    // 1, even when FILE is a setup executable.
    std::printf("%3d  %-13s  %c  %10lld  %10lld\n", ++number, kv::Cp437ToUtf8(entry.name).c_str(), entry.name[0],
                static_cast<long long>(entry.offset), static_cast<long long>(entry.size));
  }
  return 0;
}

// Every fault is named, not only the first: the header check comes first, as in the
// setup program, and when it fails nothing after it can be trusted; the packing rule,
// the release contract and, in a setup executable, the program part are independent.
int Verify(const std::string& file) {
  const kv::pack::OpenedPackage package = kv::pack::OpenPackage(file);
  std::vector<kv::pack::ContractFinding> findings;
  if (package.check.fault) {
    findings.push_back({true, file + ": " + *package.check.fault});
  } else {
    if (const auto fault = kv::pack::FindPackageFault(package)) findings.push_back({true, file + ": " + *fault});
    for (auto& finding : kv::pack::CheckReleaseContract(file, kv::pack::ReleaseEntriesOf(package)))
      findings.push_back(std::move(finding));
  }
  if (package.start > 0) {
    const std::vector<std::uint8_t> program = kv::pack::ReadProgramPart(file);
    if (const auto fault = kv::pack::ProgramPartFault(program)) findings.push_back({true, file + ": " + *fault});
    if (auto stamp = kv::pack::StampFinding(package, program)) findings.push_back(std::move(*stamp));
  }
  if (const int faults = Report(findings); faults > 0) {
    std::fprintf(stderr, "kvpack: %s: %s\n", file.c_str(), Faults(faults).c_str());
    return 1;
  }
  // Counted as build counts them: the entries of the manifest, then the list it adds.
  const bool hasList = kv::FindChecksumList(package.check.entries).has_value();
  const std::size_t listed = package.check.entries.size() - (hasList ? 1 : 0);
  std::printf("%s: ok, %s%s\n", file.c_str(), Entries(listed).c_str(), hasList ? " plus the checksum list" : "");
  // Still a package the setup program installs, as releases made before the list are.
  if (!hasList) {
    std::fprintf(stderr, "kvpack: warning: %s: no checksum list %s, so the setup program cannot tell a damaged "
                 "copy from a sound one; build it again with kvpack build\n", file.c_str(),
                 std::string(kv::kChecksumListName).c_str());
  }
  return 0;
}

int Extract(const std::string& file, const std::string& dir, std::vector<std::string> names) {
  // Typed on a UTF-8 terminal; the package spells its names in CP437.
  for (std::string& name : names) {
    // A name that has no CP437 spelling stays as typed and is looked up in that form.
    if (const auto cp437 = kv::Utf8ToCp437(name)) name = *cp437;
  }
  const auto written = kv::pack::ExtractEntries(file, dir, names);
  for (const auto& path : written) std::printf("%s\n", path.c_str());
  return 0;
}

int Exe(const std::string& program, const std::string& package, const std::string& out) {
  // Refusals and write failures leave as a PackError, so the success line is reached only after
  // the output has been put in place.
  kv::pack::BuildSetupExecutable(program, package, out);
  std::printf("%s: setup executable written\n", out.c_str());
  // Built all the same: a release engineer may rename it when it ships.
  if (const std::string name = std::filesystem::path(out).filename().string(); !EqualsIgnoringCase(name, "KV299.EXE")) {
    std::fprintf(stderr, "kvpack: warning: %s: the setup program runs only as KV299.EXE, from its own folder\n",
                 out.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") return Usage(stdout);
  try {
    // The count includes the command itself, so build with its two operands makes 3. A known
    // command with a wrong count matches none of these lines and falls through to the message
    // after the try block.
    if (command == "build" && args.size() == 3) return Build(args[1], args[2]);
    if (command == "exe" && args.size() == 4) return Exe(args[1], args[2], args[3]);
    if (command == "list" && args.size() == 2) return List(args[1]);
    if (command == "verify" && args.size() == 2) return Verify(args[1]);
    if (command == "extract" && args.size() >= 3)
      return Extract(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
  } catch (const kv::pack::PackError& error) {
    std::fprintf(stderr, "kvpack: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kvpack: %s\n", error.what());
    return 1;
  }
  // Reached only when no command ran. The names are compared again to tell a wrong operand count
  // from an unknown command, so a new command must be added both here and in the dispatch above.
  if (command == "build" || command == "exe" || command == "list" || command == "verify" || command == "extract")
    std::fprintf(stderr, "kvpack: %s: wrong number of arguments\n", command.c_str());
  else
    std::fprintf(stderr, "kvpack: unknown command \"%s\"\n", command.c_str());
  return Usage();
}
