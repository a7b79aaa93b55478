// ShowLogo and the start-up error screen in-process on the test services: the logo as
// giflib reads it with the credit line below, the colour table, the wait, no VGA,
// and the four start-up errors with the files they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "decode_support.h"
#include "logo_support.h"
#include "package/package_reader.h"
#include "platform/console/clock.h"
#include "platform/console/screen_calls.h"
#include "shared/run_context.h"
#include "splash/logo_display.h"
#include "splash/startup_error.h"
#include "support/host_files.h"
#include "support/screen_words.h"
#include "support/services/program_exit.h"
#include "support/services/test_services.h"

namespace kv::test {
namespace {

constexpr int kCreditTop = 192;  // the first pixel row of character row 25

// The work drive C: as the logo step finds it: the package file in its root and the
// text console after the announcement, light green on black.
class Logo : public ::testing::Test {
 protected:
  void Start(const std::string& package, TestServicesOptions options = {}) {
    services_.emplace(options);
    run_.package.path = "C:\\tobrek.pak";
    if (!package.empty()) services_->WriteHostFile('C', "tobrek.pak", package);
    SetTextMode();
    SetColor(10, 0);
  }

  std::vector<std::string> DriveFiles() const { return FilesBelow(services_->DriveDir('C')); }
  bool AnyGraphicsSnapshot() const {
    const auto& shots = services_->snapshots();
    return std::any_of(shots.begin(), shots.end(),
                       [](const auto& rows) { return rows == std::vector<std::string>{"graphics"}; });
  }
  double ElapsedSince(double start) { return SecondsBetween(start, services_->clock().Peek()); }
  bool TextScreenBlank() const {
    const auto rows = services_->ScreenRows();
    return std::all_of(rows.begin(), rows.end(), [](const std::string& row) { return TrimRight(row).empty(); });
  }
  // Rows 0 to 191 of the frame buffer against `expected`, the credit band below.
  void ExpectPictureWithCreditLine(const test::Frame& expected) {
    test::Frame shown;
    const std::uint8_t* frame = services_->graphics().Frame();
    std::copy(frame, frame + shown.size(), shown.begin());
    test::Frame wanted = expected;
    const std::vector<std::uint8_t> band = CreditBand();
    std::copy(band.begin(), band.end(), wanted.begin() + kCreditTop * 320);
    EXPECT_EQ(FrameDiff(shown, wanted), "");
  }

