#pragma once
// giflib as the tests' reference: its encoder writes ordinary GIF files, its decoder
// (DGifSlurp, which also puts interlaced rows in order) says what a picture holds.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gif_builder.h"

namespace kv::test {

struct Picture {
  bool gif89 = true;
  int colours = 256;  // a power of two 2..256; the global palette's size
  bool withGlobalPalette = true;
  std::vector<Bytes> extensions;  // each whole, from 0x21 on: passed to giflib's encoder
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> pixels;  // width * height, row-major, top row first
};

// A picture of `colours` values in a repeatable pseudo-random order, one order a seed.
inline Picture NoisePicture(int colours, int width, int height, unsigned seed) {
  Picture picture;
  picture.colours = colours;
  picture.width = width;
  picture.height = height;
  picture.pixels = NoisePixels(width * height, colours, seed);
  return picture;
}

// The palette the tests give a picture of `colours` entries, 8 bits a value.
std::array<std::uint8_t, 3> PictureColour(int entry);

// The picture as giflib's encoder writes it. Without a global palette the encoder's
// palette is cut out of the file afterwards (giflib will not write an image without one).
Bytes EncodeWithGiflib(const Picture& picture);

struct OracleImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> raster;  // width * height, rows in display order
  int paletteEntries = 0;            // 0: no global palette
  std::vector<std::array<std::uint8_t, 3>> palette;
};

// The first image of `bytes` as giflib reads it, or nothing (and why in `error`).
std::optional<OracleImage> DecodeWithGiflib(const Bytes& bytes, std::string* error = nullptr);

using Frame = std::array<std::uint8_t, 320 * 200>;

// The image placed at its left and top in a frame filled with `fill`, cut at the
// right and bottom edges; with `rowFilter`, only the rows it accepts (by image row).
Frame PlaceOnScreen(const OracleImage& image, std::uint8_t fill, bool (*rowFilter)(int row) = nullptr);

}  // namespace kv::test
