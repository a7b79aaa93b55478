#pragma once
// The sample release as the build made it: the entries of its manifest with the files
// they are made from, and the CR LF lines its texts are written in.
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"

namespace kv::test {

struct ManifestEntry {
  char component = 0;
  std::string name;  // as the package holds it, in upper case, without the digit
  std::filesystem::path source;
};

// The built manifest, read on its own terms: "DIGIT PATH" lines, # comments, a
// relative path from the manifest's folder.
inline std::vector<ManifestEntry> ReadBuiltManifest() {
  const std::filesystem::path manifest = std::filesystem::path(KV_BINARY_DIR) / "release/manifest.txt";
  std::istringstream text(ReadFile(manifest));
  std::vector<ManifestEntry> entries;
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::filesystem::path file = line.substr(2);
    if (file.is_relative()) file = manifest.parent_path() / file;
    std::string name = file.filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    entries.push_back({line[0], name, file});
  }
  return entries;
}

// The lines of `text`, each ended by CR LF; a last line without one is kept as it is.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace kv::test
