#pragma once
// Running our decoder into a frame of known fill, and saying where two frames differ.
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "giflib_oracle.h"
#include "splash/gif_decoder.h"

namespace kv::test {

class FrameSink final : public PixelSink {
 public:
  explicit FrameSink(std::uint8_t fill) { frame.fill(fill); }
  std::span<std::uint8_t, kGifFrameBytes> Frame() override { return frame; }

  test::Frame frame;
};

struct Decoded {
  GifLayout layout;
  GifDecodeStop stop = GifDecodeStop::kNoImage;
  test::Frame frame;
};

inline Decoded Decode(const Bytes& bytes, std::uint8_t fill) {
  Decoded result;
  result.layout = ReadGifLayout(bytes);
  FrameSink sink(fill);
  result.stop = DecodeGifImage(bytes, result.layout, sink);
  result.frame = sink.frame;
  return result;
}

// Empty when equal; else the count of differing pixels and the first of them.
inline std::string FrameDiff(const test::Frame& actual, const test::Frame& expected) {
  int count = 0;
  std::ostringstream first;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (count++ == 0)
      first << " first at x " << i % 320 << ", y " << i / 320 << ": " << int{actual[i]} << " instead of "
            << int{expected[i]};
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels differ;" + first.str();
}

inline const char* StopName(GifDecodeStop stop) {
  switch (stop) {
    case GifDecodeStop::kEndCode: return "end code";
    case GifDecodeStop::kPastBottom: return "past bottom";
    case GifDecodeStop::kCodeAboveNext: return "code above next";
    case GifDecodeStop::kStringLoop: return "string loop";
    case GifDecodeStop::kDataEnded: return "data ended";
    case GifDecodeStop::kCodeSizeUnusable: return "code size unusable";
    case GifDecodeStop::kNoImage: return "no image";
  }
  return "?";
}

}  // namespace kv::test

namespace kv {
// So that failed expectations name the stop.
inline void PrintTo(GifDecodeStop stop, std::ostream* out) { *out << test::StopName(stop); }
inline void PrintTo(GifLayoutError error, std::ostream* out) { *out << static_cast<int>(error); }
}  // namespace kv
