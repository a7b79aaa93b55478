// kvpages as a user runs it, headless: each name shows its page or box, the keys and
// clicks of the script reach it, and the tool says what ended it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string kKvpages = KV_BINARY_DIR "/tools/kvpages";

struct Outcome {
  int status = -1;
  std::string output;  // standard output and error together
};

Outcome RunKvpages(const std::string& name, const std::string& keys) {
  setenv("KV_CONSOLE", "headless", 1);
  setenv("KV_KEYS", keys.c_str(), 1);
  unsetenv("KV_SCREEN_LOG");
  Outcome run;
  FILE* pipe = popen((kKvpages + " " + name + " 2>&1").c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start " << kKvpages;
    return run;
  }
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  unsetenv("KV_KEYS");
  unsetenv("KV_CONSOLE");
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

struct Case {
  const char* name;
  const char* keys;
  int status;
  const char* says;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name << " [" << c.keys << "]"; }

class Kvpages : public ::testing::TestWithParam<Case> {};

TEST_P(Kvpages, ShowsTheNameAndReportsWhatEndedIt) {
  const Case& c = GetParam();
  const Outcome run = RunKvpages(c.name, c.keys);
  EXPECT_EQ(run.status, c.status) << run.output;
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
}

const Case kCases[] = {
    {"Kvsetup1", "Enter", 0, "clicked ButtonNext"},
    {"kvsetup1", "Tab Enter", 0, "clicked ButtonCancel"},  // any case of the name
    {"Kvsetupi", "A-c A-c Enter", 0, "clicked ButtonCancel"},
    {"KVSETUPE", "C-F4", 0, "closed"},
    {"Kvsetup3", "click:19,12", 0, "clicked ButtonCancel"},
    {"Kvsetupw", "click:21,38", 0, "clicked ButtonExport"},
    {"Kvsetupw", "C-F4 Esc", 0, "clicked ButtonCancel"},  // no close command there
    {"Kvsetup5", "Enter Esc", 3, "key script ended"},     // nothing to click
    {"msgbox", "Tab Enter Enter", 0, "message box: No (7), then OK (1)"},
    {"msgbox", "Enter Esc", 0, "message box: Yes (6), then OK (1)"},
    {"inputbox", "\"ab\" Bksp Enter", 0, "input box: \"C:\\KVWARN.TXTa\""},
    {"inputbox", "Esc", 0, "input box: \"\""},
    {"nowhere", "", 2, "no page or box named \"nowhere\""},
};

INSTANTIATE_TEST_SUITE_P(Names, Kvpages, ::testing::ValuesIn(kCases));

TEST(KvpagesUsage, WithoutANameListsEveryPageAndBox) {
  const Outcome run = RunKvpages("", "");
  EXPECT_EQ(run.status, 2);
  for (const char* name : {"Kvsetup1", "Kvsetup3", "Kvsetupi", "Kvsetupo", "kvsetupe", "kvsetupu", "Kvsetup4",
                           "Kvsetupw", "Kvsetup5", "msgbox", "inputbox"}) {
    EXPECT_NE(run.output.find(name), std::string::npos) << name << " missing from\n" << run.output;
  }
}

}  // namespace
