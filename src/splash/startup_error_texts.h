#pragma once
// The start-up error codes: what the error screen says for each, and what causes it in
// words for whoever mends the release. The setup program shows them; the release
// tools (kvpack, kvdos gif) name them for a logo the program would refuse.
#include <string_view>

#include "splash/gif_decoder.h"

namespace kv {

// The error and solution texts of one start-up error code, its cause for the
// release engineer, what was found in words, the line the user sees after the error
// screen (empty where the line names a file: code 401), and what to change in the
// logo so that the setup program shows it (empty for 401, which is no logo's fault).
struct StartupErrorText {
  std::string_view error;
  std::string_view solution;
  int code = 0;
  std::string_view cause;
  std::string_view found = {};
  std::string_view change = {};
};

inline constexpr StartupErrorText kStartupError401{
    "The release file is corrupt (code 401)", "", 401,
    "the package file was gone from the work drive when the logo was to be shown"};
// F4 at the start-up prompt skips the logo.
inline constexpr StartupErrorText kStartupError402{
    "The Setup Wizard cannot initialize (code 402)", "Run the Setup Wizard again, but press F4 when prompted.", 402,
    "the picture's pixel-aspect-ratio byte (the last of its screen descriptor) is not 0", "",
    "save the picture without an aspect ratio, so that byte 13 of the file is 0"};
inline constexpr StartupErrorText kStartupError403{
    "The Setup Wizard cannot unpack a file (code 403)", "", 403,
    "something other than an extension or an image comes first after the picture's colours, "
    "or the file ends before its image data",
    "The logo TOBREK.GIF holds no image: it is not a picture the setup can show.",
    "save it as one complete GIF picture, its image right after its colours and any extensions"};
inline constexpr StartupErrorText kStartupError404{
    "The Setup Wizard cannot unpack a file (code 404)", "", 404,
    "the image brings colours of its own (a local colour table); only the picture's global ones are loaded",
    "The logo TOBREK.GIF has a palette of its own: not a picture the setup can show.",
    "save it with one global colour table and no local one"};

// The start-up error of a layout that cannot be shown (402 to 404); kNone has none.
constexpr const StartupErrorText* StartupErrorOf(GifLayoutError error) {
  switch (error) {
    case GifLayoutError::kNone: return nullptr;
    case GifLayoutError::kAspectRatio: return &kStartupError402;
    case GifLayoutError::kNoImage: return &kStartupError403;
    case GifLayoutError::kLocalPalette: return &kStartupError404;
  }
  return nullptr;
}

// True when the image lies wholly on the 320 x 200 screen; the decoder drops the
// pixels of any part outside it.
constexpr bool GifImageFitsScreen(const GifLayout& layout) {
  return layout.left + layout.width <= kGifScreenWidth && layout.top + layout.height <= kGifScreenHeight;
}

}  // namespace kv
