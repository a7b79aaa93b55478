#pragma once
// GIF files made byte by byte, for streams no ordinary encoder writes: codes chosen
// one by one, a table left full without a clear, odd sub-block lengths, broken headers.
#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

using Bytes = std::vector<std::uint8_t>;

// Codes of given widths packed least significant bit first.
class CodeWriter {
 public:
  void Put(int code, int width);
  Bytes Finish();  // the last byte padded with zero bits

 private:
  Bytes bytes_;
  unsigned pending_ = 0;
  int pendingBits_ = 0;
};

struct LzwCode {
  int code;
  int width;
};

struct LzwStats {
  int clears = 0;               // clear codes, the leading one included
  int codesWhileTableFull = 0;  // codes read after the table reached 4096 entries
};

// A standard LZW encoding of `pixels`: a leading clear, the widths a GIF decoder
// expects, the end code. `clearAfter` > 0 puts a clear after that many codes; without
// it the table is left full and the codes stay 12 bits wide.
std::vector<LzwCode> EncodeLzw(const std::vector<std::uint8_t>& pixels, int minCodeSize, int clearAfter = 0,
                               LzwStats* stats = nullptr);
Bytes PackCodes(const std::vector<LzwCode>& codes);

struct RawGif {
  std::string signature = "GIF89a";
  int paletteEntries = 4;  // 0: no global palette; else a power of two 2..256
  std::uint8_t aspect = 0;
  std::vector<Bytes> extensions;  // each whole, from its 0x21 on
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::uint8_t imageFlags = 0;
  int minCodeSize = 2;
  Bytes data;  // the LZW bytes, cut into sub-blocks of `subBlockSize`
  int subBlockSize = 255;
};

// The palette entry i of a RawGif: distinct, with values that do not divide by 4.
std::uint8_t RawPaletteByte(int i);
Bytes BuildGif(const RawGif& gif);

// An extension block: introducer, label, the payload in sub-blocks, terminator.
Bytes Extension(std::uint8_t label, const std::string& payload, int subBlockSize = 255);

// Pixels of `colours` values in a repeatable pseudo-random order.
std::vector<std::uint8_t> NoisePixels(int count, int colours, unsigned seed);

}  // namespace kv::test
