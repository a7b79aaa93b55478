// kvdos gif as a user runs it: --raw writes the frame buffer and the colour table a
// VGA holds for the picture (giflib's reading of it, placed, entry 0 black, the
// graphics mode's defaults where the file loads no colour; one the screen cuts gets a
// warning); pictures the setup program refuses print their start-up error code and
// its meaning; without --raw the picture is on the graphics screen until a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "giflib_oracle.h"
#include "logo_support.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/tool_paths.h"

namespace kv::test {
namespace {

// Three bytes before the first sub-block's length byte: the code size, the descriptor's flags and
// the high byte of its height go, and the file ends on the low byte of the height. The image
// separator is still there, so a reader meets an image that it cannot finish reading.
Bytes LogoCutInItsImageDescriptor() {
  Bytes logo = ReadLogo();
  logo.resize(ReadGifLayout(logo).imageDataOffset - 3);
  return logo;
}

// The warning for a picture of the tests' colours whose colour 0 is not black: the
// pixels on the screen that use it; "" for none.
std::string ColourZeroWarning(const Picture& p) {
  // Without a global palette the file loads no colour 0, so there is nothing to warn about,
  // whatever the pixels are.
  const auto colour = PictureColour(0);
  if (!p.withGlobalPalette || colour == std::array<std::uint8_t, 3>{0, 0, 0}) return "";
  long used = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Pixels the screen cuts off do not count. For the 300 x 230 picture at 100,10 only columns
      // 0 to 219 and rows 0 to 189 of the image can add to the number, so the expected text
      // depends on the placement too.
      if (p.left + x < 320 && p.top + y < 200 && p.pixels[static_cast<std::size_t>(y * p.width + x)] == 0) ++used;
    }
  }
  if (used == 0) return "";
  return "colour 0 of the picture is " + std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
         std::to_string(colour[2]) + ", not black, and " + std::to_string(used) +
         " pixels use it; the setup program shows colour 0 black (it is the logo's transparent colour)";
}

// Each test gets a fresh directory for its inputs and outputs, which is what lets a test list the
// files below it and know that the tool left nothing else there.
class KvdosGif : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = dir_.path() / name;
    WriteFile(path, AsText(bytes));
    return path;
  }
  // emplace adds the headless console only where `settings` does not name KV_CONSOLE already, so a
  // test can pass a value of its own and keep it.
  ProcessResult Kvdos(const std::vector<std::string>& arguments, std::map<std::string, std::string> settings = {}) {
    std::vector<std::string> argv = {kKvdosTool, "gif"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    settings.emplace("KV_CONSOLE", "headless");
    return RunProcess(argv, dir_.path(), settings);
  }

  TempDir dir_;
};

// Each picture is read twice, by giflib and by the tool. The two meet in the raw file: giflib's
// image placed on a screen of 0s against the first 64000 bytes, the expected colours against the
// rest.
TEST_F(KvdosGif, RawIsTheFrameBufferAndColourTableAsGiflibReadsThePicture) {
  struct Case {
    const char* name;
    Bytes bytes;
    // An empty string stands for no warning and is skipped below, so ColourZeroWarning's result
    // can be listed without looking at it first. The order here is the order demanded on standard
    // error.
    std::vector<std::string> warnings = {};  // on standard error, each after "kvdos: warning: " and the file
  };
  std::vector<Case> cases;
  cases.push_back({"the logo", ReadLogo()});
  {
    Picture p = NoisePicture(4, 50, 20, 20);
    p.withGlobalPalette = false;
    p.left = 7;
    cases.push_back({"no global palette", EncodeWithGiflib(p)});
  }
  {
    const Picture p = NoisePicture(2, 33, 17, 17);
    cases.push_back({"2 colours", EncodeWithGiflib(p), {ColourZeroWarning(p)}});
  }
  {
    // 37 rows make interlace passes of unequal length: 5 rows (0, 8 .. 32), 5 (4, 12 .. 36), 9 (2,
    // 6 .. 34) and 18 (1, 3 .. 35). A pass that ends a row early or late would shift all the rows
    // after it.
    Picture p = NoisePicture(16, 45, 37, 37);
    p.interlaced = true;
    p.left = 3;
    p.top = 5;
    cases.push_back({"interlaced, odd height", EncodeWithGiflib(p), {ColourZeroWarning(p)}});
  }
  {
    // The image would reach column 400 and row 240, so 220 x 190 of its pixels remain on the
    // screen. Decoding must still step over the cut part of each row to keep the next row in
    // place.
    Picture p = NoisePicture(64, 300, 230, 230);
    p.left = 100;
    p.top = 10;
    cases.push_back({"cut at the right and bottom edges", EncodeWithGiflib(p),
                     {"the image, 300 x 230 at 100,10, reaches past the 320 x 200 screen; the setup program shows "
                      "only the part on it",
                      ColourZeroWarning(p)}});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto oracle = DecodeWithGiflib(c.bytes);
    ASSERT_TRUE(oracle);
    const std::filesystem::path out = dir_.path() / "screen.raw";

    const std::string picture = Write("picture.gif", c.bytes).string();
    const ProcessResult run = Kvdos({picture, "--raw", out.string()});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    std::string warnings;
    for (const std::string& warning : c.warnings) {
      if (!warning.empty()) warnings += "kvdos: warning: " + picture + ": " + warning + "\n";
    }
    // Equality, not a search: a warning too many, a missing one or a changed order fails, and a
    // picture without warnings must leave standard error empty.
    EXPECT_EQ(run.err, warnings);
    const std::string raw = ReadFile(out);
    // 320 * 200 pixels at a byte each, then 256 entries of three components. The size is asserted
    // first because the comparisons below index up to byte 64000 + 255 * 3 + 2 = 64767, the last
    // one.
    ASSERT_EQ(raw.size(), 64000u + 768u);
    const Frame expectedFrame = PlaceOnScreen(*oracle, 0);
    EXPECT_TRUE(raw.compare(0, 64000, std::string(expectedFrame.begin(), expectedFrame.end())) == 0)
        << "the frame differs";
    const auto colours = ExpectedColours(*oracle);
    for (std::size_t entry = 0; entry < 256; ++entry) {
      for (std::size_t c3 = 0; c3 < 3; ++c3) {
        ASSERT_EQ(static_cast<std::uint8_t>(raw[64000 + entry * 3 + c3]), colours[entry][c3])
            << "entry " << entry << ", component " << c3;
      }
    }
  }
}

