// The DOS-BASIC-like calls over the test services.
#include "platform/console/screen_calls.h"

#include <gtest/gtest.h>

#include "platform/console/key_codes.h"
#include "support/services/test_services.h"

namespace kv {
namespace {

using test::TestServices;
using test::TestServicesOptions;

TestServicesOptions WithKeys(const char* keys, bool graphics = true) {
  TestServicesOptions options;
  options.keys = keys;
  options.graphicsAvailable = graphics;
  return options;
}

TEST(ServicesTest, PrintBeforeAnyModeGoesOutAsPlainLines) {
  TestServices services;
  ClearScreen();  // before any line: the lines after it go out as they are
  PrintText("", true);
  PrintText("Usage: ", false);
  PrintText("KV299.EXE", false);
  PrintText(" [/NOLOGO]", true);
  PrintText("\x82t\xE9", true);
  const std::vector<std::string> expected = {"", "Usage: KV299.EXE [/NOLOGO]", "\u00e9t\u0398"};
  EXPECT_EQ(services.plainLines(), expected);
  EXPECT_FALSE(services.text().ModeSet());
  EXPECT_EQ(services.ScreenRows()[0], std::string(80, ' '));
}

TEST(ServicesTest, AfterSetTextModePrintDrawsOnTheScreen) {
  TestServices services;
  PrintText("unfinished", false);
  SetTextMode();
  SetColor(15, 0);
  ClearScreen();
  Locate(23, 31);
  PrintText("Loading; please wait...", true);
  SetColor(15, 1);
  Locate(25, 1);
  PrintText(std::string(80, ' '), false);
  // A plain line cut short by the mode set still goes out.
  EXPECT_EQ(services.plainLines(), std::vector<std::string>{"unfinished"});
  const auto rows = services.ScreenRows();
  EXPECT_EQ(rows[22].substr(30, 23), "Loading; please wait...");
  EXPECT_EQ(services.text().At(24, 79), (Cell{' ', 0x1F}));
  EXPECT_EQ(services.text().At(22, 30), (Cell{'L', 0x0F}));
}

TEST(ServicesTest, InkeyDropsMouseEventsAndTicksTheClockWhenIdle) {
  TestServices services(WithKeys("click:1,1 F4 click:2,2"));
  SetTextMode();
  const double start = services.clock().Peek();
  EXPECT_EQ(Inkey(), key::Extended(key::kF4));
  EXPECT_DOUBLE_EQ(services.clock().Peek(), start);  // a key found: the clock stands
  EXPECT_EQ(Inkey(), "");
  EXPECT_NEAR(services.clock().Peek(), start + kBiosTick, 1e-9);
  EXPECT_EQ(Inkey(), "");
  EXPECT_NEAR(services.clock().Peek(), start + 2 * kBiosTick, 1e-9);
}

// The F4 countdown polls for a second at a time; with the virtual clock that costs
// nothing, and a key scripted after a wait arrives in the right second.
TEST(ServicesTest, CountdownStyleBusyWaitSeesWaitedKey) {
  TestServices services(WithKeys("wait:2.5 F4"));
  SetTextMode();
  int secondOfKey = 0;
  for (int second = 1; second <= 10 && secondOfKey == 0; ++second) {
    const double deadline = TimeOfDay() + 1.0;
    while (SecondsBetween(deadline - 1.0, TimeOfDay()) < 1.0) {
      if (Inkey() == key::Extended(key::kF4)) {
        secondOfKey = second;
        break;
      }
    }
  }
  EXPECT_EQ(secondOfKey, 3);
}

TEST(ServicesTest, ConsoleWaitWithNothingLeftEndsWithStatusThree) {
  TestServices services(WithKeys("Esc"));
  SetTextMode();
  PrintText("a modal box", false);
  RefreshScreen();
  EXPECT_EQ(Sys().console->Wait().key, "\x1b");
  testing::internal::CaptureStderr();
  try {
    Sys().console->Wait();
    ADD_FAILURE() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 3);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "key script ended\n");
  ASSERT_EQ(services.snapshots().size(), 1u);
  EXPECT_TRUE(services.snapshots()[0][0].starts_with("a modal box "));
}

TEST(ServicesTest, SnapTokenAndTakeSnapshotRecordTheScreen) {
  TestServices services(WithKeys("snap Enter"));
  SetTextMode();
  PrintText("first", false);
  EXPECT_EQ(Inkey(), "\r");
  Locate(1, 1);
  PrintText("second", false);
  TakeSnapshot();
  ASSERT_EQ(services.snapshots().size(), 2u);
  EXPECT_TRUE(services.snapshots()[0][0].starts_with("first "));
  EXPECT_TRUE(services.snapshots()[1][0].starts_with("second"));
  EXPECT_EQ(services.snapshots()[1].size(), 25u);
}

TEST(ServicesTest, GraphicsModeUnavailableWithoutVga) {
  TestServices services(WithKeys("", false));
  SetTextMode();
  EXPECT_FALSE(EnterGraphicsMode());
  EXPECT_FALSE(services.graphics().Active());
}

TEST(ServicesTest, GraphicsModePaletteThroughDacPortsAndTextInPaletteIndex) {
  TestServices services;
  SetTextMode();
  ASSERT_TRUE(EnterGraphicsMode());
  GraphicsScreen& g = services.graphics();
  EXPECT_EQ(g.PaletteEntry(15), (std::array<std::uint8_t, 3>{63, 63, 63}));
  // As the logo loads its colours: index 0 to both index ports, then the values.
  PortOut(0x3C7, 0);
  PortOut(0x3C8, 0);
  for (int i = 0; i < 6; ++i) PortOut(0x3C9, static_cast<std::uint8_t>(10 + i));
  PortOut(0x3C9, 0xFF);  // only 6 bits count
  EXPECT_EQ(g.PaletteEntry(0), (std::array<std::uint8_t, 3>{10, 11, 12}));
  EXPECT_EQ(g.PaletteEntry(1), (std::array<std::uint8_t, 3>{13, 14, 15}));
  EXPECT_EQ(g.PaletteEntry(2)[0], 63);
  EXPECT_EQ(g.In(0x3C9), 10);  // the read index was set to 0 too
  EXPECT_EQ(g.In(0x3C9), 11);

  PutPixel(0, 0, 99);
  PutPixel(320, 0, 99);  // off the screen: dropped
  PutPixel(0, 200, 99);
  EXPECT_EQ(g.Frame()[0], 99);
  GraphicsLocate(25, 1);
  GraphicsPrint(std::string(40, ' '));
  GraphicsLocate(25, 4);
  SetGraphicsTextColor(10);
  GraphicsPrint("\xDB");
  // The full block fills its 8 x 8 cell at row 25, column 4 in index 10.
  for (int y = 192; y < 200; ++y) {
    for (int x = 24; x < 32; ++x) ASSERT_EQ(g.Frame()[y * 320 + x], 10) << x << "," << y;
  }
  EXPECT_EQ(g.Frame()[192 * 320 + 23], 0);
  EXPECT_EQ(g.Frame()[0], 99);  // 40 blanks on the bottom row did not scroll the picture

  LeaveGraphicsMode();
  EXPECT_FALSE(g.Active());
  EXPECT_EQ(services.ScreenRows()[0], std::string(80, ' '));
}

TEST(ServicesTest, DefaultPaletteHasTextColoursGreysAndHueRings) {
  GraphicsScreen g;
  g.Enter();
  using Rgb = std::array<std::uint8_t, 3>;
  EXPECT_EQ(g.PaletteEntry(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(g.PaletteEntry(6), (Rgb{42, 21, 0}));
  EXPECT_EQ(g.PaletteEntry(14), (Rgb{63, 63, 21}));
  EXPECT_EQ(g.PaletteEntry(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(g.PaletteEntry(31), (Rgb{63, 63, 63}));
  EXPECT_EQ(g.PaletteEntry(32), (Rgb{0, 0, 63}));    // blue
  EXPECT_EQ(g.PaletteEntry(40), (Rgb{63, 0, 0}));    // red
  EXPECT_EQ(g.PaletteEntry(44), (Rgb{63, 63, 0}));   // yellow
  EXPECT_EQ(g.PaletteEntry(48), (Rgb{0, 63, 0}));    // green
  EXPECT_EQ(g.PaletteEntry(104), (Rgb{0, 0, 28}));   // the dark ring begins
  EXPECT_EQ(g.PaletteEntry(176), (Rgb{0, 0, 16}));   // the darkest ring
  EXPECT_EQ(g.PaletteEntry(247), (Rgb{11, 12, 16}));
  EXPECT_EQ(g.PaletteEntry(248), (Rgb{0, 0, 0}));
}

TEST(ServicesTest, GraphicsTextWrapsAtColumnForty) {
  GraphicsScreen g;
  g.Enter();
  g.SetTextColor(4);
  g.Locate(1, 40);
  g.Print("\xDB\xDB");
  EXPECT_EQ(g.Frame()[0 * 320 + 312], 4);  // row 1, column 40
  EXPECT_EQ(g.Frame()[8 * 320 + 0], 4);    // row 2, column 1
}

}  // namespace
}  // namespace kv
