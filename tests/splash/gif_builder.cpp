/*
 * Builds GIF files in memory from parts a caller can set one by one. EncodeLzw turns pixels into
 * codes with widths, PackCodes packs those into bytes, and BuildGif puts the bytes from the RawGif
 * between the headers and the trailer. BuildGif writes the fields as given and does not check that
 * they agree, so data has to be encoded for the same minCodeSize if the picture is to decode.
 */
#include "gif_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace kv::test {

// Fewer than 8 bits wait in pending_ between calls. The code is not masked, so it must fit its
// width or it spills into the next one. Codes 4, 1 and 5 of 3 bits each give the byte 0x4C and
// leave a single 1 bit waiting.
void CodeWriter::Put(int code, int width) {
  pending_ |= static_cast<unsigned>(code) << pendingBits_;
  pendingBits_ += width;
  while (pendingBits_ >= 8) {
    bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
    pending_ >>= 8;
    pendingBits_ -= 8;
  }
}

Bytes CodeWriter::Finish() {
  if (pendingBits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
  pending_ = 0;
  pendingBits_ = 0;
  return std::move(bytes_);
}

std::vector<LzwCode> EncodeLzw(const std::vector<std::uint8_t>& pixels, int minCodeSize, int clearAfter,
                               LzwStats* stats) {
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  const int firstFree = clearCode + 2;
  std::vector<LzwCode> codes;
  LzwStats counts;

  std::map<std::pair<int, int>, int> table;
  int encoderNext = 0;  // the slot the encoder fills next
  // The decoder adds each string one code later than the encoder, and its table
  // decides the width of every code.
  int decoderNext = 0;
  int width = 0;
  int codesSinceClear = 0;
  const auto clear = [&] {
    // A clear is written at the width in force before it, because a reader resets its width only
    // after reading it. The width is 0 only at the leading clear.
    codes.push_back({clearCode, width == 0 ? minCodeSize + 1 : width});
    ++counts.clears;
    table.clear();
    encoderNext = decoderNext = firstFree;
    width = minCodeSize + 1;
    codesSinceClear = 0;
  };
  const auto emit = [&](int code) {
    codes.push_back({code, width});
    if (decoderNext == 4096) ++counts.codesWhileTableFull;
    // The first code after a clear adds no string, having no earlier one to extend. With
    // minCodeSize 2 the count starts at 6, the third code brings it to 8, past the 3-bit limit of
    // 7, and the fourth code is 4 bits wide.
    if (codesSinceClear++ > 0 && decoderNext < 4096) {
      ++decoderNext;
      if (decoderNext > (1 << width) - 1 && width < 12) ++width;
    }
  };

  clear();
  int current = -1;
  for (const std::uint8_t pixel : pixels) {
    if (pixel >= clearCode) throw std::invalid_argument("pixel value beyond the code size");
    if (current < 0) {
      current = pixel;
      continue;
    }
    const auto found = table.find({current, pixel});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    emit(current);
    if (encoderNext < 4096) table[{current, pixel}] = encoderNext++;
    current = pixel;
    // The string in current is not written yet and starts afresh after the clear, so no pixel is
    // lost.
    if (clearAfter > 0 && codesSinceClear == clearAfter) clear();
  }
  if (current >= 0) emit(current);
  codes.push_back({endCode, width});
  if (stats != nullptr) *stats = counts;
  return codes;
}

Bytes PackCodes(const std::vector<LzwCode>& codes) {
  CodeWriter writer;
  for (const LzwCode& c : codes) writer.Put(c.code, c.width);
  return writer.Finish();
}

// 37 is odd, so any 256 indexes in a row give 256 different bytes; after that they repeat.
std::uint8_t RawPaletteByte(int i) { return static_cast<std::uint8_t>((i * 37 + 11) % 256); }

namespace {

void PutWord(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// The size must be 1 to 255, as each length is one byte and a length of 0 ends the chain. Empty
// data gives the terminator alone.
void PutSubBlocks(Bytes& out, const Bytes& data, int subBlockSize) {
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t length = std::min(data.size() - at, static_cast<std::size_t>(subBlockSize));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  out.push_back(0);
}

}  // namespace

Bytes BuildGif(const RawGif& gif) {
  Bytes out(gif.signature.begin(), gif.signature.end());
  PutWord(out, 320);
  PutWord(out, 200);
  std::uint8_t flags = 0x70;  // 8 bits of colour resolution
  if (gif.paletteEntries > 0) {
    // The header stores n for 2 << n entries: 4 entries give 1, 256 give 7.
    int n = 0;
    while ((2 << n) < gif.paletteEntries) ++n;
    flags = static_cast<std::uint8_t>(flags | 0x80 | n);
  }
  out.push_back(flags);
  out.push_back(0);  // background
  out.push_back(gif.aspect);
  for (int i = 0; i < gif.paletteEntries * 3; ++i) out.push_back(RawPaletteByte(i));
  for (const Bytes& extension : gif.extensions) out.insert(out.end(), extension.begin(), extension.end());
  out.push_back(0x2C);
  PutWord(out, gif.left);
  PutWord(out, gif.top);
  PutWord(out, gif.width);
  PutWord(out, gif.height);
  out.push_back(gif.imageFlags);
  out.push_back(static_cast<std::uint8_t>(gif.minCodeSize));
  PutSubBlocks(out, gif.data, gif.subBlockSize);
  out.push_back(0x3B);
  return out;
}

Bytes Extension(std::uint8_t label, const std::string& payload, int subBlockSize) {
  Bytes out{0x21, label};
  PutSubBlocks(out, Bytes(payload.begin(), payload.end()), subBlockSize);
  return out;
}

std::vector<std::uint8_t> NoisePixels(int count, int colours, unsigned seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(count));
  unsigned state = seed * 2654435761u + 1;
  for (auto& p : pixels) {
    state = state * 1103515245u + 12345u;
    // Takes the higher bits of the state, since the low bits of such a generator repeat after
    // short periods.
    p = static_cast<std::uint8_t>((state >> 16) % static_cast<unsigned>(colours));
  }
  return pixels;
}

}  // namespace kv::test
