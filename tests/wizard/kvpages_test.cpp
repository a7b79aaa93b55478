// kvpages as a user runs it, headless: each name shows its page or box, the keys and
// clicks of the script reach it, and the tool says what ended it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/host_process.h"
#include "support/param_names.h"
#include "support/tool_paths.h"
#include "support/tool_usage.h"
#include "wizard/page_names.h"

namespace {

using kv::test::kKvpagesTool;

struct Outcome {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs the tool in a fresh temporary folder with the key script in its environment. Standard
// output comes first in the joined text, then standard error, whatever order they were written in,
// so callers should only search it for a phrase.
Outcome RunKvpages(const std::vector<std::string>& args, const std::string& keys) {
  const kv::test::TempDir home;
  std::vector<std::string> argv = {kKvpagesTool};
  argv.insert(argv.end(), args.begin(), args.end());
  const kv::test::ProcessResult run =
      kv::test::RunProcess(argv, home.path(), {{"KV_CONSOLE", "headless"}, {"KV_KEYS", keys}});
  return {run.status, run.out + run.err};
}

// `says` owns its text because Clicked returns a temporary string; a plain pointer into it would
// dangle once the table is built.
struct Case {
  const char* name;
  const char* keys;
  int status;
  std::string says;
};

// What kvpages says when a button of the page ended it.
std::string Clicked(const char* button) { return std::string("clicked ") + button; }

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case by its
// page and keys.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name << " [" << c.keys << "]"; }

class Kvpages : public ::testing::TestWithParam<Case> {};

TEST_P(Kvpages, ShowsTheNameAndReportsWhatEndedIt) {
  const Case& c = GetParam();
  const Outcome run = RunKvpages({c.name}, c.keys);
  EXPECT_EQ(run.status, c.status) << run.output;
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
}

// Each row is a name, its key script, the exit status and a phrase the output must contain. The
// input box row shows how keys add up: the box starts with C:\KVWARN.TXT, "ab" is typed at the
// end, Bksp takes the b away, and Enter returns C:\KVWARN.TXTa. In the msgbox rows the first Enter
// answers the Yes/No box, and the last key closes the OK box that follows.
const Case kCases[] = {
    {kv::page_name::kWelcome, "Enter", 0, Clicked(kv::control_name::kNext)},
    {"kvsetup1", "Tab Enter", 0, Clicked(kv::control_name::kCancel)},  // any case of the name
    {kv::page_name::kSetupType, "A-c A-c Enter", 0, Clicked(kv::control_name::kCancel)},
    {"KVSETUPE", "C-F4", 0, "closed"},
    {kv::page_name::kDirectory, "click:19,12", 0, Clicked(kv::control_name::kCancel)},
    {kv::page_name::kWarnings, "click:21,38", 0, Clicked(kv::control_name::kExport)},
    {kv::page_name::kWarnings, "C-F4 Esc", 0, Clicked(kv::control_name::kCancel)},  // no close command there
    {kv::page_name::kInstalling, "Enter Esc", 3, "key script ended"},     // nothing to click
    {"msgbox", "Tab Enter Enter", 0, "message box: No (7), then OK (1)"},
    {"msgbox", "Enter Esc", 0, "message box: Yes (6), then OK (1)"},
    {"inputbox", "\"ab\" Bksp Enter", 0, "input box: \"C:\\KVWARN.TXTa\""},
    {"inputbox", "Esc", 0, "input box: \"\""},
    {"nowhere", "", 2, "no page or box named \"nowhere\""},
};

// Name and keys together must stay distinct after ParamName folds punctuation, as GoogleTest
// refuses duplicate names: "msgbox" with "Enter Esc" becomes msgbox_Enter_Esc.
INSTANTIATE_TEST_SUITE_P(Names, Kvpages, ::testing::ValuesIn(kCases), [](const auto& p) {
  return kv::test::ParamName(std::string(p.param.name) + " " + p.param.keys);
});

TEST(KvpagesUsage, WithoutANameListsEveryPageAndBox) {
  const Outcome run = RunKvpages({}, "");
  EXPECT_EQ(run.status, 2);
  // Taken from kAll, so a page added there is looked for in the usage without a change here.
  std::vector<std::string> names(std::begin(kv::page_name::kAll), std::end(kv::page_name::kAll));
  names.insert(names.end(), {"msgbox", "inputbox"});
  for (const std::string& name : names) {
    EXPECT_NE(run.output.find(name), std::string::npos) << name << " missing from\n" << run.output;
  }
}

// Calls RunProcess directly because ExpectUsage needs the two streams apart. For "Kvsetup9",
// standard error must begin with the message line, followed at once by "usage: kvpages NAME", and
// standard output must be empty. Each row needs at least one argument, since the trace below reads
// the first.
TEST(KvpagesUsage, HelpGoesToStandardOutputAndAMistakeIsNamed) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;  // on standard error before the usage
  } cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"Kvsetup9"}, 2, "kvpages: no page or box named \"Kvsetup9\"\n"},
      {{"--version"}, 2, "kvpages: no page or box named \"--version\"\n"},
      {{kv::page_name::kWelcome, kv::page_name::kDirectory}, 2, "kvpages: one NAME only\n"},
  };
  const kv::test::TempDir home;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> argv = {kKvpagesTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const kv::test::ProcessResult run = kv::test::RunProcess(argv, home.path(), {{"KV_CONSOLE", "headless"}});
    const std::string usage = kv::test::ExpectUsage(run, c.status, c.message, "usage: kvpages NAME");
    EXPECT_NE(usage.find(kv::page_name::kWarnings), std::string::npos) << usage;
    EXPECT_NE(usage.find("msgbox inputbox"), std::string::npos) << usage;
  }
}

}  // namespace
