#pragma once
// The maker's details the setup program shows: on the logo's credit line and on the
// welcome and installing pages. Placeholders of our own, in one place so that every
// screen names the same maker.

namespace kv {

inline constexpr const char* kAuthorName = "KV Authors";
inline constexpr const char* kWebAddress = "korvane.example";
inline constexpr const char* kNodeAddress = "2:999/999";
inline constexpr const char* kCompanyName = "The Korvane Project";

}  // namespace kv
