// The logo decoder on any bytes: the layout, then the image both into a frame and
// pixel by pixel. Both ways must draw the same pixels, all of them on the screen.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "splash/gif_decoder.h"

namespace {

class FrameSink final : public kv::PixelSink {
 public:
  std::span<std::uint8_t, kv::kGifFrameBytes> Frame() override { return frame; }
  std::array<std::uint8_t, kv::kGifFrameBytes> frame{};
};

class CheckingPlotter final : public kv::PixelPlotter {
 public:
  void Plot(int x, int y, std::uint8_t index) override {
    if (x < 0 || x >= kv::kGifScreenWidth || y < 0 || y >= kv::kGifScreenHeight) std::abort();
    frame[static_cast<std::size_t>(y * kv::kGifScreenWidth + x)] = index;
  }
  std::array<std::uint8_t, kv::kGifFrameBytes> frame{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const kv::GifLayout layout = kv::ReadGifLayout(bytes);
  FrameSink sink;
  CheckingPlotter plotter;
  const kv::GifDecodeStop intoFrame = kv::DecodeGifImage(bytes, layout, sink);
  const kv::GifDecodeStop plotted = kv::DecodeGifImage(bytes, layout, plotter);
  if (intoFrame != plotted || sink.frame != plotter.frame) std::abort();

  std::array<std::uint8_t, kv::kGifColourTableBytes> table{};
  table.fill(63);
  kv::ApplyGifPalette(layout, table);
  for (const std::uint8_t value : table) {
    if (value > 63) std::abort();
  }
  if (table[0] != 0 || table[1] != 0 || table[2] != 0) std::abort();
  return 0;
}