// The code first, so that a script can read it, then the screen's text and the cause.
TEST_F(KvdosGif, APictureTheSetupProgramRefusesPrintsItsCodeAndMeaningWithStatusOne) {
  const struct {
    const char* name;
    Bytes bytes;
    const char* code;
    // Compared as a beginning only, so a meaning may stop early, as the one for the cut file does
    // after its closing bracket; whatever the tool prints after it is not checked.
    const char* meaning;
  } cases[] = {
      {"aspect-ratio byte not 0", LogoWithAspectByte(1), "402",
       "start-up error 402 (\"The Setup Wizard cannot initialize (code 402)\"): the picture's pixel-aspect-ratio "
       "byte (the last of its screen descriptor) is not 0; save the picture without an aspect ratio, so that byte "
       "13 of the file is 0"},
      {"the header and the trailer", LogoHeaderAndTrailer(), "403",
       "start-up error 403 (\"The Setup Wizard cannot unpack a file (code 403)\"): something other than an "
       "extension or an image comes first after the picture's colours, or the file ends before its image data"},
      {"a file that ends before its image", LogoCutInItsImageDescriptor(), "403",
       "start-up error 403 (\"The Setup Wizard cannot unpack a file (code 403)\")"},
      {"a local palette", LogoWithLocalPaletteFlag(), "404",
       "start-up error 404 (\"The Setup Wizard cannot unpack a file (code 404)\"): the image brings colours of "
       "its own (a local colour table)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = Write("bad.gif", c.bytes).string();
    const std::filesystem::path out = dir_.path() / "screen.raw";
    // With and without --raw the refusal must be the same: the picture is judged before anything
    // is shown or written.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{picture, "--raw", out.string()}, std::vector<std::string>{picture}}) {
      SCOPED_TRACE(arguments.size() == 1 ? "shown" : "raw");
      const ProcessResult run = Kvdos(arguments, {{"KV_KEYS", "Enter"}});
      EXPECT_EQ(run.status, 1);
      // rfind from position 0 can match only at the very start, so this asks whether the output
      // begins with the code, the file and the meaning.
      EXPECT_EQ(run.out.rfind(std::string(c.code) + ": " + picture + ": the setup program would stop with " +
                                  c.meaning,
                              0),
                0u)
          << run.out;
      // Code and meaning share a single line, so a script that reads one line has the whole
      // answer.
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
      EXPECT_EQ(run.err, "");
      EXPECT_FALSE(std::filesystem::exists(out)) << "an output was written";
    }
  }
}

