/*
 * Times our GIF decoder against giflib on pictures held in memory and turns the timings into table
 * rows. Each picture is first decoded by both sides and compared, and a mismatch throws before
 * anything is timed. Our decoder runs in two ways, writing into a frame buffer and plotting one
 * pixel a call. Each run times both ways and giflib close together, and the rows are built from
 * the medians over the runs. Every timed decoding also yields one pixel for a running checksum, so
 * its work has a visible result.
 */
#include "gif_rows.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "gif_builder.h"
#include "splash/gif_decoder.h"

namespace kv::bench {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot read it");
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes NoisePicture() {
  test::RawGif gif;
  // 256 palette entries take 8 bits a pixel, so minCodeSize and the size passed to EncodeLzw must
  // both be 8 or the code stream would not match its header.
  gif.paletteEntries = 256;
  gif.width = 320;
  gif.height = 200;
  gif.minCodeSize = 8;
  gif.data = test::PackCodes(test::EncodeLzw(test::NoisePixels(320 * 200, 256, 7), 8));
  return test::BuildGif(gif);
}

// Hands the decoder the whole frame to write into. The buffer has the same name as FramePlotter's,
// which lets OurDecode read its sample from either.
class FrameSink final : public PixelSink {
 public:
  std::span<std::uint8_t, kGifFrameBytes> Frame() override { return frame; }
  std::array<std::uint8_t, kGifFrameBytes> frame{};
};

// Pixel by pixel, as the logo is drawn on the screen: one call a pixel.
class FramePlotter final : public PixelPlotter {
 public:
  // Row by row, 320 bytes a row: x = 5, y = 2 lands at 2 * 320 + 5 = 645, the same place as in
  // giflib's raster of a full-screen picture.
  void Plot(int x, int y, std::uint8_t index) override { frame[static_cast<std::size_t>(y * 320 + x)] = index; }
  std::array<std::uint8_t, kGifFrameBytes> frame{};
};

// Stands in for a file handle as giflib's user data; it only borrows the bytes, which must outlive
// the decoding.
struct MemoryReader {
  const Bytes* bytes;
  std::size_t position;
};

// giflib's read callback. Near the end it returns fewer bytes than asked, and 0 once all are
// consumed, which is how giflib learns that the data has run out.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(length), reader->bytes->size() - reader->position);
  std::memcpy(out, reader->bytes->data() + reader->position, count);
  reader->position += count;
  return static_cast<int>(count);
}

// giflib's whole-file decoding; the raster copied out when `raster` is given.
unsigned GiflibDecode(const Bytes& bytes, Bytes* raster) {
  MemoryReader reader{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) throw std::runtime_error(std::string("giflib cannot open the picture: ") + GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    // The message is copied before the close, because closing frees `gif` and its Error field with
    // it.
    const std::string why = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    throw std::runtime_error("giflib cannot decode the picture: " + why);
  }
  const SavedImage& image = gif->SavedImages[0];
  const std::size_t pixels = static_cast<std::size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
  // The raster belongs to `gif`, so both this copy and the sample below have to be taken before
  // DGifCloseFile.
  if (raster != nullptr) raster->assign(image.RasterBits, image.RasterBits + pixels);
  const unsigned sample = image.RasterBits[pixels / 2];
  DGifCloseFile(gif, &error);
  return sample;
}

// Reads the layout on every call, so our time includes parsing the headers just as giflib's
// includes opening the file. The stop reason is not looked at here; CheckSamePixels has already
// tested it for the same bytes.
template <typename Target>
unsigned OurDecode(const Bytes& bytes, Target& target) {
  const GifLayout layout = ReadGifLayout(bytes);
  DecodeGifImage(bytes, layout, target);
  return target.frame[kGifFrameBytes / 2];
}

// Both decoders must agree on every pixel, or the timing compares nothing.
void CheckSamePixels(const std::string& name, const Bytes& bytes) {
  const GifLayout layout = ReadGifLayout(bytes);
  // Only a picture that covers the screen exactly puts pixel i of giflib's raster at byte i of our
  // frame, which the comparison below relies on.
  if (layout.error != GifLayoutError::kNone || layout.left != 0 || layout.top != 0 || layout.width != 320 ||
      layout.height != 200) {
    throw std::runtime_error(name + ": not a 320 x 200 picture at 0,0 that the decoder takes");
  }
  // A full-screen picture ends where its last row leaves the screen, before the end code.
  const auto complete = [](GifDecodeStop stop) {
    return stop == GifDecodeStop::kEndCode || stop == GifDecodeStop::kPastBottom;
  };
  FrameSink sink;
  FramePlotter plotter;
  if (!complete(DecodeGifImage(bytes, layout, sink)) || !complete(DecodeGifImage(bytes, layout, plotter))) {
    throw std::runtime_error(name + ": our decoder stops before the picture is complete");
  }
  Bytes raster;
  GiflibDecode(bytes, &raster);
  // giflib is compared with the frame version, and that with the plotted one, so agreement here
  // covers all three.
  if (!std::equal(raster.begin(), raster.end(), sink.frame.begin()) || sink.frame != plotter.frame) {
    throw std::runtime_error(name + ": our decoder and giflib disagree on its pixels");
  }
}

