#include "splash/gif_decoder.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr int kScreenDescriptorBytes = 13;  // signature, screen size, flags, background, aspect
constexpr int kImageDescriptorBytes = 9;    // left, top, width, height, flags
constexpr int kTableSize = 4096;            // every 12-bit code
constexpr int kMaxCodeWidth = 12;

// Header fields, read in file order; `ok` turns false for good at the first byte
// that is not there.
struct HeaderReader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
  bool ok = true;

  bool Has(std::size_t count) {
    ok = ok && bytes.size() - position >= count;
    return ok;
  }
  std::uint8_t Byte() { return Has(1) ? bytes[position++] : 0; }
  int Word() {
    if (!Has(2)) return 0;
    const int value = bytes[position] | bytes[position + 1] << 8;
    position += 2;
    return value;
  }
  void Skip(std::size_t count) {
    if (Has(count)) position += count;
  }
};

bool ReadScreenDescriptor(HeaderReader& in, GifLayout& layout) {
  if (!in.Has(kScreenDescriptorBytes)) return false;
  in.Skip(6);  // signature: any six bytes will do
  in.Word();   // logical screen width and height: the screen is always 320 x 200
  in.Word();
  const std::uint8_t flags = in.Byte();
  in.Byte();  // background colour index
  if (in.Byte() != 0) {
    layout.error = GifLayoutError::kAspectRatio;
    return false;
  }
  if (flags & 0x80) {
    layout.paletteEntries = 2 << (flags & 0x07);
    const std::size_t paletteBytes = static_cast<std::size_t>(layout.paletteEntries) * 3;
    if (!in.Has(paletteBytes)) return false;
    std::copy_n(in.bytes.begin() + static_cast<std::ptrdiff_t>(in.position), paletteBytes, layout.palette.begin());
    in.Skip(paletteBytes);
  }
  return true;
}

// The label and every sub-block up to the zero length that ends them; what kind of
// extension it is does not matter, none of them changes the picture's pixels.
void SkipExtension(HeaderReader& in) {
  in.Byte();
  for (std::uint8_t length = in.Byte(); in.ok && length != 0; length = in.Byte()) in.Skip(length);
}

bool SkipToImageDescriptor(HeaderReader& in, GifLayout& layout) {
  for (;;) {
    const std::uint8_t introducer = in.Byte();
    if (!in.ok) return false;
    if (introducer == kImageSeparator) return true;
    if (introducer != kExtensionIntroducer) {  // the trailer included
      layout.error = GifLayoutError::kNoImage;
      return false;
    }
    SkipExtension(in);
  }
}

bool ReadImageDescriptor(HeaderReader& in, GifLayout& layout) {
  if (!in.Has(kImageDescriptorBytes)) return false;
  layout.left = in.Word();
  layout.top = in.Word();
  layout.width = in.Word();
  layout.height = in.Word();
  const std::uint8_t flags = in.Byte();
  if (flags & 0x80) {
    layout.error = GifLayoutError::kLocalPalette;
    return false;
  }
  layout.interlaced = (flags & 0x40) != 0;
  return true;
}

// ---- The image data ----

// The per-code helpers run once a code or once a pixel; a call for each would cost
// more than their work.
#define KV_HOT [[gnu::always_inline]] inline

// The four passes of an interlaced image: first row (from the image's top) and step.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

// Everything one decoding needs, as one value for one call.
struct DecodeState {
  // LZW tables, indexed by code; a string is its prefix code followed by its suffix.
  // Both start zeroed, so that a corrupt code into slots never written reads the same
  // values on every run.
  std::array<std::uint16_t, kTableSize> prefix{};
  std::array<std::uint16_t, kTableSize> suffix{};
  // The pixel count of each string added since the last clear code, or 0 when its
  // prefixes are not known to end (a corrupt stream's first code after a clear can
  // point at old or unwritten slots). Only entries below nextCode are ever read.
  std::array<std::uint16_t, kTableSize> length;
  // A string's pixels when they cannot go straight into the row; written before read.
  // No string in a sound stream is as long.
  std::array<std::uint16_t, kTableSize> stack;
  int clearCode = 0;
  int endCode = 0;
  int firstFree = 0;
  int nextCode = 0;
  int startWidth = 0;
  int width = 0;
  int mask = 0;
  int previousCode = 0;
  int firstPixel = 0;