// The setup program reads a picture whatever its first six bytes; a file without the
// GIF signature is shown all the same, or refused for what follows, with a warning
// beside its code.
TEST_F(KvdosGif, AFileWithoutAGifSignatureGetsAWarning) {
  const std::string warning = "the file does not begin with GIF87a or GIF89a, the signature of a GIF picture (the "
                              "setup program reads it all the same)";
  const std::filesystem::path out = dir_.path() / "screen.raw";
  const std::string logo = Write("logo.gif", ReadLogo()).string();
  ASSERT_EQ(Kvdos({logo, "--raw", out.string()}).status, 0);
  // Read into memory now, because the next run writes to the same path.
  const std::string asLogo = ReadFile(out);

  Bytes renamed = ReadLogo();
  // Six characters replace the signature and the string's closing zero is not copied; the rest
  // stays the logo byte for byte, so both frames and colour tables must agree.
  std::copy_n("GIF88x", 6, renamed.begin());
  const std::string other = Write("other.gif", renamed).string();
  const ProcessResult shown = Kvdos({other, "--raw", out.string()});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "kvdos: warning: " + other + ": " + warning + "\n");
  EXPECT_TRUE(ReadFile(out) == asLogo) << "not drawn as the logo is";

  // Five bytes, fewer than a signature alone. The refusal goes to standard output and the warning
  // to standard error, so the code still comes first for a script.
  const std::string text = Write("text.gif", Bytes{'h', 'e', 'l', 'l', 'o'}).string();
  const ProcessResult refused = Kvdos({text});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out.rfind("403: " + text + ": the setup program would stop with start-up error 403", 0), 0u)
      << refused.out;
  EXPECT_EQ(refused.err, "kvdos: warning: " + text + ": " + warning + "\n");
}

// A colour 0 that is not black shows black; only pixels that use it make it matter.
TEST_F(KvdosGif, AColourZeroThatIsNotBlackGetsAWarningWhenPixelsUseIt) {
  Picture used = NoisePicture(2, 40, 10, 3);
  Picture unused = used;
  // With every pixel 1, colour 0 stays in the palette, not black, but no pixel uses it.
  std::fill(unused.pixels.begin(), unused.pixels.end(), std::uint8_t{1});
  for (const auto& [name, picture] : {std::pair{"used", used}, std::pair{"unused", unused}}) {
    SCOPED_TRACE(name);
    const std::string path = Write("picture.gif", EncodeWithGiflib(picture)).string();
    const ProcessResult run = Kvdos({path, "--raw", (dir_.path() / "screen.raw").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string warning = ColourZeroWarning(picture);
    // Guards the test itself: the helper must expect a warning for the noise picture and none for
    // the filled one, or the comparison below could pass with both empty.
    EXPECT_EQ(warning.empty(), picture.pixels == unused.pixels);
    EXPECT_EQ(run.err, warning.empty() ? "" : "kvdos: warning: " + path + ": " + warning + "\n");
  }
}

// Status 2 marks a run that failed over its files or arguments, apart from status 1 for a picture
// the setup program refuses.
TEST_F(KvdosGif, FilesThatCannotBeReadOrWrittenAndWrongArgumentsAreNamed) {
  const std::string logo = Write("logo.gif", ReadLogo()).string();
  const std::string missing = (dir_.path() / "missing.gif").string();
  const std::string noFolder = (dir_.path() / "no" / "screen.raw").string();
  const struct {
    std::vector<std::string> arguments;
    // Looked for anywhere in standard error. For the output in a folder that does not exist only
    // its path is demanded, not the wording around it.
    std::string message;
  } cases[] = {
      {{missing, "--raw", "out.raw"}, "kvdos: cannot read " + missing},
      {{missing}, "kvdos: cannot read " + missing},
      {{logo, "--raw", noFolder}, noFolder},
      {{}, "kvdos: gif: wrong number of arguments\nusage: kvdos dir"},
      {{logo, "--raw"}, "kvdos: gif: wrong number of arguments\n"},
      {{logo, "--row", "out.raw"}, "kvdos: gif: wrong number of arguments\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ProcessResult run = Kvdos(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // No case may leave an output behind, not even an empty or partial one; the logo written above
    // is the only file allowed.
    EXPECT_EQ(FilesBelow(dir_.path()), std::vector<std::string>{"logo.gif"});
  }
}

TEST_F(KvdosGif, WithoutRawThePictureIsOnTheGraphicsScreenUntilAKey) {
  const std::string logo = Write("logo.gif", ReadLogo()).string();
  const std::filesystem::path log = dir_.path() / "log" / "screen.txt";
  std::filesystem::create_directories(log.parent_path());

  // A click does not end it; the key after it does, and the script is not used up.
  const ProcessResult run = Kvdos({logo}, {{"KV_KEYS", "snap click:3,3 snap Enter"}, {"KV_SCREEN_LOG", log.string()}});

  EXPECT_EQ(run.status, 0) << run.err;
  const std::string screens = ReadFile(log);
  // The second snapshot comes after the click and still says graphics, which shows that the click
  // did not end the display.
  EXPECT_EQ(screens.rfind("graphics screen-0001.png\n----\ngraphics screen-0002.png\n----\n", 0), 0u) << screens;
  EXPECT_TRUE(std::filesystem::exists(log.parent_path() / "screen-0001.png"));

  // Without the graphics mode the picture cannot be shown: the reason goes to standard output with
  // status 1, as a refusal does.
  const ProcessResult noVga = Kvdos({logo}, {{"KV_KEYS", "Enter"}, {"KV_VGA", "off"}});
  EXPECT_EQ(noVga.status, 1);
  EXPECT_NE(noVga.out.find("graphics mode is not available"), std::string::npos) << noVga.out;
}

}  // namespace
}  // namespace kv::test
