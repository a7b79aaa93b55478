#include "splash/logo_display.h"

#include <string>
#include <utility>
#include <vector>

#include "package/extract_entry.h"
#include "platform/console/clock.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "shared/product_names.h"
#include "shared/run_state.h"

namespace kv {

namespace {

constexpr int kDacReadIndex = 0x3C7;
constexpr int kDacWriteIndex = 0x3C8;
constexpr int kDacData = 0x3C9;
constexpr std::uint8_t kCreditColour = 10;

// The extracted picture is a work file: it goes again on every way out of the logo,
// the start-up error screen and a failing read included.
class ExtractedPicture {
 public:
  ExtractedPicture(DosFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
  ~ExtractedPicture() {
    try {
      Delete();
    } catch (const DosError&) {
    }
  }
  ExtractedPicture(const ExtractedPicture&) = delete;
  ExtractedPicture& operator=(const ExtractedPicture&) = delete;

  void Delete() {
    if (files_.Exists(path_)) files_.Delete(path_);
  }
  const std::string& path() const { return path_; }

 private:
  DosFiles& files_;
  std::string path_;
};

// The picture is small, so it is read whole; the decoder then never waits on a file.
std::vector<std::uint8_t> ReadPicture(DosFiles& files, const std::string& path) {
  OpenDosFile picture(files, path, OpenMode::kBinary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(files.Length(picture.get())));
  if (!bytes.empty()) bytes.resize(files.ReadAt(picture.get(), 1, bytes.data(), bytes.size()));
  picture.Close();
  return bytes;
}

// The VGA frame buffer can only be reached through the platform, a pixel at a time.
class ScreenPlotter final : public PixelPlotter {
 public:
  void Plot(int x, int y, std::uint8_t index) override { PutPixel(x, y, index); }
};

void ShowCreditLine() {
  GraphicsLocate(25, 1);
  GraphicsPrint(std::string(40, ' '));
  GraphicsLocate(25, 4);
  SetGraphicsTextColor(kCreditColour);
  GraphicsPrint(std::string("Programmed by ") + kAuthorName);
}

void WaitForKeyOrTimeout() {
  // Measured as time elapsed rather than against a time of day, so that a wait that
  // spans midnight (when the clock starts again at 0) still ends after its seconds.
  const double start = TimeOfDay();
  while (Inkey().empty()) {
    if (SecondsBetween(start, TimeOfDay()) > kLogoSeconds) break;
  }
}

}  // namespace

const StartupErrorText* StartupErrorOf(GifLayoutError error) {
  switch (error) {
    case GifLayoutError::kNone: return nullptr;
    case GifLayoutError::kAspectRatio: return &kStartupError402;
    case GifLayoutError::kNoImage: return &kStartupError403;
    case GifLayoutError::kLocalPalette: return &kStartupError404;
  }
  return nullptr;
}

GifDecodeStop DrawGifOnScreen(std::span<const std::uint8_t> bytes, const GifLayout& layout) {
  if (layout.paletteEntries > 0) {
    PortOut(kDacReadIndex, 0);
    PortOut(kDacWriteIndex, 0);
    const std::size_t values = static_cast<std::size_t>(layout.paletteEntries) * 3;
    for (std::size_t i = 0; i < values; ++i) PortOut(kDacData, static_cast<std::uint8_t>(layout.palette[i] / 4));
  }
  // Whatever the picture says, its colour 0 (the logo's transparent one) shows black.
  PortOut(kDacWriteIndex, 0);
  for (int component = 0; component < 3; ++component) PortOut(kDacData, 0);

  ScreenPlotter screen;
  return DecodeGifImage(bytes, layout, screen);
}

void ShowLogo() {
  DosFiles& files = *Sys().files;
  if (!files.Exists(PackagePath)) {
    ShowStartupError(kStartupError401.error, kStartupError401.solution, StartupError401Cause(PackagePath));
  }

  ExtractPackageEntry("0tobrek.gif", WorkDriveRoot());
  ExtractedPicture copy(files, WorkDrive() + "\\tobrek.gif");
  const std::vector<std::uint8_t> bytes = ReadPicture(files, copy.path());

  // Every check that can fail comes before the screen changes, so the error screen
  // always comes up on the text console.
  const GifLayout layout = ReadGifLayout(bytes);
  if (const StartupErrorText* error = StartupErrorOf(layout.error)) {
    copy.Delete();
    ShowStartupError(error->error, error->solution, error->cause);
  }

  if (!EnterGraphicsMode()) {
    copy.Delete();
    SetTextMode();
    ClearScreen();
    return;
  }
  // However the decoding stops, what was drawn stays and the logo goes on as usual.
  DrawGifOnScreen(bytes, layout);
  copy.Delete();

  ShowCreditLine();
  WaitForKeyOrTimeout();
  LeaveGraphicsMode();
  ClearScreen();
}

}  // namespace kv
