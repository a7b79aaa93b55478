// CLS before any screen mode is set clears what the shell printed before, as on DOS;
// headless, standard output keeps the plain lines alone and the clear is recorded.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console/headless_console.h"
#include "platform/console/screen_calls.h"
#include "platform/cp437.h"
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

// Before any screen mode, a plain line shows every code as a DOS screen would: the
// control codes as their glyphs (code 0 a blank), so that none reaches a terminal.
TEST(PlainScreenTest, ControlCodesInAPlainLineAreShownAsTheirGlyphs) {
  test::TestServices services;
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  PrintText(every, true);
  ASSERT_EQ(services.plainLines().size(), 1u);
  const std::string& shown = services.plainLines()[0];
  EXPECT_EQ(shown, Cp437GlyphsToUtf8(every));
  for (const char c : shown) {
    const auto code = static_cast<unsigned char>(c);
    EXPECT_TRUE(code >= 0x20 && code != 0x7F) << "control code " << int(code) << " went out";
  }
  EXPECT_EQ(shown.substr(0, 4), " \u263A");  // code 0 a blank, code 1 the smiley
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