  std::optional<TestServices> services_;
  RunContext run_;
};

TEST_F(Logo, TheLogoIsDrawnAsGiflibReadsItWithTheCreditLineAndItsColours) {
  const Bytes logo = ReadLogo();
  const auto oracle = DecodeWithGiflib(logo);
  ASSERT_TRUE(oracle);
  TestServicesOptions options;
  options.keys = "snap Enter";
  Start(PackageWithLogo(logo), options);

  ShowLogo(run_);

  ExpectPictureWithCreditLine(PlaceOnScreen(*oracle, 0));
  const auto colours = ExpectedColours(*oracle);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(services_->graphics().PaletteEntry(i), colours[i]) << "entry " << i;

  EXPECT_TRUE(AnyGraphicsSnapshot()) << "the logo was never on the screen";
  EXPECT_FALSE(services_->graphics().Active());
  EXPECT_TRUE(services_->text().ModeSet());
  EXPECT_TRUE(TextScreenBlank());
  EXPECT_EQ(DriveFiles(), std::vector<std::string>{"tobrek.pak"}) << "the extracted TOBREK.GIF stayed";
}

// Pictures with fewer colours than the logo, or none of their own: the graphics
// mode's defaults stay for every entry the file does not load.
TEST_F(Logo, EntriesThePictureDoesNotLoadKeepTheDefaultColours) {
  for (const int entries : {0, 2, 16}) {
    SCOPED_TRACE(entries);
    RawGif gif;
    gif.paletteEntries = entries;
    gif.width = 40;
    gif.height = 30;
    gif.left = 100;
    gif.top = 50;
    gif.minCodeSize = 4;
    gif.data = PackCodes(EncodeLzw(NoisePixels(40 * 30, 16, 7), 4));
    const Bytes bytes = BuildGif(gif);
    TestServicesOptions options;
    options.keys = "Enter";
    Start(PackageWithLogo(bytes), options);

    ShowLogo(run_);

    ExpectPictureWithCreditLine(Decode(bytes, 0).frame);
    const auto defaults = DefaultVgaColours();
    // The file's colour 0 is not black; the override makes it so.
    ASSERT_NE(RawPaletteByte(0) / 4 + RawPaletteByte(1) / 4 + RawPaletteByte(2) / 4, 0);
    EXPECT_EQ(services_->graphics().PaletteEntry(0), (std::array<std::uint8_t, 3>{0, 0, 0}));
    for (int i = 1; i < 256; ++i) {
      std::array<std::uint8_t, 3> expected = defaults[i];
      if (i < entries) {
        for (int c = 0; c < 3; ++c) expected[c] = static_cast<std::uint8_t>(RawPaletteByte(i * 3 + c) / 4);
      }
      ASSERT_EQ(services_->graphics().PaletteEntry(i), expected) << "entry " << i;
    }
  }
}

TEST_F(Logo, ImageDataThatBreaksOffLeavesWhatWasDrawnAndTheLogoGoesOn) {
  Bytes cut = ReadLogo();
  cut.resize(cut.size() / 2);
  TestServicesOptions options;
  options.keys = "Enter";
  Start(PackageWithLogo(cut), options);

  EXPECT_EQ(ExitStatusOf([this] { ShowLogo(run_); }), std::nullopt);

  const test::Frame partial = Decode(cut, 0).frame;
  ASSERT_GT(std::count_if(partial.begin(), partial.end(), [](std::uint8_t p) { return p != 0; }), 10000)
      << "too little of the cut logo is drawn for a test";
  ASSERT_NE(FrameDiff(partial, Decode(ReadLogo(), 0).frame), "") << "the cut logo is drawn whole";
  ExpectPictureWithCreditLine(partial);
  EXPECT_EQ(DriveFiles(), std::vector<std::string>{"tobrek.pak"});
  EXPECT_TRUE(TextScreenBlank());
}

TEST_F(Logo, TheWaitEndsAtAKeyOrAfterAMinuteAlsoAcrossMidnight) {
  const struct {
    const char* name;
    double clockStart;
    const char* keys;  // a key at 90 s stops a wait that would never end by itself
    double minSeconds;
    double maxSeconds;
    const char* nextKey;  // what INKEY$ gives after the logo
  } cases[] = {
      {"a key ends it at once and is consumed", 36000.0, "Enter 'x'", 0.0, 0.3, "x"},
      {"an extended key too, both its characters", 36000.0, "F1 'x'", 0.0, 0.3, "x"},
      {"without a key a minute", 36000.0, "wait:90 'x'", 60.0, 61.0, ""},
      {"a minute that spans midnight", kSecondsPerDay - 20.0, "wait:90 'x'", 60.0, 61.0, ""},
      {"a key just before midnight", kSecondsPerDay - 0.1, "wait:0.5 Enter 'x'", 0.5, 0.8, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServicesOptions options;
    options.clockStart = c.clockStart;
    options.keys = c.keys;
    Start(PackageWithLogo(ReadLogo()), options);
    const double start = services_->clock().Peek();

    ShowLogo(run_);

    const double elapsed = ElapsedSince(start);
    EXPECT_GE(elapsed, c.minSeconds);
    EXPECT_LT(elapsed, c.maxSeconds);
    EXPECT_EQ(Inkey(), c.nextKey);
  }
}

TEST_F(Logo, WithoutTheGraphicsModeTheLogoIsSkippedSilently) {
  TestServicesOptions options;
  options.graphicsAvailable = false;
  options.keys = "'x'";
  Start(PackageWithLogo(ReadLogo()), options);
  PrintText("the start-up console", true);
  const double start = services_->clock().Peek();

  EXPECT_EQ(ExitStatusOf([this] { ShowLogo(run_); }), std::nullopt);

  EXPECT_LT(ElapsedSince(start), 1.0) << "it waited";
  EXPECT_EQ(Inkey(), "x") << "it took a key";
  EXPECT_EQ(services_->graphics().Revision(), 0u) << "the graphics screen was touched";
  EXPECT_FALSE(AnyGraphicsSnapshot());
  EXPECT_TRUE(services_->text().ModeSet());
  EXPECT_TRUE(TextScreenBlank());
  EXPECT_EQ(DriveFiles(), std::vector<std::string>{"tobrek.pak"}) << "the extracted TOBREK.GIF stayed";
}

TEST_F(Logo, ALogoMissingFromThePackageIsAPackageFault) {
  Start(LayOutPackage({{"1KV.EXE", "mailer"}}));
  EXPECT_THROW(ShowLogo(run_), PackageFault);
  EXPECT_EQ(services_->graphics().Revision(), 0u);
  EXPECT_EQ(DriveFiles(), std::vector<std::string>{"tobrek.pak"});
}

// The nine lines from the top of a screen cleared in the colours in force (for 401,
// 403 and 404 a tenth says in words what was found), status 1, and no work file left:
// neither the package file nor the extracted picture.
TEST_F(Logo, StartupErrorsShowTheirLinesAndTheirCauseAndEndWithStatusOne) {
  const struct {
    const char* name;
    std::optional<Bytes> logo;  // none: the package file is gone before the logo step
    const char* error;
    const char* solution;
    const char* cause;  // the tenth line, in words; nullptr for none
  } cases[] = {
      {"package file removed", std::nullopt, "The release file is corrupt (code 401)", "",
       "The package file C:\\tobrek.pak has gone from the work drive."},
      {"aspect-ratio byte not 0", LogoWithAspectByte(49), "The Setup Wizard cannot initialize (code 402)",
       "Run the Setup Wizard again, but press F4 when prompted.", nullptr},
      {"only the header and the trailer", LogoHeaderAndTrailer(), "The Setup Wizard cannot unpack a file (code 403)",
       "", "The logo TOBREK.GIF holds no image: it is not a picture the setup can show."},
      {"a local palette", LogoWithLocalPaletteFlag(), "The Setup Wizard cannot unpack a file (code 404)", "",
       "The logo TOBREK.GIF has a palette of its own: not a picture the setup can show."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.logo ? PackageWithLogo(*c.logo) : "");
    services_->WriteHostFile('C', "KV299.EXE", "the setup program");
    // What the console showed before goes.
    Locate(23, 31);
    PrintText(" Starting Korvane...    ", true);

    EXPECT_EQ(ExitStatusOf([this] { ShowLogo(run_); }), 1);

    std::vector<std::string> expected = {
        "",
        "The Setup Wizard has encountered a problem and cannot continue.",
        "Correct the problem as follows and restart SETUP again, or",
        "contact technical support or the Fidonet KORVANE echo.",
        "",
        std::string("ERROR: ") + c.error,
        "",
        TrimRight(std::string("SOLUTION: ") + c.solution),
        "",
    };
    if (c.cause) expected.push_back(c.cause);
    const std::vector<std::string> rows = services_->ScreenRows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
      EXPECT_EQ(TrimRight(rows[row]), row < expected.size() ? expected[row] : "") << "row " << row + 1;
    }
    // Each line ended with a line break: the cursor waits on the row below the last.
    EXPECT_EQ(services_->text().CursorRow(), static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(services_->text().At(24, 79).attr, 0x0A) << "not cleared in light green on black";
    EXPECT_EQ(services_->graphics().Revision(), 0u) << "the graphics mode was entered";
    EXPECT_EQ(DriveFiles(), std::vector<std::string>{"KV299.EXE"});
  }
}

TEST(StartupErrorScreen, ThePassedTextsFollowErrorAndSolution) {
  TestServices services;
  const RunContext run = RunContextOn('C');
  services.WriteHostFile('C', "tobrek.pak", "package");
  services.WriteHostFile('C', "KVUPD.EXE", "tool");
  SetTextMode();
  SetColor(14, 1);
  EXPECT_EQ(ExitStatusOf([&run] { ShowStartupError(run, "what is wrong", "what to do"); }), 1);
  const auto rows = services.ScreenRows();
  EXPECT_EQ(TrimRight(rows[5]), "ERROR: what is wrong");
  EXPECT_EQ(TrimRight(rows[7]), "SOLUTION: what to do");
  EXPECT_EQ(services.text().At(0, 0).attr, 0x1E) << "not the colours in force";
  EXPECT_TRUE(FilesBelow(services.DriveDir('C')).empty()) << "the clean exit did not run";
}

}  // namespace
}  // namespace kv::test
