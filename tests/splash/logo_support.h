#pragma once
// The logo of the sample release and pictures made from it for the start-up errors,
// the package that carries one, and the screen the logo must leave.
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "giflib_oracle.h"
#include "support/packages/package_builder.h"
#include "platform/console/graphics_screen.h"
#include "splash/gif_decoder.h"

namespace kv::test {

inline Bytes ReadLogo() {
  std::ifstream in(KV_SOURCE_DIR "/release/files/TOBREK.GIF", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The logo broken as each start-up error code describes it.
inline Bytes LogoWithAspectByte(std::uint8_t aspect) {
  Bytes logo = ReadLogo();
  logo.at(12) = aspect;
  return logo;
}
// Screen descriptor and global palette, then the trailer.
inline Bytes LogoHeaderAndTrailer() {
  Bytes logo = ReadLogo();
  logo.resize(13 + 768);
  logo.push_back(0x3B);
  return logo;
}
// The image descriptor's local-palette flag set (its packed byte comes just before the
// minimum code size, the byte before the image data).
inline Bytes LogoWithLocalPaletteFlag() {
  Bytes logo = ReadLogo();
  logo.at(ReadGifLayout(logo).imageDataOffset - 2) |= 0x80;
  return logo;
}

// A release package holding `gif` as its logo, and one more file.
inline std::string PackageWithLogo(const Bytes& gif) {
  return LayOutPackage({{"0TOBREK.GIF", AsText(gif)}, {"1KV.EXE", "mailer"}});
}

inline constexpr const char* kCreditLine = "Programmed by KV Authors";

// The bottom character row the logo leaves: blanks in colour 0, the credit line from
// column 4 in colour 10, in the 8 x 8 font. Pixel rows 192 to 199, 320 pixels each.
inline std::vector<std::uint8_t> CreditBand() {
  std::vector<std::uint8_t> band(320 * 8, 0);
  const std::string text = kCreditLine;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = FontGlyph8x8(static_cast<std::uint8_t>(text[i]));
    const std::size_t cellX = (3 + i) * 8;
    for (std::size_t row = 0; row < 8; ++row) {
      for (std::size_t bit = 0; bit < 8; ++bit) {
        if (glyph[row] & (0x80 >> bit)) band[row * 320 + cellX + bit] = 10;
      }
    }
  }
  return band;
}

// The colour table of the graphics mode when it has just been entered.
inline std::array<std::array<std::uint8_t, 3>, 256> DefaultVgaColours() {
  GraphicsScreen screen;
  screen.Enter();
  std::array<std::array<std::uint8_t, 3>, 256> colours;
  for (int i = 0; i < 256; ++i) colours[static_cast<std::size_t>(i)] = screen.PaletteEntry(i);
  return colours;
}

// The colour table a VGA must hold for a picture giflib has read: the file's entries
// divided by 4, the defaults for the rest, entry 0 black.
inline std::array<std::array<std::uint8_t, 3>, 256> ExpectedColours(const OracleImage& image) {
  auto colours = DefaultVgaColours();
  for (int i = 0; i < image.paletteEntries && i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c)
      colours[static_cast<std::size_t>(i)][c] = static_cast<std::uint8_t>(image.palette[static_cast<std::size_t>(i)][c] / 4);
  }
  colours[0] = {0, 0, 0};
  return colours;
}

}  // namespace kv::test
