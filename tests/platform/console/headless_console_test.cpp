/*
 * Drives a scripted, screenless console through its public calls and checks the events, snapshots
 * and log files that come out. A key script goes in through Make, Poll or Wait takes its steps in
 * order, and time passes on a virtual clock that the fixture shares with the console, so waits of
 * a minute or a day cost no such real time. Screens are drawn on the fixture's TextScreen or
 * GraphicsScreen and end up as text rows or as PNG files named in the log. What a successor
 * program would inherit, the unread script and the clock, is checked too.
 */
#include "platform/console/headless_console.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/console/graphics_screen.h"
#include "platform/console/key_codes.h"
#include "platform/console/screen_calls.h"
#include "platform/console/text_screen.h"
#include "support/host_files.h"

namespace kv {
namespace {

class HeadlessConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { text.SetMode(); }

  // The console works on the fixture's clock itself, not on a copy: tests move clock after this
  // call and the console sees it, and Wait moves it in turn. A test that reads Log() has to leave
  // log at true, as the log path is set only then.
  HeadlessConsole Make(const std::string& keys, bool log = true) {
    HeadlessOptions options;
    options.keys = keys;
    options.screenLog = log ? (dir / "screens.log").string() : "";
    options.plainToStdout = false;
    return HeadlessConsole(options, clock);
  }
  std::string Log() const { return test::ReadFile(dir / "screens.log"); }

