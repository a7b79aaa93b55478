// The command tail: the unattended switches out first, then the rest judged as the
// tail always was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "startup/command_switches.h"

namespace kv {
namespace {

TEST(CommandSwitches, TakenOutBeforeTheTailIsJudged) {
  const struct {
    const char* tail;
    const char* rest;
    bool noLogo;
    bool usage;
    std::optional<std::string> answers, save, log;
  } cases[] = {
      {"", "", false, false, {}, {}, {}},
      {"/nologo", "/NOLOGO", true, false, {}, {}, {}},
      // Without a switch the tail is kept as it came, blanks and all.
      {"  ", "  ", false, true, {}, {}, {}},
      {"/x  NOLOGO", "/X  NOLOGO", true, false, {}, {}, {}},
      {"/ANSWERS:NODE.INI", "", false, false, "NODE.INI", {}, {}},
      {"/answers:sub\\node.ini /NoLogo", "/NOLOGO", true, false, "sub\\node.ini", {}, {}},
      // The log's path holds NOLOGO, but the switch is out of the tail before it is asked.
      {"/LOG:C:\\NOLOGO.TXT", "", false, false, {}, {}, "C:\\NOLOGO.TXT"},
      {"\t/Save:a.ini\t/log:..\\run.log  ", "", false, false, {}, "a.ini", "..\\run.log"},
      {"/LOG:x.log /?", "/?", false, true, {}, {}, "x.log"},
      {"/ANSWERS:a -nologo /SAVE:b", "-NOLOGO", true, false, "a", "b", {}},
      // Only a word that begins with a switch is one.
      {"X/LOG:a", "X/LOG:A", false, true, {}, {}, {}},
      {"/LOGFILE:a", "/LOGFILE:A", false, true, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const CommandSwitches switches = ParseCommandSwitches(c.tail);
    EXPECT_EQ(switches.tail, c.rest);
    EXPECT_EQ(switches.noLogo, c.noLogo);
    EXPECT_EQ(switches.WantsUsage(), c.usage);
    EXPECT_EQ(switches.fault, "");
    EXPECT_EQ(switches.answersFile, c.answers);
    EXPECT_EQ(switches.saveFile, c.save);
    EXPECT_EQ(switches.logFile, c.log);
  }
}

TEST(CommandSwitches, TwiceOrWithoutAPathIsAUsageFault) {
  const struct {
    const char* tail;
    const char* fault;
  } cases[] = {
      {"/LOG:a /log:b", "/LOG: is given twice"},
      {"/SAVE:a /NOLOGO /SAVE:a", "/SAVE: is given twice"},
      {"/ANSWERS:", "/ANSWERS: needs a file name after the colon"},
      {"/NOLOGO /log: x", "/LOG: needs a file name after the colon"},
      // The first fault is the one said.
      {"/SAVE: /LOG:a /LOG:b", "/SAVE: needs a file name after the colon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    const CommandSwitches switches = ParseCommandSwitches(c.tail);
    EXPECT_EQ(switches.fault, c.fault);
    EXPECT_TRUE(switches.WantsUsage());
  }
}

}  // namespace
}  // namespace kv
