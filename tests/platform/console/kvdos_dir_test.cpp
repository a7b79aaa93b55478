// kvdos as a user runs it: the drive map from KV_DRIVES, names one a line in the
// order of the find, exit status 1 for no match and 2 for a drive or folder that is
// not there or a bad drive map; the usage on --help, and an unknown command named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drives/temp_drives.h"
#include "support/host_process.h"
#include "support/tool_paths.h"
#include "support/tool_usage.h"

namespace kv {
namespace {

using kv::test::kKvdosTool;

test::ProcessResult Kvdos(const std::string& drives, const std::string& pattern, const std::string& cwd) {
  return test::RunProcess({kKvdosTool, "dir", pattern}, cwd, {{"KV_CONSOLE", "headless"}, {"KV_DRIVES", drives}});
}

class KvdosDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"KV01.199", "KV01.1", "KV01X.1AB", "KV01", "KV02.1", "caf\u00e9.txt", "Long name.txt"}) {
      drives_.WriteHostFile('C', name, "x");
    }
    drives_.MakeHostDir('C', "REPLIES");
    drives_.WriteHostFile('D', "SUB/S-1.PKT", "x");
  }

  struct Case {
    const char* pattern;
    int status;
    const char* out;
    const char* err;  // found in standard error; "" when it must be empty
  };

  void Expect(const Case& c, const std::string& cwd) {
    const test::ProcessResult run = Kvdos(drives_.Setting(), c.pattern, cwd);
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (*c.err == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }

  test::TempDrives drives_{"CD", "D"};
};

TEST_F(KvdosDirTest, ListsWhatAFindSeesThroughTheDriveMap) {
  const Case cases[] = {
      {"KV01*.1*", 0, "KV01.1\nKV01.199\nKV01X.1AB\n", ""},
      {"caf\u00e9.*", 0, "CAF\u00c9.TXT\n", ""},  // typed in UTF-8, matched in CP437
      {"d:\\sub\\s-*.*", 0, "S-1.PKT\n", ""},
      {"D:/SUB/*.PKT", 0, "S-1.PKT\n", ""},
  };
  for (const Case& c : cases) Expect(c, drives_.DriveDir('C').string());
}

// An empty find is a plain "no match" only where the folder is there to look in.
TEST_F(KvdosDirTest, NoMatchInAFolderThatIsThereIsStatusOneAndSilent) {
  const Case cases[] = {
      {"REPLIES", 1, "", ""},  // a directory is never found
      {"*.XYZ", 1, "", ""},
      {"C:\\REPLIES\\*.*", 1, "", ""},
      {"d:*.*", 1, "", ""},  // the current directory of D:, its root
      {"D:\\SUB\\", 1, "", ""},
  };
  for (const Case& c : cases) Expect(c, drives_.DriveDir('C').string());
}

TEST_F(KvdosDirTest, ADriveOrFolderThatIsNotThereIsStatusTwoAndNamed) {
  const Case cases[] = {
      {"Q:\\*.*", 2, "", "kvdos: drive Q: is not mapped"},
      {"q:*.*", 2, "", "kvdos: drive Q: is not mapped"},
      {"C:\\NOPE\\*.*", 2, "", "kvdos: folder C:\\NOPE does not exist"},
      {"nope\\*.*", 2, "", "kvdos: folder C:\\REPLIES\\nope does not exist"},  // from the current directory
      {"D:\\NOPE\\DEEPER\\*.*", 2, "", "kvdos: folder D:\\NOPE\\DEEPER does not exist"},
      {"C:\\..\\*.*", 2, "", "C:\\..\\"},
      {"C:\\KV01\\*.*", 2, "", "kvdos: C:\\KV01 is not a folder"},
      {"C:\\CAF\u00c9\\*.*", 2, "", "kvdos: folder C:\\CAF\u00c9 does not exist"},  // shown as typed, in UTF-8
  };
  for (const Case& c : cases) Expect(c, drives_.DriveDir('C').string() + "/REPLIES");
}

TEST(KvdosDirMapTest, ABadDriveMapEndsWithStatusTwoAndSaysWhy) {
  test::TempDrives drives("C");
  const test::ProcessResult run =
      Kvdos("C=" + drives.DriveDir('C').string() + "/MISSING", "*.*", drives.DriveDir('C').string());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("MISSING"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
}

TEST(KvdosUsageTest, HelpGoesToStandardOutputAndAMistakeIsNamed) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;  // on standard error before the usage
  } cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"dri", "*.*"}, 2, "kvdos: unknown command \"dri\"\n"},
      {{"--version"}, 2, "kvdos: unknown command \"--version\"\n"},
      {{"dir"}, 2, "kvdos: dir: wrong number of arguments\n"},
      {{"screen", "now"}, 2, "kvdos: screen: wrong number of arguments\n"},
      {{}, 2, ""},
  };
  test::TempDrives drives("C");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.front());
    std::vector<std::string> argv = {kKvdosTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test::ProcessResult run = test::RunProcess(argv, drives.DriveDir('C'), {{"KV_CONSOLE", "headless"}});
    const std::string usage = test::ExpectUsage(run, c.status, c.message, "usage: kvdos dir PATTERN");
    for (const char* command : {"kvdos screen", "kvdos keys", "kvdos picture"}) {
      EXPECT_NE(usage.find(command), std::string::npos) << command << " missing from\n" << usage;
    }
  }
}

}  // namespace
}  // namespace kv