  // Bit reader over the sub-blocks.
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;  // the next sub-block's length byte
  const std::uint8_t* block = nullptr;
  int blockLength = 0;
  int blockIndex = 0;
  int currentByte = 0;
  int bitCount = 0;  // high bits of currentByte not yet used

  // Placement: into a frame, or through a plotter.
  std::uint8_t* frame = nullptr;
  PixelPlotter* plotter = nullptr;
  bool rowOnScreen = false;
  std::uint8_t* row = nullptr;  // y's row in the frame, or null off the screen or without a frame
  int x = 0;
  int y = 0;
  int left = 0;
  int right = 0;
  int visibleRight = 0;  // the right edge cut off at the screen's
  int top = 0;
  int bottom = 0;
  bool interlaced = false;
  int pass = 0;
  int rowStep = 8;
  bool pastBottom = false;
};

constexpr int kNoCode = -1;

// The next sub-block, taken whole; a length that runs past the bytes gets what is
// there. False at a zero length or at the end of the bytes.
bool FetchSubBlock(DecodeState& s) {
  if (s.position >= s.bytes.size()) return false;
  const std::size_t length = s.bytes[s.position++];
  const std::size_t available = std::min(length, s.bytes.size() - s.position);
  if (available == 0) return false;
  s.block = s.bytes.data() + s.position;
  s.blockLength = static_cast<int>(available);
  s.blockIndex = 0;
  s.position += available;
  return true;
}

bool FetchDataByte(DecodeState& s) {
  if (s.blockIndex >= s.blockLength && !FetchSubBlock(s)) return false;
  s.currentByte = s.block[s.blockIndex++];
  return true;
}

// A code whose bytes may cross into the next sub-block or past the data's end.
[[gnu::noinline]] int ReadCodeAcrossBlocks(DecodeState& s) {
  if (s.bitCount == 0) {
    if (!FetchDataByte(s)) return kNoCode;
    s.bitCount = 8;
  }
  unsigned accumulator = static_cast<unsigned>(s.currentByte) >> (8 - s.bitCount);
  while (s.bitCount < s.width) {
    if (!FetchDataByte(s)) return kNoCode;
    accumulator |= static_cast<unsigned>(s.currentByte) << s.bitCount;
    s.bitCount += 8;
  }
  s.bitCount -= s.width;
  return static_cast<int>(accumulator) & s.mask;
}

// Codes are packed least significant bit first. A code of up to 12 bits takes at most
// two new bytes, so with two left in the sub-block none of them needs a check.
KV_HOT int ReadCode(DecodeState& s) {
  if (s.blockLength - s.blockIndex < 2) return ReadCodeAcrossBlocks(s);
  const std::uint8_t* next = s.block + s.blockIndex;
  int bits = s.bitCount;
  unsigned current = static_cast<unsigned>(s.currentByte);
  if (bits == 0) {
    current = *next++;
    bits = 8;
  }
  unsigned accumulator = current >> (8 - bits);
  if (bits < s.width) {
    current = *next++;
    accumulator |= current << bits;
    bits += 8;
    if (bits < s.width) {
      current = *next++;
      accumulator |= current << bits;
      bits += 8;
    }
  }
  s.blockIndex = static_cast<int>(next - s.block);
  s.currentByte = static_cast<int>(current);
  s.bitCount = bits - s.width;
  return static_cast<int>(accumulator) & s.mask;
}

void PlaceRow(DecodeState& s) {
  s.x = s.left;
  s.rowOnScreen = s.y >= 0 && s.y < kGifScreenHeight;
  s.row = s.rowOnScreen && s.frame != nullptr ? s.frame + s.y * kGifScreenWidth : nullptr;
}

void MoveToNextRow(DecodeState& s) {
  if (!s.interlaced) {
    ++s.y;
  } else {
    s.y += s.rowStep;
    // Past the last pass the rows go on below the image, two apart.
    while (s.y >= s.bottom && s.pass < 3) {
      ++s.pass;
      s.y = s.top + kPassStart[s.pass];
      s.rowStep = kPassStep[s.pass];
    }
  }
  PlaceRow(s);
  if (s.y >= kGifScreenHeight) s.pastBottom = true;
}