// Returns the mean seconds of one call. The samples are added to the caller's `checksum`, where
// unsigned wrap-around does no harm.
template <typename Decode>
double TimePerDecode(int iterations, unsigned& checksum, Decode decode) {
  const auto start = Clock::now();
  for (int i = 0; i < iterations; ++i) checksum += decode();
  return std::chrono::duration<double>(Clock::now() - start).count() / iterations;
}

struct Figures {
  std::vector<double> ours, ours_plotted, giflib, ratio, ratio_plotted;
};

Figures Measure(const Bytes& bytes, int runs) {
  FrameSink sink;
  FramePlotter plotter;
  unsigned checksum = 0;
  // Enough decodings for some 100 ms of giflib's a run.
  const double once = TimePerDecode(20, checksum, [&] { return GiflibDecode(bytes, nullptr); });
  // If one giflib decoding takes 0.25 ms, this gives about 0.1 / 0.00025 = 400 iterations; at 10
  // ms it would give 10, so the minimum of 20 applies. All three timings use the same count.
  const int iterations = std::max(20, static_cast<int>(0.1 / once));
  Figures figures;
  for (int run = 0; run < runs; ++run) {
    // The order turns every run, so that neither side always finds the caches warm.
    double ours = 0, plotted = 0, giflib = 0;
    if (run % 2 == 0) {
      ours = TimePerDecode(iterations, checksum, [&] { return OurDecode(bytes, sink); });
      plotted = TimePerDecode(iterations, checksum, [&] { return OurDecode(bytes, plotter); });
      giflib = TimePerDecode(iterations, checksum, [&] { return GiflibDecode(bytes, nullptr); });
    } else {
      giflib = TimePerDecode(iterations, checksum, [&] { return GiflibDecode(bytes, nullptr); });
      plotted = TimePerDecode(iterations, checksum, [&] { return OurDecode(bytes, plotter); });
      ours = TimePerDecode(iterations, checksum, [&] { return OurDecode(bytes, sink); });
    }
    figures.ours.push_back(ours);
    figures.ours_plotted.push_back(plotted);
    figures.giflib.push_back(giflib);
    // Each ratio pairs timings from the same run, so a spell in which the whole machine is slow
    // weighs on both sides.
    figures.ratio.push_back(ours / giflib);
    figures.ratio_plotted.push_back(plotted / giflib);
  }
  // The checksum keeps the decodings from being optimised away.
  if (checksum == 0xFFFFFFFFu) std::printf(" ");
  return figures;
}

Row DecodeRow(const std::string& measure, const std::vector<double>& ours, const std::vector<double>& giflib,
              const std::vector<double>& ratios) {
  Row row;
  row.measure = measure;
  row.ours = Seconds(Median(ours));
  row.reference = Seconds(Median(giflib)) + " (giflib)";
  // The median of the per-run ratios, not the ratio of the two medians shown. With ours 1, 2, 9
  // and giflib 2, 8, 10 the medians would give 2 / 8 = 0.25, but the ratios 0.5, 0.25, 0.9 give
  // 0.5.
  row.ratio = Median(ratios);
  // strictBelow stays false, so a ratio equal to the goal meets it; goalText repeats the number
  // and must change with it.
  row.goal = 0.8;
  row.goalText = "<= 0.80";
  return row;
}

}  // namespace

std::vector<Row> GifRows(const std::filesystem::path& logoFile, int runs) {
  const std::vector<std::pair<std::string, Bytes>> pictures = {{"logo TOBREK.GIF", ReadBytes(logoFile)},
                                                               {"noise, code table full", NoisePicture()}};
  std::vector<Row> rows;
  for (const auto& [name, bytes] : pictures) {
    CheckSamePixels(name, bytes);
    // Progress goes to standard error, which keeps it out of the table on standard output.
    std::fprintf(stderr, "decoding the %s\n", name.c_str());
    const Figures figures = Measure(bytes, runs);
    rows.push_back(DecodeRow("decode " + name + " into the frame", figures.ours, figures.giflib, figures.ratio));
    rows.push_back(
        DecodeRow("decode " + name + ", pixel by pixel", figures.ours_plotted, figures.giflib, figures.ratio_plotted));
  }
  // The first row is the logo decoded into the frame, since the logo comes first in `pictures` and
  // that row is pushed before its pixel-by-pixel one.
  rows.front().note =
      "Both decoders run on the same bytes in memory and draw the same pixels (checked before timing); pixel by "
      "pixel is the way the logo reaches the screen, one call a pixel. The decoder's source is built at -O2 "
      "inside the size-optimised program, giflib as Debian ships it. The goal is for the decoder, the rows "
      "into the frame; the pixel-by-pixel rows add one call through the screen's plotter a pixel, which the "
      "program keeps so that the logo is drawn pixel by pixel as it decodes.";
  return rows;
}

}  // namespace kv::bench
