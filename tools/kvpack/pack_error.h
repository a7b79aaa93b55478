#pragma once
// The one exception of the release tools, alone, so that every part of kvpack can
// refuse without reaching into the packer.
#include <stdexcept>

namespace kv::pack {

// Every refusal: the message names the file (and the manifest line) and the problem.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kv::pack