// kPlot: through the plotter, else straight into the frame. A template, so that the
// frame's path costs no test per pixel.
template <bool kPlot>
KV_HOT void OutputPixel(DecodeState& s, int pixel) {
  if (s.rowOnScreen && s.x < kGifScreenWidth) {
    if constexpr (kPlot) {
      s.plotter->Plot(s.x, s.y, static_cast<std::uint8_t>(pixel));
    } else {
      s.row[s.x] = static_cast<std::uint8_t>(pixel);
    }
  }
  if (++s.x >= s.right) MoveToNextRow(s);
}

void ResetTable(DecodeState& s) {
  s.nextCode = s.firstFree;
  s.width = s.startWidth;
  s.mask = (1 << s.width) - 1;
}

// The string of `code` through the pixel stack, one pixel at a time, for a string that
// leaves its row, reaches past the screen, or whose length is not known; false when
// its prefixes never reach a single pixel.
template <bool kPlot>
[[gnu::noinline]] bool OutputStringByStack(DecodeState& s, int code) {
  int depth = 0;
  int current = code;
  if (code == s.nextCode) {  // the string being defined: previous string + its own first pixel
    s.stack[depth++] = static_cast<std::uint16_t>(s.firstPixel);
    current = s.previousCode;
  }
  while (current >= s.firstFree) {
    // Only a corrupt stream (a code after a clear that points at old entries) links
    // prefixes into a loop; a sound string is shorter than the table.
    if (depth == kTableSize) return false;
    s.stack[depth++] = s.suffix[current];
    current = s.prefix[current];
  }
  s.firstPixel = current;
  OutputPixel<kPlot>(s, current);
  while (depth > 0) OutputPixel<kPlot>(s, s.stack[--depth]);
  return true;
}

// The pixel count of `code`'s string, 0 when not known.
KV_HOT int StringLength(const DecodeState& s, int code) {
  if (code < s.firstFree) return 1;
  if (code < s.nextCode) return s.length[code];
  // code == nextCode: the previous string and one pixel more.
  if (s.previousCode < s.firstFree) return 2;
  if (s.previousCode < s.nextCode && s.length[s.previousCode] != 0) return s.length[s.previousCode] + 1;
  return 0;
}

// The string of `code`, drawn. One whose length is known and that fits on screen in
// the current row is written from its last pixel back, as its prefixes give them,
// straight into the row (through the plotter, into the stack first and then in
// order); any other goes through the stack.
template <bool kPlot>
KV_HOT bool OutputString(DecodeState& s, int code) {
  const int length = StringLength(s, code);
  if (length == 0 || !s.rowOnScreen || s.x + length > s.visibleRight) return OutputStringByStack<kPlot>(s, code);
  int current = code;
  int last = length - 1;
  auto put = [&](int at, int pixel) {
    if constexpr (kPlot) {
      s.stack[static_cast<std::size_t>(at)] = static_cast<std::uint16_t>(pixel);
    } else {
      s.row[s.x + at] = static_cast<std::uint8_t>(pixel);
    }
  };
  if (code == s.nextCode) {
    put(last--, s.firstPixel);
    current = s.previousCode;
  }
  while (current >= s.firstFree) {
    put(last--, s.suffix[current]);
    current = s.prefix[current];
  }
  put(0, current);
  s.firstPixel = current;
  if constexpr (kPlot) {
    for (int i = 0; i < length; ++i) s.plotter->Plot(s.x + i, s.y, static_cast<std::uint8_t>(s.stack[i]));
  }
  s.x += length;
  if (s.x >= s.right) MoveToNextRow(s);
  return true;
}

KV_HOT void AddString(DecodeState& s) {
  if (s.nextCode >= kTableSize) return;  // full: codes stay 12 bits until a clear
  const int previous = s.previousCode;
  s.prefix[s.nextCode] = static_cast<std::uint16_t>(previous);
  s.suffix[s.nextCode] = static_cast<std::uint16_t>(s.firstPixel);
  // Known only when the prefix is a single pixel or a string added since the clear.
  int length = 0;
  if (previous < s.firstFree) {
    length = 2;
  } else if (previous < s.nextCode && s.length[previous] != 0) {
    length = s.length[previous] + 1;
  }
  s.length[s.nextCode] = static_cast<std::uint16_t>(length);
  ++s.nextCode;
  if (s.nextCode > s.mask && s.width < kMaxCodeWidth) {
    ++s.width;
    s.mask = 2 * s.mask + 1;
  }
}

