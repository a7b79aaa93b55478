/*
 * Defines the program's one block buffer and byte buffer, initially zero.
 */
#include "package/transfer_buffers.h"

namespace kv {

std::array<std::uint8_t, kTransferBlockSize> TransferBlock{};
std::uint8_t TransferByte = 0;

}  // namespace kv
