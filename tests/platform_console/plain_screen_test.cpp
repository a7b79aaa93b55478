// CLS before any screen mode is set clears what the shell printed before, as on DOS;
// headless, standard output keeps the plain lines alone and the clear is recorded.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console/headless_console.h"
#include "platform/console/screen_calls.h"
#include "support/services/test_services.h"

namespace kv {
namespace {

const HeadlessConsole& Headless() { return dynamic_cast<const HeadlessConsole&>(*Sys().console); }

TEST(PlainScreenTest, ClearScreenBeforeAnyModeClearsTheConsoleAfterTheLinesBeforeIt) {
  test::TestServices services;
  PrintText("what the shell left", true);
  PrintText("unfinished", false);
  ClearScreen();
  PrintText("Korvane has encountered a problem", true);
  // The line cut short by the clear still goes out, before the clear.
  EXPECT_EQ(services.plainLines(),
            (std::vector<std::string>{"what the shell left", "unfinished", "Korvane has encountered a problem"}));
  EXPECT_EQ(Headless().PlainClears(), std::vector<std::size_t>{2});
  ClearScreen();
  EXPECT_EQ(Headless().PlainClears(), (std::vector<std::size_t>{2, 3}));
}

TEST(PlainScreenTest, OnceAModeIsSetClearScreenClearsTheScreenAlone) {
  test::TestServices services;
  SetTextMode();
  PrintText("on the screen", true);
  ClearScreen();
  EXPECT_TRUE(Headless().PlainClears().empty());
  EXPECT_TRUE(services.plainLines().empty());
  EXPECT_EQ(services.ScreenRows()[0], std::string(80, ' '));
}

TEST(PlainScreenTest, HeadlessStandardOutputGetsThePlainLinesAlone) {
  VirtualClock clock;
  HeadlessOptions options;
  options.plainToStdout = true;
  HeadlessConsole console(options, clock);
  ::testing::internal::CaptureStdout();
  console.WritePlainLine("before");
  console.ClearPlainScreen();
  console.WritePlainLine("after");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "before\nafter\n");
  EXPECT_EQ(console.PlainClears(), std::vector<std::size_t>{1});
}

}  // namespace
}  // namespace kv
