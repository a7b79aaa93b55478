// kvdos dir as a user runs it: the drive map from KV_DRIVES, names one a line in the
// order of the find, exit status 1 for no match and 2 for a bad drive map.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/drives/temp_drives.h"

namespace kv {
namespace {

// Runs the built tool in a child shell over temporary host folders and checks its exit status and
// text. Kvdos builds the command, gathers the output and returns both in a KvdosRun; the tests lay
// out files first, since the child finds them on disk. A status of -1 stands for a pipe that did
// not open or a child that did not exit normally.
struct KvdosRun {
  int status = -1;
  std::string output;
};

KvdosRun Kvdos(const std::string& drives, const std::string& pattern, const std::string& cwd) {
  // Single quotes keep the shell from expanding * or eating backslashes in the pattern; 2>&1 puts
  // error messages into the output that the tests search.
  const std::string command = "cd '" + cwd + "' && env -u KV_KEYS -u KV_SCREEN_LOG KV_CONSOLE=headless KV_DRIVES='" +
                              drives + "' '" + KV_BINARY_DIR + "/tools/kvdos' dir '" + pattern + "' 2>&1";
  KvdosRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(KvdosDirTest, ListsWhatAFindSeesThroughTheDriveMap) {
  test::TempDrives drives("CD", "D");
  // For KV01*.1*, KV01 fails for want of an extension and KV02.1 by its name.
  for (const char* name : {"KV01.199", "KV01.1", "KV01X.1AB", "KV01", "KV02.1", "caf\u00e9.txt", "Long name.txt"}) {
    drives.WriteHostFile('C', name, "x");
  }
  // A directory, so the REPLIES case expects no match.
  drives.MakeHostDir('C', "REPLIES");
  drives.WriteHostFile('D', "SUB/S-1.PKT", "x");
  const std::string cwd = drives.DriveDir('C').string();
  const struct {
    const char* pattern;
    int status;
    const char* output;
  } cases[] = {
      {"KV01*.1*", 0, "KV01.1\nKV01.199\nKV01X.1AB\n"},
      {"caf\u00e9.*", 0, "CAF\u00c9.TXT\n"},  // typed in UTF-8, matched in CP437
      {"d:\\sub\\s-*.*", 0, "S-1.PKT\n"},
      {"REPLIES", 1, ""},
      {"Q:\\*.*", 1, ""},
  };
  for (const auto& c : cases) {
    const KvdosRun run = Kvdos(drives.Setting(), c.pattern, cwd);
    EXPECT_EQ(run.status, c.status) << c.pattern << "\n" << run.output;
    EXPECT_EQ(run.output, c.output) << c.pattern;
  }
}

TEST(KvdosDirTest, ABadDriveMapEndsWithStatusTwoAndSaysWhy) {
  test::TempDrives drives("C");
  // The working directory exists, so cd succeeds and the tool itself meets the missing folder.
  const KvdosRun run = Kvdos("C=" + drives.DriveDir('C').string() + "/MISSING", "*.*", drives.DriveDir('C').string());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("MISSING"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("does not exist"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kv
