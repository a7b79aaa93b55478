/*
 * Writes test pictures to GIF bytes with giflib and reads GIF bytes back with it, so that a
 * decoder can be compared with a second reading of the same data. Both directions run in memory:
 * giflib calls back into small read and write functions that find their buffer through UserData.
 * Encoding failures are thrown as exceptions, while a failed decoding comes back as an empty
 * optional with giflib's reason. A decoded image can then be laid onto a 320 by 200 frame, clipped
 * as a screen would clip it.
 */
#include "giflib_oracle.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kv::test {

namespace {

// Borrows the bytes, which must outlive the giflib handle reading them.
struct MemoryInput {
  const Bytes* bytes;
  std::size_t position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  // position never passes the size, so the unsigned subtraction cannot wrap; at the end of the
  // bytes the count is 0, and giflib sees the short read.
  const std::size_t count = std::min(static_cast<std::size_t>(length), in->bytes->size() - in->position);
  std::memcpy(buffer, in->bytes->data() + in->position, count);
  in->position += count;
  return static_cast<int>(count);
}

int WriteToMemory(GifFileType* gif, const GifByteType* buffer, int length) {
  static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), buffer, buffer + length);
  return length;
}

void Check(int result, GifFileType* gif, const char* step) {
  if (result != GIF_OK) throw std::runtime_error(std::string("giflib ") + step + ": " + GifErrorString(gif->Error));
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The rows of an interlaced image in the order they are stored.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  // Height 5 gives rows 0, 4, 2, 1, 3; a pass that starts at or below the height adds no row.
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// Screen descriptor + palette bytes: 13 + 3 * colours.
void CutGlobalPalette(Bytes& file, int colours) {
  // Bit 0x80 announces the global colour table. It has to go together with the table, or a reader
  // would take the following blocks for colours. With 4 colours, bytes 13 to 24 are dropped.
  file[10] = static_cast<std::uint8_t>(file[10] & 0x7F);
  file.erase(file.begin() + 13, file.begin() + 13 + 3 * colours);
}

}  // namespace

// Red alone tells entries 0 to 255 apart, so a mixed-up index shows; entry 1 is 254, 10, 182.
std::array<std::uint8_t, 3> PictureColour(int entry) {
  return {static_cast<std::uint8_t>(255 - entry), static_cast<std::uint8_t>((entry * 7 + 3) % 256),
          static_cast<std::uint8_t>((entry * 53 + 129) % 256)};
}

Bytes EncodeWithGiflib(const Picture& picture) {
  if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    throw std::invalid_argument("picture pixels do not match its size");
  Bytes file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, WriteToMemory, &error);
  if (gif == nullptr) throw std::runtime_error(std::string("giflib EGifOpen: ") + GifErrorString(error));
  // The number of colours must be a power of two, as GifMakeMapObject makes no map for other
  // counts.
  std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(picture.colours, nullptr));
  for (int i = 0; i < picture.colours; ++i) {
    const auto c = PictureColour(i);
    map->Colors[i] = GifColorType{c[0], c[1], c[2]};
  }
  try {
    // The version has to be set first, because writing the screen descriptor also writes the
    // file's signature.
    EGifSetGifVersion(gif, picture.gif89);
    Check(EGifPutScreenDesc(gif, 320, 200, 8, 0, map.get()), gif, "EGifPutScreenDesc");
    for (const Bytes& extension : picture.extensions) {
      // Extension() layout: 0x21, label, then length-prefixed sub-blocks up to a 0.
      Check(EGifPutExtensionLeader(gif, extension[1]), gif, "EGifPutExtensionLeader");
      // A length of 20 at offset 2 leads to the next length at 23. Without the closing 0 the loop
      // would run off the extension.
      for (std::size_t at = 2; extension[at] != 0; at += 1 + extension[at])
        Check(EGifPutExtensionBlock(gif, extension[at], &extension[at + 1]), gif, "EGifPutExtensionBlock");
      Check(EGifPutExtensionTrailer(gif), gif, "EGifPutExtensionTrailer");
    }
    Check(EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height, picture.interlaced,
                           nullptr),
          gif, "EGifPutImageDesc");
    std::vector<GifPixelType> line(static_cast<std::size_t>(picture.width));
    for (const int y : StoredRowOrder(picture.height, picture.interlaced)) {
      // Pixels are kept top to bottom and only the order of writing changes. The row is copied
      // because EGifPutLine takes a buffer it may modify.
      std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                  line.begin());
      Check(EGifPutLine(gif, line.data(), picture.width), gif, "EGifPutLine");
    }
  } catch (...) {
    EGifCloseFile(gif, &error);
    throw;
  }
  if (EGifCloseFile(gif, &error) != GIF_OK)
    throw std::runtime_error(std::string("giflib EGifCloseFile: ") + GifErrorString(error));
  // Done after closing, when giflib has written its last byte and the offsets are final.
  if (!picture.withGlobalPalette) CutGlobalPalette(file, picture.colours);
  return file;
}

std::optional<OracleImage> DecodeWithGiflib(const Bytes& bytes, std::string* error) {
  MemoryInput input{&bytes, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&input, ReadFromMemory, &code);
  if (gif == nullptr) {
    if (error != nullptr) *error = GifErrorString(code);
    return std::nullopt;
  }
  std::optional<OracleImage> result;
  // Only the first image is used, and a file without one counts as a failure.
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    if (error != nullptr) *error = GifErrorString(gif->Error);
  } else {
    const SavedImage& saved = gif->SavedImages[0];
    OracleImage image;
    image.left = saved.ImageDesc.Left;
    image.top = saved.ImageDesc.Top;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    // Copied, since closing the handle frees giflib's raster.
    image.raster.assign(saved.RasterBits,
                        saved.RasterBits + static_cast<std::ptrdiff_t>(image.width) * image.height);
    if (gif->SColorMap != nullptr) {
      image.paletteEntries = gif->SColorMap->ColorCount;
      for (int i = 0; i < image.paletteEntries; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        image.palette.push_back({c.Red, c.Green, c.Blue});
      }
    }
    result = std::move(image);
  }
  DGifCloseFile(gif, &code);
  return result;
}

// The filter gets the row within the image, not on the screen. With top 190 and height 20, rows 0
// to 9 can be drawn and row 10 ends the loop; pixels not drawn keep the fill.
Frame PlaceOnScreen(const OracleImage& image, std::uint8_t fill, bool (*rowFilter)(int row)) {
  Frame frame;
  frame.fill(fill);
  for (int row = 0; row < image.height; ++row) {
    const int y = image.top + row;
    if (y >= 200) break;
    if (rowFilter != nullptr && !rowFilter(row)) continue;
    for (int column = 0; column < image.width && image.left + column < 320; ++column)
      frame[static_cast<std::size_t>(y * 320 + image.left + column)] =
          image.raster[static_cast<std::size_t>(row * image.width + column)];
  }
  return frame;
}

}  // namespace kv::test
