#pragma once
// The logo's GIF decoder, over the picture's bytes alone: first the layout (screen
// descriptor, global palette, extensions skipped, image descriptor), then the LZW
// image data drawn straight into a 320 x 200 frame of palette indices. It handles
// the subset the logo uses: one image, a global palette, no local palette, codes of
// up to 12 bits. Whatever the bytes, it reads nothing outside them and writes
// nothing outside its tables and the frame.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

inline constexpr int kGifScreenWidth = 320;
inline constexpr int kGifScreenHeight = 200;
inline constexpr std::size_t kGifFrameBytes = 320 * 200;
inline constexpr std::size_t kGifColourTableBytes = 256 * 3;

// Why a picture cannot be shown: the start-up error code it raises, or 0.
enum class GifLayoutError : int {
  kNone = 0,
  kAspectRatio = 402,   // the pixel-aspect-ratio byte is not 0
  kNoImage = 403,       // a block other than an extension or an image comes first,
                        // or the file ends before its image data
  kLocalPalette = 404,  // the image brings its own palette
};

struct GifLayout {
  GifLayoutError error = GifLayoutError::kNone;
  // Global palette as stored: red, green, blue of each entry, 8 bits each. 0 entries
  // when the file has none.
  int paletteEntries = 0;
  std::array<std::uint8_t, kGifColourTableBytes> palette{};
  // Image placement on the screen; right edge left + width, bottom edge top + height.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  int minCodeSize = 0;
  // Where the image data's first sub-block length byte sits.
  std::size_t imageDataOffset = 0;
};

// Reads everything up to the image data. The fields after a fault are not to be used.
// A file that ends anywhere before its image data holds no image that can be
// unpacked and gives kNoImage, like a file whose header is followed by the trailer.
GifLayout ReadGifLayout(std::span<const std::uint8_t> bytes);

// Where the decoder draws into memory. It asks once for the frame (row-major, 320
// bytes a row, pixel x, y at 320 * y + x) and writes its bytes directly, only on-screen
// pixels, so that drawing costs no call per pixel.
class PixelSink {
 public:
  virtual std::span<std::uint8_t, kGifFrameBytes> Frame() = 0;

 protected:
  ~PixelSink() = default;
};

// Where the decoder draws onto a screen it cannot write directly: one call a pixel,
// in decoding order, only for on-screen pixels (x 0..319, y 0..199), so that the
// picture builds up on screen as it is decoded and needs no image buffer.
class PixelPlotter {
 public:
  virtual void Plot(int x, int y, std::uint8_t index) = 0;

 protected:
  ~PixelPlotter() = default;
};

// How the decoding ended. None of these is a failure: what was drawn stays drawn.
enum class GifDecodeStop {
  kEndCode,           // the end code, the picture is complete
  kPastBottom,        // the image reached below the screen's last row
  kCodeAboveNext,     // a code beyond the next free one: the stream is corrupt
  kStringLoop,        // a string longer than any table can hold: its prefixes loop
  kDataEnded,         // a zero-length sub-block or the end of the bytes came first
  kCodeSizeUnusable,  // a minimum code size outside 2..8, nothing drawn
  kNoImage,           // the layout holds an error, nothing drawn
};

// Decodes the image `layout` describes (read by ReadGifLayout from the same `bytes`)
// into the sink's frame, or pixel by pixel to the plotter; both draw the same pixels.
// Pixels outside the screen are dropped.
GifDecodeStop DecodeGifImage(std::span<const std::uint8_t> bytes, const GifLayout& layout, PixelSink& sink);
GifDecodeStop DecodeGifImage(std::span<const std::uint8_t> bytes, const GifLayout& layout, PixelPlotter& plotter);

// The DAC values the picture loads, from entry 0 on: each colour of its global
// palette divided by 4 (the DAC has 6 bits a component), and entry 0 black whether or
// not the file has a palette, since the logo's colour 0 is its transparent one.
std::vector<std::uint8_t> GifDacValues(const GifLayout& layout);

// The colour table the screen gets for the picture. `table` holds the graphics mode's
// default colours on entry (256 entries of 6-bit red, green, blue); the entries the
// global palette loads become its values divided by 4, and entry 0 becomes black
// whether or not the file has a palette.
void ApplyGifPalette(const GifLayout& layout, std::span<std::uint8_t, kGifColourTableBytes> table);

}  // namespace kv
