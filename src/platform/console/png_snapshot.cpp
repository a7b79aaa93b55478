// The graphics screen as a PNG: the frame buffer's indices and the 256-entry colour
// table as they are, so that a test can read back both.
#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/console/graphics_screen.h"
#include "platform/console/headless_console.h"

namespace kv {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The DAC's 6 bits spread over 8, so that 63 is full brightness.
png_byte Widen(std::uint8_t six) { return static_cast<png_byte>(six << 2 | six >> 4); }

}  // namespace

void WriteGraphicsPng(const GraphicsScreen& graphics, const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error(path + ": cannot create the snapshot picture");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error(path + ": out of memory for the snapshot picture");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error(path + ": cannot write the snapshot picture");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, GraphicsScreen::kWidth, GraphicsScreen::kHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    const auto entry = graphics.PaletteEntry(i);
    palette[i] = png_color{Widen(entry[0]), Widen(entry[1]), Widen(entry[2])};
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    png_write_row(png, graphics.Frame() + y * GraphicsScreen::kWidth);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) throw std::runtime_error(path + ": cannot write the snapshot picture");
}

}  // namespace kv
