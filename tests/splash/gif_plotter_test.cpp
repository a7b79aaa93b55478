// The decoder drawing pixel by pixel through a plotter, as the logo reaches the VGA
// frame buffer: the same pixels as its frame path, only on-screen ones, each once, in
// the order they are decoded.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "decode_support.h"
#include "gif_builder.h"
#include "giflib_oracle.h"
#include "logo_support.h"

namespace kv::test {
namespace {

constexpr std::uint8_t kFill = 0xEE;

struct Plot {
  int x;
  int y;
  std::uint8_t index;
};

class RecordingPlotter final : public PixelPlotter {
 public:
  void Plot(int x, int y, std::uint8_t index) override { plots.push_back({x, y, index}); }
  std::vector<test::Plot> plots;
};

TEST(GifPlotter, DrawsWhatTheFramePathDrawsOnScreenOnlyAndEachPixelOnce) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"the logo", ReadLogo()});
  {
    Picture p = NoisePicture(16, 45, 37, 45);
    p.interlaced = true;
    p.left = 3;
    p.top = 5;
    cases.push_back({"interlaced, odd height", EncodeWithGiflib(p)});
  }
  {
    Picture p = NoisePicture(64, 300, 20, 300);
    p.left = 100;
    cases.push_back({"left 100, cut at the right edge", EncodeWithGiflib(p)});
  }
  {
    Picture p = NoisePicture(4, 30, 230, 30);
    p.top = 10;
    cases.push_back({"taller than the screen", EncodeWithGiflib(p)});
  }
  {
    RawGif gif;
    gif.width = 3;
    gif.height = 3;
    gif.data = PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {15, 4}, {0, 4}, {5, 4}});
    cases.push_back({"a code above the next one", BuildGif(gif)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GifLayout layout = ReadGifLayout(c.bytes);
    RecordingPlotter plotter;
    const GifDecodeStop stop = DecodeGifImage(c.bytes, layout, plotter);
    const Decoded framePath = Decode(c.bytes, kFill);
    EXPECT_EQ(stop, framePath.stop);

    test::Frame plotted;
    plotted.fill(kFill);
    std::set<std::pair<int, int>> seen;
    for (const test::Plot& p : plotter.plots) {
      ASSERT_TRUE(p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 200) << "plotted off the screen at " << p.x << ", " << p.y;
      ASSERT_TRUE(seen.insert({p.x, p.y}).second) << "plotted twice at " << p.x << ", " << p.y;
      plotted[static_cast<std::size_t>(p.y * 320 + p.x)] = p.index;
    }
    EXPECT_EQ(FrameDiff(plotted, framePath.frame), "");
  }
}

// So that the logo builds up on the screen from the top as it is decoded.
TEST(GifPlotter, TheLogoComesRowByRowFromTheTop) {
  const Bytes logo = ReadLogo();
  RecordingPlotter plotter;
  DecodeGifImage(logo, ReadGifLayout(logo), plotter);
  ASSERT_EQ(plotter.plots.size(), 320u * 200u);
  for (std::size_t i = 0; i < plotter.plots.size(); ++i) {
    ASSERT_EQ(plotter.plots[i].x, static_cast<int>(i % 320)) << "plot " << i;
    ASSERT_EQ(plotter.plots[i].y, static_cast<int>(i / 320)) << "plot " << i;
  }
}

}  // namespace
}  // namespace kv::test