  // temp_ has to be declared before dir, since members are initialised in that order and dir is
  // taken from temp_.path().
  const test::TempDir temp_;
  const std::filesystem::path dir = temp_.path();
  // 36000 seconds is ten in the morning, so short waits stay clear of midnight. The midnight test
  // puts its own time here before it calls Make.
  VirtualClock clock{36000.0};
  TextScreen text;
  GraphicsScreen graphics;
};

TEST_F(HeadlessConsoleTest, PollGivesScriptedKeysThenNothing) {
  // One token can give several events: the quoted text gives two keys and the click a press and a
  // release, so these three tokens fill five polls before kNone comes.
  auto console = Make("F4 \"ab\" click:2,3", false);
  EXPECT_EQ(console.Poll().key, key::Extended(key::kF4));
  EXPECT_EQ(console.Poll().key, "a");
  EXPECT_EQ(console.Poll().key, "b");
  const InputEvent click = console.Poll();
  EXPECT_EQ(click.kind, InputEvent::Kind::kClick);
  EXPECT_EQ(click.row, 2);
  EXPECT_EQ(click.col, 3);
  const InputEvent release = console.Poll();  // a click lets the button go at once
  EXPECT_EQ(release.kind, InputEvent::Kind::kRelease);
  EXPECT_EQ(release.row, 2);
  EXPECT_EQ(release.col, 3);
  EXPECT_EQ(console.Poll().kind, InputEvent::Kind::kNone);
  EXPECT_EQ(console.Poll().kind, InputEvent::Kind::kNone);  // busy polls never end the program
}

TEST_F(HeadlessConsoleTest, WaitTokenHoldsKeysBackForClockTime) {
  auto console = Make("wait:2 Enter", false);
  int polls = 0;
  // The first Poll starts the wait. polls counts the idle ticks between Polls, so at a count of 37
  // it is the 38th Poll that returns the key. The limit of 1000 turns a wait that does not end
  // into a failure instead of a hang.
  while (console.Poll().kind == InputEvent::Kind::kNone) {
    clock.IdlePoll();
    ASSERT_LT(++polls, 1000);
  }
  // Two seconds are 36.4 ticks; the key comes on the first poll after them.
  EXPECT_EQ(polls, 37);
}

TEST_F(HeadlessConsoleTest, PressAndReleaseTokensAreOneEventEachAndAClickHalfDoneIsInherited) {
  // press gives a kClick with no release of its own, so the next event is the release token's at
  // 6,7. The loop stops after the press half of click:8,9, which leaves that release and Enter
  // outstanding.
  auto console = Make("press:4,5 release:6,7 click:8,9 Enter", false);
  struct Expected {
    InputEvent::Kind kind;
    int row, col;
  };
  for (const Expected& e : {Expected{InputEvent::Kind::kClick, 4, 5}, Expected{InputEvent::Kind::kRelease, 6, 7},
                            Expected{InputEvent::Kind::kClick, 8, 9}}) {
    const InputEvent event = console.Poll();
    EXPECT_EQ(event.kind, e.kind);
    EXPECT_EQ(event.row, e.row);
    EXPECT_EQ(event.col, e.col);
  }
  // A program started between the press and the release gets the release.
  const auto settings = console.InheritedSettings();
  ASSERT_FALSE(settings.empty());
  EXPECT_EQ(settings[0], (std::pair<std::string, std::string>{"KV_KEYS", "release:8,9 Enter"}));
}

// A wait is summed tick by tick, so one of a whole day ends too: the time of day
// alone would show no time passed at all.
TEST_F(HeadlessConsoleTest, WaitOfAWholeDayEndsAfterADay) {
  auto console = Make("wait:86400 Tab", false);
  long polls = 0;
  while (console.Poll().kind == InputEvent::Kind::kNone) {
    clock.IdlePoll();
    // A day is about 1.57 million ticks at 18.2 a second, so two million leaves room for it while
    // a wait without end still fails.
    ASSERT_LT(++polls, 2'000'000);
  }
  const double waited = static_cast<double>(polls) * kBiosTick;
  // Summing a million and a half ticks may leave the wait a hair short of the day.
  EXPECT_GE(waited, 86400.0 - 1e-6);
  EXPECT_LE(waited, 86400.0 + 2 * kBiosTick);
}

TEST_F(HeadlessConsoleTest, WaitTokenAcrossMidnight) {
  clock = VirtualClock(kSecondsPerDay - 1.0);
  auto console = Make("wait:3 Esc", false);
  int polls = 0;
  while (console.Poll().kind == InputEvent::Kind::kNone) {
    clock.IdlePoll();
    ASSERT_LT(++polls, 1000);
  }
  // Three seconds are 54.6 ticks, so the 55th idle tick ends the wait. The clock wraps to 0 after
  // the first second, where a plain subtraction of times of day would turn negative.
  EXPECT_EQ(polls, 55);
}

TEST_F(HeadlessConsoleTest, WaitBlocksThroughWaitTokens) {
  auto console = Make("wait:60 Tab", false);
  EXPECT_EQ(console.Wait().key, "\t");
  // Wait has moved the clock itself, with no IdlePoll from the test. A tick is about 0.055
  // seconds, so the tolerance leaves room for an overshoot of one tick.
  EXPECT_NEAR(SecondsBetween(36000.0, clock.Peek()), 60.0, 0.1);
}

TEST_F(HeadlessConsoleTest, WaitWithScriptUsedUpSnapshotsAndEndsWithStatusThree) {
  auto console = Make("Enter");
  // Present comes before the text is printed, yet the snapshot below shows "waiting": the console
  // looks at the live screen when it takes the picture, so the screen has to outlive the console's
  // use of it.
  console.Present(text, graphics);
  text.Locate(1, 1);
  text.Print("waiting", false);
  EXPECT_EQ(console.Wait().key, "\r");
  testing::internal::CaptureStderr();
  // With no step left a blocking wait could not end, so Wait leaves by throwing ProgramExit, which
  // carries the status.
  try {
    console.Wait();
    ADD_FAILURE() << "Wait returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 3);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "key script ended\n");
  ASSERT_EQ(console.Snapshots().size(), 1u);
  EXPECT_TRUE(console.Snapshots()[0].rows[0].starts_with("waiting "));
  // Ending the program right after adds no second picture of the same moment.
  console.Shutdown(text);
  EXPECT_EQ(console.Snapshots().size(), 1u);
}

TEST_F(HeadlessConsoleTest, SnapshotLogHasTwentyFiveRowsOfEightyCharacters) {
  auto console = Make("snap Enter");
  text.SetColor(15, 1);
  text.Locate(25, 1);
  // Eighty characters fill the bottom row up to its last column. The log must still show them as
  // row 25, so this print may not scroll the screen.
  text.Print(std::string(80, '\xB0'), false);
  text.Locate(1, 1);
  text.Print("\xDA\xC4\xBF", false);
  console.Present(text, graphics);
  EXPECT_EQ(console.Poll().key, "\r");  // the snap step is taken on the way
  console.Shutdown(text);               // and the end of the program adds one
  const std::string log = Log();
  std::istringstream lines(log);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  // Two snapshots of 25 rows and one "----" line each make 52, so a snapshot starts at index shot
  // * 26.
  ASSERT_EQ(all.size(), 52u) << log;
  for (int shot = 0; shot < 2; ++shot) {
    for (int row = 0; row < 25; ++row) {
      const std::string& line = all[shot * 26 + row];
      std::size_t characters = 0;
      // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The
      // bottom row is 240 bytes long, as U+2591 takes three bytes, but has 80 characters.
      for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
      EXPECT_EQ(characters, 80u) << "snapshot " << shot << " row " << row;
    }
    EXPECT_EQ(all[shot * 26 + 25], "----");
  }
  EXPECT_TRUE(all[0].starts_with("\u250C\u2500\u2510 "));
  std::string shades;
  for (int i = 0; i < 80; ++i) shades += "\u2591";
  EXPECT_EQ(all[24], shades);
}

TEST_F(HeadlessConsoleTest, ShutdownTwiceWritesOneSnapshot) {
  auto console = Make("");
  console.Shutdown(text);
  console.Shutdown(text);
  EXPECT_EQ(console.Snapshots().size(), 1u);
}

// The parts of a palette PNG that the assertions need. A width and height of 0 also stand for a
// file that could not be opened or decoded, which the ASSERT on the width then catches. pixels is
// indexed by y * width + x.
struct Png {
  int width = 0, height = 0, colorType = -1, bitDepth = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;
};

Png ReadPng(const std::filesystem::path& path) {
  Png result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so the jump point has to be set before the first
  // read call. A new Png is returned because result may be half filled by then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return Png{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  result.width = static_cast<int>(png_get_image_width(png, info));
  result.height = static_cast<int>(png_get_image_height(png, info));
  result.colorType = png_get_color_type(png, info);
  result.bitDepth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  // The palette pointer leads into memory that libpng frees along with info, so the entries are
  // copied out before png_destroy_read_struct.
  if (png_get_PLTE(png, info, &palette, &entries)) result.palette.assign(palette, palette + entries);
  result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
  for (int y = 0; y < result.height; ++y) png_read_row(png, result.pixels.data() + y * result.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return result;
}

TEST_F(HeadlessConsoleTest, GraphicsSnapshotWritesPaletteAndPixelsAsPng) {
  auto console = Make("");
  graphics.Enter();
  // Port 0x3C8 selects the palette entry, and three writes to 0x3C9 then give its red, green and
  // blue, from 0 to 63 as on the VGA. The order of the writes matters.
  graphics.Out(0x3C8, 7);
  for (int v : {63, 0, 32}) graphics.Out(0x3C9, static_cast<std::uint8_t>(v));
  graphics.SetPixel(0, 0, 7);
  graphics.SetPixel(319, 199, 200);
  graphics.SetPixel(5, 100, 1);
  // An explicit Snapshot is not merged with the one before it, even when the screen is unchanged:
  // two calls give two numbered files, unlike two calls of Shutdown.
  console.Snapshot(text, graphics);
  console.Snapshot(text, graphics);

  const std::string log = Log();
  EXPECT_EQ(log, "graphics screens-0001.png\n----\ngraphics screens-0002.png\n----\n");
  const Png png = ReadPng(dir / "screens-0001.png");
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bitDepth, 8);
  ASSERT_EQ(png.palette.size(), 256u);
  EXPECT_EQ(png.pixels[0], 7);
  EXPECT_EQ(png.pixels[199 * 320 + 319], 200);
  EXPECT_EQ(png.pixels[100 * 320 + 5], 1);
  EXPECT_EQ(png.pixels[1], 0);
  // The 6-bit levels are stretched so that 63 becomes 255: 32 * 255 / 63 is about 129.5 and is
  // stored as 130, while 42 gives exactly 170.
  EXPECT_EQ(png.palette[7].red, 255);
  EXPECT_EQ(png.palette[7].green, 0);
  EXPECT_EQ(png.palette[7].blue, 130);  // 32 of 63
  EXPECT_EQ(png.palette[1].blue, 170);  // default palette: blue is 42 of 63
  EXPECT_EQ(png.palette[1].red, 0);
}

TEST_F(HeadlessConsoleTest, PngNamesNeverOverwriteEarlierOnes) {
  // Number 0001 is taken, so the console has to move on to 0002 and leave the older file's bytes
  // alone.
  test::WriteFile(dir / "screens-0001.png", "an earlier run");
  auto console = Make("");
  graphics.Enter();
  console.Snapshot(text, graphics);
  EXPECT_EQ(Log(), "graphics screens-0002.png\n----\n");
  EXPECT_EQ(test::ReadFile(dir / "screens-0001.png"), "an earlier run");
}

TEST_F(HeadlessConsoleTest, InheritedSettingsCarryTheRestOfTheScript) {
  auto console = Make("Enter \"ab\" wait:10 F4", false);
  EXPECT_EQ(console.Poll().key, "\r");
  EXPECT_EQ(console.Poll().key, "a");
  EXPECT_EQ(console.Poll().key, "b");
  EXPECT_EQ(console.Poll().kind, InputEvent::Kind::kNone);  // the wait starts
  // Four of the ten seconds pass here. The script handed on must ask for the remaining 6, or the
  // successor would wait those four seconds again.
  clock.Advance(4.0);
  EXPECT_EQ(console.Poll().kind, InputEvent::Kind::kNone);
  const auto settings = console.InheritedSettings();
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[0].first, "KV_KEYS");
  // The rest is parsed rather than compared as text, because the remaining seconds can carry
  // rounding and need a tolerance.
  const auto rest = ParseKeyScript(settings[0].second);
  ASSERT_EQ(rest.size(), 2u) << settings[0].second;
  EXPECT_EQ(rest[0].kind, ScriptStep::Kind::kWait);
  EXPECT_NEAR(rest[0].seconds, 6.0, 0.01);
  EXPECT_EQ(rest[1].input.key, key::Extended(key::kF4));
  EXPECT_EQ(settings[1].first, "KV_CLOCK_START");
  EXPECT_NEAR(std::stod(settings[1].second), clock.Peek(), 1e-9);
}

}  // namespace
}  // namespace kv
