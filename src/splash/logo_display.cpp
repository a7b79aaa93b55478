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
#include "shared/run_context.h"
#include "shared/work_files.h"

namespace kv {

namespace {

constexpr int kDacReadIndex = 0x3C7;
constexpr int kDacWriteIndex = 0x3C8;
constexpr int kDacData = 0x3C9;
constexpr std::uint8_t kCreditColour = 10;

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

GifDecodeStop DrawGifOnScreen(std::span<const std::uint8_t> bytes, const GifLayout& layout) {
  // The entries the picture loads, from 0 on; the rest keep the mode's defaults.
  PortOut(kDacReadIndex, 0);
  PortOut(kDacWriteIndex, 0);
  for (const std::uint8_t value : GifDacValues(layout)) PortOut(kDacData, value);

  ScreenPlotter screen;
  return DecodeGifImage(bytes, layout, screen);
}

void ShowLogo(RunContext& run) {
  DosFiles& files = *Sys().files;
  if (!files.Exists(run.package.path)) {
    ShowStartupError(run, kStartupError401.error, kStartupError401.solution, StartupError401Cause(run.package.path));
  }

  // The extracted picture is a work file: it goes again on every way out of the logo,
  // the start-up error screen and a failing read included.
  ExtractPackageEntry(run, work_file::kLogoEntry, run.WorkDriveRoot());
  PendingOutput copy(files, run.WorkFilePath(work_file::kLogo));
  const std::vector<std::uint8_t> bytes = ReadPicture(files, copy.path());

  // Every check that can fail comes before the screen changes, so the error screen
  // always comes up on the text console.
  const GifLayout layout = ReadGifLayout(bytes);
  if (const StartupErrorText* error = StartupErrorOf(layout.error)) {
    DeleteIfPresent(files, copy.path());
    ShowStartupError(run, error->error, error->solution, error->found);
  }

  if (!EnterGraphicsMode()) {
    DeleteIfPresent(files, copy.path());
    SetTextMode();
    ClearScreen();
    return;
  }
  // However the decoding stops, what was drawn stays and the logo goes on as usual.
  DrawGifOnScreen(bytes, layout);
  DeleteIfPresent(files, copy.path());

  ShowCreditLine();
  WaitForKeyOrTimeout();
  LeaveGraphicsMode();
  ClearScreen();
}

}  // namespace kv
