// A terminal's answer to the query at start that comes after its wait has ended
// arrives among the keys: in a real terminal (tmux), kvdos keys must see none of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_pane.h"
#include "support/tool_paths.h"

namespace {

using namespace std::chrono_literals;

TEST(LateAnswer, ReportsThatComeAmongTheKeysAreDroppedWhole) {
  if (!kv::test::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  kv::test::TmuxPane pane("kvlate");
  const std::string& kvdos = kv::test::kKvdosTool;
  pane.Start(std::filesystem::temp_directory_path().string(), "env -u KV_CONSOLE -u KV_KEYS TERM=tmux-256color sh -c \"" + kvdos +
                         " keys; echo exit status \\$?\"");
  ASSERT_NE(pane.ScreenShowing("Esc twice ends", 30s).find("Esc twice ends"), std::string::npos) << pane.Screen();

  const struct {
    const char* name;
    const char* bytes;  // as send-keys -H takes them
  } answers[] = {
      {"device attributes, ESC [ ? 64 ; 4 c", "1b 5b 3f 36 34 3b 34 63"},
      {"device attributes of a VT340", "1b 5b 3f 36 33 3b 31 3b 32 3b 34 3b 32 32 63"},
      {"sixel colour registers, ESC [ ? 1 ; 0 ; 256 S", "1b 5b 3f 31 3b 30 3b 32 35 36 53"},
      {"kitty's answer, ESC _ G i=31;OK ESC \\", "1b 5f 47 69 3d 33 31 3b 4f 4b 1b 5c"},
  };
  // Each answer with a key typed after it: the key comes through, and nothing else.
  std::vector<std::string> expected;
  char key = 'a';
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.name);
    pane.Keys(std::string("-H ") + answer.bytes);
    pane.Keys(std::string(1, key));
    std::string code = std::to_string(key);
    code.resize(5, ' ');  // as kvdos keys pads it
    expected.push_back("key " + code + " '" + key + "'");
    EXPECT_NE(pane.ScreenShowing(expected.back(), 10s).find(expected.back()), std::string::npos) << pane.Screen();
    ++key;
  }
  std::vector<std::string> echoed;  // every key kvdos saw, one line each
  std::istringstream lines(pane.Screen());
  for (std::string line; std::getline(lines, line);) {
    // The 80 x 25 screen stands centred in the 100 x 30 pane.
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.rfind("key ", 0) == 0 || line.rfind("click", 0) == 0) echoed.push_back(line);
  }
  EXPECT_EQ(echoed, expected);

  pane.Keys("Escape");
  std::this_thread::sleep_for(100ms);
  pane.Keys("Escape");
  EXPECT_NE(pane.ScreenShowing("exit status 0", 30s).find("exit status 0"), std::string::npos) << pane.Screen();
}

}  // namespace
