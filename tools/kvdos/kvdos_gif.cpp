// kvdos gif FILE [--raw OUT]: any GIF file through the logo's decoder, on the graphics
// screen as the setup program shows it, or as the raw frame and colour table a VGA
// would hold, for comparing with other decoders. A picture the setup program would
// refuse is named with its start-up error and what to change in it; one it would cut,
// one without a GIF signature and one whose colour 0 (shown black) is not black get a
// warning.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kvdos_commands.h"
#include "kvpack/output_file.h"
#include "kvpack/packer.h"
#include "kvpack/release_contract.h"
#include "platform/console.h"
#include "platform/console/graphics_screen.h"
#include "platform/console/screen_calls.h"
#include "platform/host/host_services.h"
#include "splash/logo_display.h"

namespace kvdos {

namespace {

// A host file read whole; nothing (and why on standard error) when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadPictureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.bad()) return bytes;
  }
  std::fprintf(stderr, "kvdos: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
  return std::nullopt;
}

class MemoryFrame final : public kv::PixelSink {
 public:
  std::span<std::uint8_t, kv::kGifFrameBytes> Frame() override { return frame; }

  // Cleared to 0, as the graphics mode leaves the frame buffer.
  std::array<std::uint8_t, kv::kGifFrameBytes> frame{};
};

// The frame buffer, then the colour table of entries 0 to 255 (6-bit red, green, blue):
// the graphics mode's defaults where the file loads no colour.
int WriteRawScreen(std::span<const std::uint8_t> bytes, const kv::GifLayout& layout, const std::string& out) {
  MemoryFrame screen;
  kv::DecodeGifImage(bytes, layout, screen);

  kv::GraphicsScreen defaults;
  defaults.Enter();
  std::array<std::uint8_t, kv::kGifColourTableBytes> table;
  for (int entry = 0; entry < 256; ++entry) {
    const auto colour = defaults.PaletteEntry(entry);
    for (int c = 0; c < 3; ++c) table[static_cast<std::size_t>(entry * 3 + c)] = colour[static_cast<std::size_t>(c)];
  }
  kv::ApplyGifPalette(layout, table);

  try {
    kv::pack::OutputFile file(out);
    file.Write(screen.frame.data(), screen.frame.size());
    file.Write(table.data(), table.size());
    file.Commit(0644);
  } catch (const kv::pack::PackError& error) {
    std::fprintf(stderr, "kvdos: %s\n", error.what());
    return 2;
  }
  return 0;
}

// Until a key: a click or the wheel does not end the look. Without the graphics mode
// no screen mode is set, so the reason goes out as a plain line.
void ShowOnGraphicsScreen(std::span<const std::uint8_t> bytes, const kv::GifLayout& layout) {
  if (!kv::EnterGraphicsMode()) {
    kv::PrintText("The 320 x 200 graphics mode is not available on this console.", true);
    kv::EndProgram(1);
  }
  kv::DrawGifOnScreen(bytes, layout);
  kv::RefreshScreen();
  while (kv::Sys().console->Wait().kind != kv::InputEvent::Kind::kKey) {
  }
  kv::LeaveGraphicsMode();
}

}  // namespace

int ShowGif(int argc, char** argv) {
  const bool raw = argc == 5 && std::string(argv[3]) == "--raw";
  if (argc != 3 && !raw) return kWrongArguments;
  const std::string path = argv[2];

  const std::optional<std::vector<std::uint8_t>> bytes = ReadPictureFile(path);
  if (!bytes) return 2;
  // A picture the setup program would refuse gets the code of its start-up error
  // first, so that a script can read it, then the error in words.
  // A file without a GIF signature is read all the same, as the setup program reads
  // it; said beside its start-up code, which it then often has.
  const kv::GifLayout layout = kv::ReadGifLayout(*bytes);
  const auto warn = [&path](const std::string& text) {
    std::fprintf(stderr, "kvdos: warning: %s: %s\n", path.c_str(), text.c_str());
  };
  if (const kv::StartupErrorText* error = kv::StartupErrorOf(layout.error)) {
    std::printf("%d: %s: the setup program would stop with %s\n", error->code, path.c_str(),
                kv::pack::DescribeStartupError(*error).c_str());
    std::fflush(stdout);
    if (const auto signature = kv::pack::SignatureWarning(*bytes)) warn(*signature);
    return 1;
  }
  if (!kv::GifImageFitsScreen(layout)) warn(kv::pack::DescribeCut(layout));
  if (const auto signature = kv::pack::SignatureWarning(*bytes)) warn(*signature);
  if (const auto colourZero = kv::pack::ColourZeroWarning(*bytes, layout)) warn(*colourZero);

  if (raw) return WriteRawScreen(*bytes, layout, argv[4]);
  return kv::RunWithHostServices(argc, argv, [&] { ShowOnGraphicsScreen(*bytes, layout); });
}

}  // namespace kvdos
