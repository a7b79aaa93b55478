// The README's release of one's own, followed to the letter: its manifest and its
// commands, taken from the README itself, build a release from the sample's files
// that kvpack passes and that installs headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/host_process.h"

namespace {

using kv::test::ReadFile;
using kv::test::RunProcess;
using kv::test::WriteFile;
namespace fs = std::filesystem;

const fs::path kSource = KV_SOURCE_DIR;
const fs::path kBinary = KV_BINARY_DIR;
// The README's commands take the program of the build folder; in a build whose own
// program does not ship (the sanitized one), the shipped program stands in for it.
const fs::path kShippedSetup = KV_SHIPPED_SETUP;
constexpr const char* kSection = "#### A release of your own, step by step";

// The indented blocks of the README's section, each without its four-blank indent.
std::vector<std::string> BlocksOfSection() {
  std::istringstream readme(ReadFile(kSource / "README.md"));
  std::vector<std::string> blocks;
  bool inSection = false, inBlock = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == kSection) {
      inSection = true;
      continue;
    }
    if (!inSection) continue;
    if (line.rfind("#", 0) == 0) break;  // the next heading
    if (line.rfind("    ", 0) == 0) {
      if (!inBlock) blocks.emplace_back();
      blocks.back() += line.substr(4) + "\n";
      inBlock = true;
    } else {
      inBlock = false;
    }
  }
  return blocks;
}

// Where the README tells the engineer to take each file from to try the manifest.
fs::path SampleFileFor(const std::string& name) {
  if (name == "KV.EXE" || name == "KVUPD.EXE") return kBinary / "release/standins" / name;
  return kSource / "release/files" / name;
}

TEST(ReadmeRelease, TheStepsBuildAReleaseThatKvpackPassesAndThatInstalls) {
  const std::vector<std::string> blocks = BlocksOfSection();
  ASSERT_GE(blocks.size(), 2u) << "the README has no manifest and commands under \"" << kSection << "\"";
  const std::string& manifest = blocks[0];
  const std::string& commands = blocks[1];

  const kv::test::TempDir dir;
  WriteFile(dir.path() / "manifest.txt", manifest);
  std::istringstream lines(manifest);
  int entries = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++entries;
    const fs::path file = dir.path() / line.substr(2);
    const fs::path sample = SampleFileFor(file.filename().string());
    if (fs::exists(sample)) {
      fs::create_directories(file.parent_path());
      fs::copy_file(sample, file);
    } else {
      WriteFile(file, "Our own release.\r\n");
    }
  }
  ASSERT_GT(entries, 0);

  std::string script = commands;
  for (std::size_t at = script.find("$BUILD/kvsetup"); at != std::string::npos; at = script.find("$BUILD/kvsetup", at)) {
    script.replace(at, std::string("$BUILD/kvsetup").size(), kShippedSetup.string());
  }
  const auto run = RunProcess({"/bin/sh", "-e", "-c", script}, dir.path(), {{"BUILD", kBinary.string()}});

  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // kvpack adds its checksum list to the manifest's entries.
  EXPECT_NE(run.out.find("tobrek.pak: " + std::to_string(entries) + " entries plus the checksum list"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("tobrek.pak: ok, " + std::to_string(entries) + " entries plus the checksum list"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("KV299.EXE: ok, " + std::to_string(entries) + " entries plus the checksum list"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("the mailer is installed in C:\\KV"), std::string::npos) << run.out;
  const fs::path installed = dir.path() / "try/KV";
  EXPECT_EQ(ReadFile(installed / "KV.EXE"), ReadFile(SampleFileFor("KV.EXE")));
  EXPECT_EQ(ReadFile(installed / "README.TXT"), "Our own release.\r\n");
  EXPECT_TRUE(fs::is_directory(installed / "QUEUE/AFIXCTRL"));
  EXPECT_FALSE(fs::exists(dir.path() / "try/tobrek.pak")) << "a work file was left";
}

}  // namespace
