#pragma once
// The decoding rows: our GIF decoder against giflib's DGifSlurp on the same bytes,
// in this process, the file already in memory.
#include <filesystem>
#include <vector>

#include "bench_table.h"

namespace kv::bench {

// The logo `logoFile` and a 320 x 200 picture of 256-colour noise whose code table,
// once full, stays full (no clear code follows), so every code is 12 bits wide.
std::vector<Row> GifRows(const std::filesystem::path& logoFile, int runs);

}  // namespace kv::bench
