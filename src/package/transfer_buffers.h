#pragma once
// The two transfer buffers of the program: every copy out of the setup executable or
// the package moves whole 8192-byte blocks through the block buffer and its last 8 to
// 16 kilobytes one byte at a time through the byte buffer.
#include <array>
#include <cstdint>

namespace kv {

inline constexpr int kTransferBlockSize = 8192;

extern std::array<std::uint8_t, kTransferBlockSize> TransferBlock;
extern std::uint8_t TransferByte;

}  // namespace kv
