#pragma once
// The logo at start-up: the picture TOBREK.GIF from the package, decoded straight onto
// the VGA graphics screen, with the credit line, until a key or a minute has passed.
#include <cstdint>
#include <span>

#include "shared/run_context.h"
#include "splash/gif_decoder.h"
#include "splash/startup_error.h"

namespace kv {

// How long the logo stays without a key, in seconds.
inline constexpr double kLogoSeconds = 60.0;

// Extracts TOBREK.GIF into the work-drive root, checks its layout while the screen
// is still the text console, shows it in the graphics mode with "Programmed by "
// and the author's name on the bottom row, deletes the copy, waits for a key
// (consumed) or kLogoSeconds, and returns in the 80 x 25 colour text mode, cleared.
// Without a graphics mode it deletes the copy and returns in text mode, cleared,
// without a word. No package file at the run's package path (401) or a picture the decoder
// cannot show (402 to 404) ends the program on the start-up error screen, leaving
// no copy of the picture behind.
void ShowLogo(RunContext& run);

// The picture on the graphics screen, which must be on: its global palette through
// the DAC ports from entry 0 (each byte divided by 4), entry 0 black with or without
// one, then the image decoded pixel by pixel into the frame buffer.
GifDecodeStop DrawGifOnScreen(std::span<const std::uint8_t> bytes, const GifLayout& layout);

}  // namespace kv