template <bool kPlot>
GifDecodeStop DecodeCodes(DecodeState& s) {
  int code = ReadCode(s);
  for (;;) {
    if (code == kNoCode) return GifDecodeStop::kDataEnded;
    if (code == s.endCode) return GifDecodeStop::kEndCode;
    if (code == s.clearCode) {
      ResetTable(s);
      code = ReadCode(s);
      if (code == kNoCode) return GifDecodeStop::kDataEnded;
      if (code == s.endCode) return GifDecodeStop::kEndCode;
      s.previousCode = code;
      s.firstPixel = code;
      OutputPixel<kPlot>(s, code);
    } else {
      if (code > s.nextCode) return GifDecodeStop::kCodeAboveNext;
      if (!OutputString<kPlot>(s, code)) return GifDecodeStop::kStringLoop;
      AddString(s);
      s.previousCode = code;
    }
    if (s.pastBottom) return GifDecodeStop::kPastBottom;
    code = ReadCode(s);
  }
}

#undef KV_HOT

}  // namespace

GifLayout ReadGifLayout(std::span<const std::uint8_t> bytes) {
  GifLayout layout;
  HeaderReader in{bytes};
  if (ReadScreenDescriptor(in, layout) && SkipToImageDescriptor(in, layout) && ReadImageDescriptor(in, layout)) {
    layout.minCodeSize = in.Byte();
    layout.imageDataOffset = in.position;
  }
  // What is missing or unknown before the image data leaves no image to unpack.
  if (layout.error == GifLayoutError::kNone && !in.ok) layout.error = GifLayoutError::kNoImage;
  return layout;
}

namespace {

// The starting values of one decoding, whichever way it draws; a stop when there is
// nothing to decode. The placement target must be set before.
std::optional<GifDecodeStop> StartDecoding(std::span<const std::uint8_t> bytes, const GifLayout& layout,
                                           DecodeState& state) {
  // Negative places come only from a layout made by hand; they would draw before the frame.
  if (layout.error != GifLayoutError::kNone || layout.left < 0 || layout.top < 0 || layout.width < 0 ||
      layout.height < 0)
    return GifDecodeStop::kNoImage;
  const int s = layout.minCodeSize;
  if (s < 2 || s > 8) return GifDecodeStop::kCodeSizeUnusable;

  state.clearCode = 1 << s;
  state.endCode = state.clearCode + 1;
  state.firstFree = state.clearCode + 2;
  state.startWidth = s + 1;
  ResetTable(state);

  state.bytes = bytes;
  state.position = std::min(layout.imageDataOffset, bytes.size());

  state.left = layout.left;
  state.right = layout.left + layout.width;
  state.visibleRight = std::min(state.right, kGifScreenWidth);
  state.top = layout.top;
  state.bottom = layout.top + layout.height;
  state.interlaced = layout.interlaced;
  state.y = layout.top;
  PlaceRow(state);
  return std::nullopt;
}

}  // namespace

GifDecodeStop DecodeGifImage(std::span<const std::uint8_t> bytes, const GifLayout& layout, PixelSink& sink) {
  DecodeState state;
  state.frame = sink.Frame().data();
  if (const auto stop = StartDecoding(bytes, layout, state)) return *stop;
  return DecodeCodes<false>(state);
}

GifDecodeStop DecodeGifImage(std::span<const std::uint8_t> bytes, const GifLayout& layout, PixelPlotter& plotter) {
  DecodeState state;
  state.plotter = &plotter;
  if (const auto stop = StartDecoding(bytes, layout, state)) return *stop;
  return DecodeCodes<true>(state);
}

std::vector<std::uint8_t> GifDacValues(const GifLayout& layout) {
  const std::size_t entries = static_cast<std::size_t>(std::clamp(layout.paletteEntries, 1, 256));
  std::vector<std::uint8_t> values(entries * 3);
  for (std::size_t i = 3; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(layout.palette[i] / 4);
  return values;
}

void ApplyGifPalette(const GifLayout& layout, std::span<std::uint8_t, kGifColourTableBytes> table) {
  const std::vector<std::uint8_t> values = GifDacValues(layout);
  std::copy(values.begin(), values.end(), table.begin());
}

}  // namespace kv
