#pragma once
// Where the build puts the programs the tests run, in one place. Every test program
// is compiled with KV_BINARY_DIR, the build folder of its preset.
#include <filesystem>
#include <string>

namespace kv::test {

inline const std::filesystem::path kBuildDir = KV_BINARY_DIR;
inline const std::string kKvpackTool = (kBuildDir / "tools/kvpack").string();
inline const std::string kKvdosTool = (kBuildDir / "tools/kvdos").string();
inline const std::string kKvpagesTool = (kBuildDir / "tools/kvpages").string();
// The setup program as the build links it, and as the release carries it.
inline const std::string kSetupProgram = (kBuildDir / "kvsetup").string();
inline const std::filesystem::path kSetupExe = kBuildDir / "release/KV299.EXE";

}  // namespace kv::test
